#pragma once

#include <QDialog>
#include <QPixmap>
#include <QPointer>

class QPainter;

namespace vx::ui {

// A dialog that dims its parent window. It is one frameless, translucent,
// window-modal window laid over the parent's window: the dimmed area is the
// dialog's own, and the dialog proper (its "card") lies inside it. Where the
// display composites nothing (no compositing manager), the dialog paints the
// covered window's picture, taken when it covers it, under the dim itself. A tap on
// the dimmed area, the escape key and the window's close button dismiss it,
// unless it is made non-dismissible; then only the dialog's own actions close
// it. The toolkit's modality keeps every event from the window beneath.
//
// Subclasses lay out and size the dialog as they would a plain one: the size
// given to it (resize, a fixed width, its size hint) is the card's, bounded
// by the covered window and its screen.
class BarrierDialog : public QDialog {
    Q_OBJECT
public:
    explicit BarrierDialog(QWidget *parent = nullptr);
    ~BarrierDialog() override;

    void setDismissible(bool dismissible) { m_dismissible = dismissible; }
    // The card takes the whole covered window (on its screen), whatever its
    // size, also after the window changes its size.
    void setFillsWindow(bool fills)
    {
        m_fillsWindow = fills;
        updateCard();
    }
    bool isDismissible() const { return m_dismissible; }
    // What takes the taps outside the card while the dialog is shown over a
    // window: the dialog itself (null when it is not shown that way).
    QWidget *barrier() const;
    // The dialog proper, in the dialog's coordinates.
    QRect cardRect() const;
    // True while the dialog is laid over its parent's window.
    bool coversParent() const { return m_covering; }

    void setVisible(bool visible) override;
    // The card's own size hint while the dialog covers a window.
    QSize sizeHint() const override;
    // Ignored when not dismissible (escape, close button, barrier clicks).
    void reject() override;

protected:
    // Where the card lies inside `area` (the covered part of the screen, in
    // the dialog's coordinates) for the size it asks for: centred.
    virtual QRect placeCard(const QRect &area, const QSize &wanted) const;
    // Paints the card's own background (the dimmed rest is painted already).
    virtual void paintCard(QPainter &painter, const QRect &card);
    // Lays the card out again after what placeCard reads has changed.
    void updateCard();

    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    void cover();
    void uncover();
    // Grows the card's size to the least its layout asks; true when it grew.
    bool followContents();

    bool m_dismissible = true;
    bool m_covering = false;
    bool m_composited = true;
    bool m_fillsWindow = false;
    bool m_placing = false;
    bool m_grabbing = false;
    bool m_refreshing = false;
    // How soon the picture beneath follows a change of the window beneath.
    static constexpr int BeneathRefreshMs = 60;
    QSize m_wanted;
    QSize m_cardMin;
    QSize m_cardMax;
    QRect m_card;
    QPointer<QWidget> m_covered;
    // The covered window as drawn, where nothing composites.
    QPixmap m_beneath;
};

// A short notice at the bottom of the window of `from`: red for errors,
// green for success.
void showNotice(const QWidget *from, const QString &text, bool error);

} // namespace vx::ui
