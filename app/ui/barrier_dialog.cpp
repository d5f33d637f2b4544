#include "ui/barrier_dialog.h"

#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <algorithm>
#include <cstdlib>
#include <memory>
#include <utility>
#include <xcb/xcb.h>

#include "core/dialog_hold.h"
#include "core/dialog_placement.h"
#include "core/navigator.h"
#include "core/x11_atoms.h"

namespace vx::ui {
namespace {

const QColor Dim(0, 0, 0, 90);

template <class T> using XcbReply = std::unique_ptr<T, decltype(&std::free)>;

// True when the display blends a translucent window over what lies beneath
// (a compositing manager runs). Without one (plain X, light window managers,
// remote desktops, the offscreen platform) the alpha is dropped: what the
// card leaves transparent (rounded corners) would be black.
bool displayComposites()
{
    const QString platform = QGuiApplication::platformName();
    if (platform.startsWith(QLatin1String("wayland")))
        return true;
    xcb_connection_t *c = x11::connection();
    if (!c)
        return false;
    // A compositing manager owns the selection _NET_WM_CM_S<screen>.
    const int roots = xcb_setup_roots_length(xcb_get_setup(c));
    for (int i = 0; i < roots; ++i) {
        const QByteArray name = "_NET_WM_CM_S" + QByteArray::number(i);
        const uint32_t atom = x11::existingAtom(name.constData());
        if (atom == XCB_ATOM_NONE)
            continue;
        const XcbReply<xcb_get_selection_owner_reply_t> owner(
            xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, atom), nullptr),
            &std::free);
        if (owner && owner->owner != XCB_WINDOW_NONE)
            return true;
    }
    return false;
}

// A dialog's dimmed layer over one window beneath it: a child of that
// window, over all of it and over everything else it holds, painted with it.
// The layers of one window lie in the order their dialogs opened, the
// topmost dialog's uppermost. A press on it is a tap beside the card.
class DimLayer final : public QWidget {
public:
    DimLayer(BarrierDialog *dialog, QWidget *window) : QWidget(window), m_dialog(dialog)
    {
        setObjectName(QStringLiteral("dialogBarrier"));
        setProperty(dialog_hold::BarrierFor, QVariant::fromValue<QObject *>(dialog));
        setFocusPolicy(Qt::NoFocus);
        setGeometry(window->rect());
        layers().push_back(this);
        Stacker::ensureInstalled();
        window->installEventFilter(this);
        show();
        restack(window);
    }

    ~DimLayer() override { std::erase(layers(), this); }

    // Raises the layers of `window` over what it holds, in their order.
    static void restack(QWidget *window)
    {
        static bool stacking = false;
        if (stacking || !window)
            return;
        stacking = true;
        for (const QPointer<DimLayer> &layer : std::vector(layers()))
            if (layer && layer->parentWidget() == window)
                layer->raise();
        stacking = false;
    }

    static bool holdsLayer(const QWidget *window)
    {
        return std::any_of(layers().begin(), layers().end(),
            [window](const QPointer<DimLayer> &l) { return l && l->parentWidget() == window; });
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == parentWidget()) {
            if (event->type() == QEvent::Resize)
                setGeometry(parentWidget()->rect());
            else if (event->type() == QEvent::ChildAdded)
                restack(parentWidget());
        }
        return QWidget::eventFilter(watched, event);
    }

    void paintEvent(QPaintEvent *event) override
    {
        QPainter painter(this);
        for (const QRect &r : event->region())
            painter.fillRect(r, Dim);
    }

    void mousePressEvent(QMouseEvent *event) override
    {
        event->accept();
        // Under the card (its own window lies there) nothing is beside it.
        if (m_dialog && !(m_dialog->barrier() == this
                && m_dialog->cardRect().contains(event->position().toPoint())))
            m_dialog->reject();
    }

    void mouseReleaseEvent(QMouseEvent *event) override { event->accept(); }
    // The second click of a double click only dismisses through its press.
    void mouseDoubleClickEvent(QMouseEvent *event) override { event->accept(); }

private:
    // Keeps the layers over what their windows raise later (a busy layer,
    // the sign-in drawn inside the window after the dialog opened).
    class Stacker final : public QObject {
    public:
        static void ensureInstalled()
        {
            static QPointer<Stacker> stacker;
            if (!stacker && qApp) {
                stacker = new Stacker(qApp);
                qApp->installEventFilter(stacker);
            }
        }

    protected:
        bool eventFilter(QObject *watched, QEvent *event) override
        {
            if (event->type() == QEvent::ZOrderChange && !layers().empty()) {
                auto *w = qobject_cast<QWidget *>(watched);
                if (w && !w->isWindow() && !w->property(dialog_hold::BarrierFor).isValid()
                    && holdsLayer(w->parentWidget()))
                    restack(w->parentWidget());
            }
            return false;
        }

    private:
        using QObject::QObject;
    };

    static std::vector<QPointer<DimLayer>> &layers()
    {
        static std::vector<QPointer<DimLayer>> all;
        return all;
    }

    QPointer<BarrierDialog> m_dialog;
};

} // namespace

BarrierDialog::BarrierDialog(QWidget *parent) : QDialog(parent) {}

BarrierDialog::~BarrierDialog() { uncover(); }

QWidget *BarrierDialog::barrier() const
{
    return m_covering && !m_layers.isEmpty() ? m_layers.last().data() : nullptr;
}

QRect BarrierDialog::cardRect() const { return m_covering ? m_card : rect(); }

void BarrierDialog::setVisible(bool visible)
{
    if (visible && !isVisible() && isWindow()) {
        dialog_hold::ensureInstalled();
        // Modal over the topmost dialog when one is up, so the toolkit holds
        // that dialog too.
        if (QWidget *top = dialog_hold::topHolder();
            top && parentWidget() && dialog_hold::isHeldBack(parentWidget()))
            setParent(top, windowFlags());
        if (parentWidget()) {
            // A window of its own over the parent's: frameless, and seen
            // through where the card is not square, before its native
            // window is made.
            if (!(windowFlags() & Qt::FramelessWindowHint))
                setWindowFlags(windowFlags() | Qt::FramelessWindowHint);
            setAttribute(Qt::WA_TranslucentBackground);
            setWindowModality(Qt::WindowModal);
            setProperty(dialog_placement::PlacesItself, true);
            m_composited = displayComposites();
            cover();
        } else {
            setWindowModality(Qt::ApplicationModal);
        }
    } else if (!visible && m_covering) {
        QDialog::setVisible(false);
        uncover();
        return;
    }
    QDialog::setVisible(visible);
}

void BarrierDialog::reject()
{
    if (m_dismissible)
        QDialog::reject();
}

QRect BarrierDialog::placeCard(const QRect &area, const QSize &wanted) const
{
    QRect card(QPoint(), wanted);
    card.moveCenter(area.center());
    return card;
}

void BarrierDialog::paintCard(QPainter &painter, const QRect &card)
{
    painter.fillRect(card, palette().window());
}

void BarrierDialog::watch(QWidget *window, bool on)
{
    if (!window)
        return;
    if (on)
        window->installEventFilter(this);
    else
        window->removeEventFilter(this);
}

void BarrierDialog::cover()
{
    // The windows beneath: the parent's, and under a dialog laid over a
    // window that window too, down to the first that is no such dialog,
    // which the card is placed over.
    QList<QWidget *> beneath;
    for (QWidget *w = parentWidget() ? parentWidget()->window() : nullptr; w;) {
        beneath << w;
        const auto *dialog = qobject_cast<const BarrierDialog *>(w);
        if (!dialog || !dialog->coversParent() || !w->parentWidget())
            break;
        w = w->parentWidget()->window();
    }
    if (beneath.isEmpty())
        return;
    // What the subclass asked of the dialog is asked of its card.
    ensurePolished();
    if (QLayout *l = layout())
        l->activate();
    m_wanted = testAttribute(Qt::WA_Resized) ? size() : sizeHint();
    m_covered = beneath.last();
    watch(m_covered, true);
    for (QWidget *w : beneath)
        m_layers << new DimLayer(this, w);
    m_covering = true;
    updateCard();
}

void BarrierDialog::uncover()
{
    const bool was = std::exchange(m_covering, false);
    watch(m_covered, false);
    m_covered = nullptr;
    const QList<QPointer<QWidget>> layers = std::exchange(m_layers, {});
    // A layer's own press closes the dialog: it is deleted once that event
    // is done with it.
    for (const QPointer<QWidget> &layer : layers)
        if (layer) {
            layer->hide();
            layer->deleteLater();
        }
    if (was && !mask().isEmpty())
        clearMask();
}

void BarrierDialog::updateCard()
{
    if (!m_covering || !m_covered)
        return;
    // The card lies on the covered window's part of its screen.
    QRect area = m_covered->rect();
    if (QScreen *s = m_covered->screen())
        area &= QRect(m_covered->mapFromGlobal(s->availableGeometry().topLeft()),
            s->availableGeometry().size());
    if (area.isEmpty())
        area = m_covered->rect();
    const QSize wanted = m_fillsWindow
        ? area.size()
        : m_wanted.expandedTo(minimumSize()).boundedTo(maximumSize()).boundedTo(area.size());
    QRect card = placeCard(area, wanted) & m_covered->rect();
    if (card.isEmpty())
        card = QRect(area.topLeft(), QSize(1, 1));
    const bool was = std::exchange(m_placing, true);
    setGeometry(QRect(m_covered->mapToGlobal(card.topLeft()), card.size()));
    m_placing = was;
    // The least size of what it holds wins over the covered window's.
    card.setSize(size());
    m_card = card;
    if (!m_composited) {
        const QRegion shape = cardShape();
        if (shape.isEmpty() && !mask().isEmpty())
            clearMask();
        else if (!shape.isEmpty() && shape != mask())
            setMask(shape);
    }
    update();
}

bool BarrierDialog::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_covered && m_covering
        && (event->type() == QEvent::Resize || event->type() == QEvent::Move))
        updateCard();
    return QDialog::eventFilter(watched, event);
}

void BarrierDialog::paintEvent(QPaintEvent *event)
{
    if (!m_covering) {
        QDialog::paintEvent(event);
        return;
    }
    QPainter painter(this);
    paintCard(painter, rect());
}

void BarrierDialog::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    // The card's window placed by the dialog itself, or a size the window
    // system reports back, is no size asked of the card; a size given in
    // code while it is shown (a screen that grows in its show event, a
    // layout grown to hold more) is.
    if (!m_covering || m_placing || event->spontaneous())
        return;
    m_wanted = event->size();
    updateCard();
}

void BarrierDialog::moveEvent(QMoveEvent *event)
{
    QDialog::moveEvent(event);
    if (m_covering && !m_placing && m_covered
        && pos() != m_covered->mapToGlobal(m_card.topLeft()))
        updateCard();
}

void showNotice(const QWidget *from, const QString &text, bool error)
{
    Navigator *nav = from ? Navigator::of(from) : Navigator::root();
    if (!nav)
        return;
    nav->showSnackBar(text, error ? QColor(0xD3, 0x2F, 0x2F) : QColor(0x38, 0x8E, 0x3C));
}

} // namespace vx::ui
