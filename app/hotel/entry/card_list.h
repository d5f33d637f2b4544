#pragma once

// The card lists of order entry (customers, forecast orders, catalogue
// entries, order lines): one list model and a delegate that paints each
// card, so a list of thousands opens and filters without a widget per row.
// A card's buttons are painted areas; presses on them, on the card and a
// long press on the card come out as signals.

#include <QColor>
#include <QHash>
#include <QIcon>
#include <QImage>
#include <QListView>
#include <QObject>
#include <QPixmap>
#include <QPointer>
#include <QStringList>
#include <functional>

class QTimer;

namespace vx::hotel::entry {

struct CardButton {
    QString text; // empty: an icon-only button
    QIcon icon;
    QColor colour; // the fill (or, unfilled, the icon's colour)
    bool filled = true;
    QString toolTip;
};

// What one card shows. Texts are painted as they are, never read as markup.
struct CardRow {
    QString title;
    int titleSize = 15;
    bool titleWraps = false;
    QStringList lines; // grey, one line each, elided
    bool hasPicture = false; // a 50 × 50 picture column at the left
    QString pictureAddress; // empty: `icon` stands there
    QPixmap icon;
    QList<CardButton> buttons; // at the right, centred
    QColor fill = Qt::white;
    QColor border = QColor(0xE0, 0xE0, 0xE0);
    bool hoverable = false; // a grey hover look (cards that are pressed whole)
};

// Goods pictures by address for painted rows: each address is fetched once
// and kept for the run; an address that cannot be loaded is remembered as
// failed and painted as the image-not-available mark.
class GoodsPictures final : public QObject {
    Q_OBJECT
public:
    enum class State { Loading, Loaded, Failed };
    static GoodsPictures &instance();
    // Starts the fetch on first ask.
    State state(const QString &address);
    QImage picture(const QString &address) const;
    // What a picture box of `size` shows for the address now: the picture
    // cropped to fill, a blank while loading, the mark when it failed.
    QPixmap boxPixmap(const QString &address, QSize size);
    void clear();
    // The end of a fetch (an empty image: it failed).
    void loaded(const QString &address, const QImage &image);

Q_SIGNALS:
    void changed(const QString &address);

private:
    struct Entry {
        State state = State::Loading;
        QImage image;
    };
    void fetch(const QString &address);
    QHash<QString, Entry> m_entries;
};

// The mark of a goods picture that could not be loaded.
QPixmap imageNotAvailablePixmap(int size);

class CardList final : public QListView {
    Q_OBJECT
public:
    explicit CardList(QWidget *parent = nullptr);
    ~CardList() override;

    void setRows(int count, std::function<CardRow(int)> row);
    int rowCount() const { return m_count; }
    CardRow row(int index) const;
    // Where a card and its buttons are, in the viewport's coordinates.
    QRect cardRect(int index) const;
    QRect buttonRect(int index, int button) const;
    void setLongPressEnabled(bool enabled) { m_longPress = enabled; }
    // Room under the last card (for floating buttons).
    void setBottomRoom(int pixels);

    // The delegate's measures, shared with its paint.
    static constexpr int Margin = 8;
    static constexpr int Gap = 8;
    static constexpr int Padding = 12;
    static constexpr int Picture = 50;

Q_SIGNALS:
    void rowClicked(int index);
    void buttonClicked(int index, int button);
    void rowLongPressed(int index);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool viewportEvent(QEvent *event) override;

private:
    friend class CardDelegate;
    int buttonAt(int index, const QPoint &at) const;

    class CardModel *m_model;
    class CardDelegate *m_delegate;
    std::function<CardRow(int)> m_row;
    int m_count = 0;
    int m_pressed = -1;
    int m_hovered = -1;
    bool m_longPress = false;
    bool m_longFired = false;
    QTimer *m_timer;
};

} // namespace vx::hotel::entry
