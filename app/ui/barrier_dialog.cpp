#include "ui/barrier_dialog.h"

#include <QEvent>
#include <QGuiApplication>
#include <QLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QTimer>
#include <cstdlib>
#include <memory>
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
// remote desktops, the offscreen platform) the alpha is dropped and the
// dimmed area would be black.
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

} // namespace

BarrierDialog::BarrierDialog(QWidget *parent) : QDialog(parent) {}

BarrierDialog::~BarrierDialog()
{
    if (m_covered)
        m_covered->removeEventFilter(this);
}

QWidget *BarrierDialog::barrier() const
{
    return m_covering ? const_cast<BarrierDialog *>(this) : nullptr;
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
            // One window over the parent's: it must be frameless and see
            // through before its native window is made.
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
        m_beneath = QPixmap();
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

void BarrierDialog::cover()
{
    QWidget *covered = parentWidget() ? parentWidget()->window() : nullptr;
    if (!covered)
        return;
    if (!m_covering) {
        // What the subclass asked of the dialog is asked of its card.
        ensurePolished();
        if (QLayout *l = layout())
            l->activate();
        m_cardMin = minimumSize();
        m_cardMax = maximumSize();
        m_wanted = testAttribute(Qt::WA_Resized) ? size() : sizeHint();
    } else if (maximumSize() != QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX)) {
        // A limit set while shown (a fixed width taken in the show event).
        m_cardMax = maximumSize();
    }
    if (m_covered != covered) {
        if (m_covered)
            m_covered->removeEventFilter(this);
        m_covered = covered;
        m_covered->installEventFilter(this);
    }
    m_covering = true;
    if (!m_composited && !m_grabbing) {
        // Nothing blends this window over the one beneath: it paints that
        // window's picture itself, dimmed. Drawing it delivers the pending
        // moves and resizes of that window and of this one inside it: they
        // are ignored while it draws.
        m_grabbing = true;
        m_beneath = covered->grab();
        m_grabbing = false;
    }
    m_placing = true;
    setMinimumSize(0, 0);
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    setGeometry(QRect(covered->mapToGlobal(QPoint(0, 0)), covered->size()));
    m_placing = false;
    updateCard();
}

void BarrierDialog::uncover()
{
    m_covering = false;
    if (m_covered)
        m_covered->removeEventFilter(this);
    m_covered = nullptr;
    m_placing = true;
    setContentsMargins(0, 0, 0, 0);
    setMinimumSize(m_cardMin);
    setMaximumSize(m_cardMax);
    resize(m_wanted);
    m_placing = false;
}

void BarrierDialog::updateCard()
{
    if (!m_covering)
        return;
    // The card lies on the covered window's part of its screen.
    QRect area = rect();
    if (QScreen *s = m_covered ? m_covered->screen() : screen())
        area &= QRect(mapFromGlobal(s->availableGeometry().topLeft()), s->availableGeometry().size());
    if (area.isEmpty())
        area = rect();
    const QSize wanted = m_fillsWindow
        ? area.size()
        : m_wanted.expandedTo(m_cardMin).boundedTo(m_cardMax).boundedTo(area.size());
    m_card = placeCard(area, wanted) & rect();
    m_placing = true;
    setContentsMargins(
        m_card.left(), m_card.top(), width() - m_card.right() - 1, height() - m_card.bottom() - 1);
    m_placing = false;
    update();
}

bool BarrierDialog::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_covered && m_covering && !m_grabbing
        && (event->type() == QEvent::Resize || event->type() == QEvent::Move)) {
        cover();
    } else if (watched == m_covered && m_covering && !m_composited && !m_grabbing
        && event->type() == QEvent::UpdateRequest && !m_refreshing) {
        // The window beneath drew something new (a video's frame, the
        // sign-in laid over it after the dialog opened): its picture under
        // the dim follows, a few times a second at most.
        m_refreshing = true;
        QTimer::singleShot(BeneathRefreshMs, this, [this] {
            m_refreshing = false;
            if (!m_covering || m_composited || !m_covered)
                return;
            m_grabbing = true;
            m_beneath = m_covered->grab();
            m_grabbing = false;
            update();
        });
    }
    return QDialog::eventFilter(watched, event);
}

void BarrierDialog::paintEvent(QPaintEvent *event)
{
    if (!m_covering) {
        QDialog::paintEvent(event);
        return;
    }
    QPainter painter(this);
    if (!m_composited) {
        painter.drawPixmap(rect(), m_beneath);
    }
    for (const QRect &r : QRegion(rect()).subtracted(QRegion(m_card)))
        painter.fillRect(r, Dim);
    paintCard(painter, m_card);
}

void BarrierDialog::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    // The covering size as the toolkit delivers it (kept for the show, with
    // no size before it) or the window system echoes it is no size asked of
    // the card; the same size given in code (in a show event) is.
    const bool echo = event->spontaneous() || !event->oldSize().isValid();
    if (!m_covering || m_placing || m_grabbing || !m_covered
        || (echo && event->size() == m_covered->size()))
        return;
    if (layout() && event->size() == event->oldSize().expandedTo(minimumSize())) {
        // The layout grew the window to the least size of what it holds (a
        // busy bar shown), the card's margins included: the card grows to
        // hold it, the dimmed rest stays as it was.
        followContents();
        cover();
        return;
    }
    // A size given to the dialog while it is shown (a screen that grows in
    // its show event) is the card's; the window stays over the parent's.
    m_wanted = event->size();
    cover();
}

bool BarrierDialog::followContents()
{
    const QMargins m = contentsMargins();
    const QSize least = minimumSize().shrunkBy(m);
    if (least.width() <= m_wanted.width() && least.height() <= m_wanted.height())
        return false;
    m_wanted = m_wanted.expandedTo(least);
    return true;
}

bool BarrierDialog::event(QEvent *event)
{
    const bool done = QDialog::event(event);
    // What the card holds grew without the window growing with it.
    if (event->type() == QEvent::LayoutRequest && m_covering && !m_placing && layout()
        && followContents())
        updateCard();
    return done;
}

void BarrierDialog::moveEvent(QMoveEvent *event)
{
    QDialog::moveEvent(event);
    if (m_covering && !m_placing && !m_grabbing && m_covered
        && pos() != m_covered->mapToGlobal(QPoint(0, 0)))
        cover();
}

QSize BarrierDialog::sizeHint() const
{
    QSize hint = QDialog::sizeHint();
    if (m_covering) {
        const QMargins m = contentsMargins();
        hint -= QSize(m.left() + m.right(), m.top() + m.bottom());
    }
    return hint;
}

void BarrierDialog::mousePressEvent(QMouseEvent *event)
{
    if (m_covering && !m_card.contains(event->position().toPoint())) {
        event->accept();
        reject();
        return;
    }
    QDialog::mousePressEvent(event);
}

void BarrierDialog::mouseReleaseEvent(QMouseEvent *event)
{
    if (m_covering && !m_card.contains(event->position().toPoint())) {
        event->accept();
        return;
    }
    QDialog::mouseReleaseEvent(event);
}

void BarrierDialog::mouseDoubleClickEvent(QMouseEvent *event)
{
    // The second click of a double click only dismisses through its press.
    if (m_covering && !m_card.contains(event->position().toPoint())) {
        event->accept();
        return;
    }
    QDialog::mouseDoubleClickEvent(event);
}

void showNotice(const QWidget *from, const QString &text, bool error)
{
    Navigator *nav = from ? Navigator::of(from) : Navigator::root();
    if (!nav)
        return;
    nav->showSnackBar(text, error ? QColor(0xD3, 0x2F, 0x2F) : QColor(0x38, 0x8E, 0x3C));
}

} // namespace vx::ui
