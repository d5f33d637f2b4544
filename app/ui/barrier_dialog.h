#pragma once

#include <QDialog>
#include <QList>
#include <QPointer>

class QPainter;

namespace vx::ui {

// A dialog that dims the window it is opened over. The dialog proper (its
// "card") is a frameless, window-modal window of its own, of the card's size,
// laid over that window; the window beneath dims itself: a dimmed layer, a
// child widget of that window painted with it (with or without a compositing
// manager), lies over its page while the dialog is up. A dialog opened over
// another lays a layer over every window beneath it (that dialog and the
// window under it). A tap on a layer, the escape key and the window's close
// button dismiss it, unless it is made non-dismissible; then only the
// dialog's own actions close it. The toolkit's modality keeps every event
// from the windows beneath; the taps it holds back from a layer reach the
// layer through the dialog hold (core/dialog_hold.h).
//
// Subclasses lay out and size the dialog as they would a plain one: the size
// given to it (resize, a fixed width, its size hint) is the card's, bounded
// by the covered window and its screen, and the card is placed over the
// covered window (placeCard).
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
    // window: the dimmed layer over the covered window (null when the dialog
    // is not shown that way). Its coordinates are the covered window's.
    QWidget *barrier() const;
    // The card, in the covered window's coordinates (the barrier's).
    QRect cardRect() const;
    // True while the dialog is laid over its parent's window.
    bool coversParent() const { return m_covering; }
    // The window the card is placed over (null when it covers none).
    QWidget *coveredWindow() const { return m_covering ? m_covered.data() : nullptr; }

    void setVisible(bool visible) override;
    // Ignored when not dismissible (escape, close button, barrier clicks).
    void reject() override;

protected:
    // Where the card lies inside `area` (the covered part of the screen, in
    // the covered window's coordinates) for the size it asks for: centred.
    virtual QRect placeCard(const QRect &area, const QSize &wanted) const;
    // Paints the card's own background (`card` is the dialog's rect).
    virtual void paintCard(QPainter &painter, const QRect &card);
    // The card's outline where it is not a plain rectangle (rounded
    // corners), in the dialog's coordinates; empty for a rectangle. Where
    // nothing composites, the window takes this shape, so that the dimmed
    // page shows at its corners.
    virtual QRegion cardShape() const { return {}; }
    // Lays the card out again after what placeCard reads has changed.
    void updateCard();

    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void moveEvent(QMoveEvent *event) override;

private:
    void cover();
    void uncover();
    void watch(QWidget *window, bool on);

    bool m_dismissible = true;
    bool m_covering = false;
    bool m_composited = true;
    bool m_fillsWindow = false;
    bool m_placing = false;
    QSize m_wanted;
    QRect m_card;
    // The window the card lies over; the layers dim it and every window
    // between it and the dialog, the covered window's own last.
    QPointer<QWidget> m_covered;
    QList<QPointer<QWidget>> m_layers;
};

// A short notice at the bottom of the window of `from`: red for errors,
// green for success.
void showNotice(const QWidget *from, const QString &text, bool error);

} // namespace vx::ui
