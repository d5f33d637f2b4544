#pragma once

// What the order-entry screens share: their drawn icons, the long press,
// the read-only info row and a few text styles (the card lists are
// card_list.h).

#include <QColor>
#include <QIcon>
#include <QWidget>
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

// Labels that show their text as plain text, whatever it holds.
QLabel *boldLabel(const QString &text, int pixelSize, QWidget *parent);
QLabel *greyLabel(const QString &text, QWidget *parent);
// The white rounded card of the entry lists (object name "entryCard").
QFrame *entryCard(QWidget *parent);
// One read-only row of the details step and the finalize dialog: the label
// in bold in a column 110 wide, the value (plain text) wrapping beside it,
// both at the top, 8 above and below (objects "infoLabel", "infoValue").
QWidget *_buildInfoField(const QString &label, const QString &value, QWidget *parent = nullptr);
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

} // namespace vx::hotel::entry
