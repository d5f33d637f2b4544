#pragma once

// What the order-entry screens share: their drawn icons, a column
// that builds its rows in runs as it is scrolled, and a few text styles.

#include <QColor>
#include <QIcon>
#include <QScrollArea>
#include <functional>

class QFrame;
class QLabel;
class QPushButton;
class QTimer;
class QToolButton;
class QVBoxLayout;

namespace vx::ui {
class PageHeader;
}

namespace vx::hotel::entry {

inline const QColor EntryAccent(0x33, 0xA7, 0xCE);
inline const QColor EntryGradientTop(0x02, 0x49, 0x65);
inline const QColor EntryGradientBottom(0x03, 0xA6, 0xCF);
inline const QColor EntryGreen(0x43, 0xA0, 0x47);
inline const QColor EntryOrange(0xFB, 0x8C, 0x00);
inline const QColor EntryRed(0xE5, 0x39, 0x35);
inline const QColor EntryGrey(0x9E, 0x9E, 0x9E);

enum class EntryGlyph {
    Search,
    Clear,
    List,
    Check,
    Edit,
    Add,
    Calendar,
    Person,
    Cart,
    Goods,
    Business,
    Delete
};
QIcon entryIcon(EntryGlyph glyph, const QColor &colour, int size = 24);
QPixmap entryPixmap(EntryGlyph glyph, const QColor &colour, int size);

// A filled push-button style in `background` with white text.
QString filledButtonStyle(const QColor &background, int radius = 6);

QLabel *boldLabel(const QString &text, int pixelSize, QWidget *parent);
QLabel *greyLabel(const QString &text, QWidget *parent);
// The white rounded card of the entry lists (object name "entryCard").
QFrame *entryCard(QWidget *parent);
// A small filled button with bold white text.
QPushButton *smallButton(
    const QString &text, const QColor &colour, const QString &name, QWidget *parent);

// The wizards' title bar: the vertical gradient, white texts and the two
// completion actions ("Xem lại sản phẩm", "Hoàn thành đơn hàng").
struct WizardActions {
    QToolButton *review;
    QToolButton *finalize;
};
WizardActions styleWizardHeader(ui::PageHeader *header);
// The goods step's floating buttons over `screen`: the small orange
// "Quản lý sản phẩm" and the "Thêm sản phẩm" button, stacked at the lower
// right by placeGoodsButtons.
QToolButton *floatingManageButton(QWidget *screen);
QToolButton *floatingAddButton(QWidget *screen);
void placeGoodsButtons(QWidget *screen, QToolButton *manage, QToolButton *add);

// Holding the mouse on a card for half a second counts as a long press; a
// right click does the same on a desktop. Owned by the target.
class LongPress final : public QObject {
public:
    LongPress(QWidget *target, std::function<void()> action);

protected:
    bool eventFilter(QObject *, QEvent *event) override;

private:
    QTimer *m_timer;
    std::function<void()> m_action;
};

// Rows made by `make(index)` for 0..count-1, built a run at a time: the
// first run at once, the next when the view is scrolled near its end, so a
// long list opens as fast as a short one.
class LazyColumn final : public QScrollArea {
    Q_OBJECT
public:
    explicit LazyColumn(QWidget *parent = nullptr);
    void setRows(int count, std::function<QWidget *(int)> make);
    int rowCount() const { return m_count; }
    int builtCount() const { return m_built; }
    // Builds every row (tests, pictures of the screen).
    void buildAll();
    QVBoxLayout *rowsLayout() const { return m_layout; }

    static constexpr int RunSize = 40;

private:
    void buildMore();

    QWidget *m_content;
    QVBoxLayout *m_layout;
    std::function<QWidget *(int)> m_make;
    int m_count = 0;
    int m_built = 0;
};

} // namespace vx::hotel::entry
