/*
 * Keeps the sheet's height as a share of the covered window, which placeCard turns into a
 * rectangle when updateCard lays the card out. A left press in the top band starts a drag, moves
 * go through fractionAt to dragTo, and the release calls finishDrag, which leaves the sheet at its
 * clamped height or asks to close it.
 */
#include "ui/bottom_sheet.h"

#include <QEvent>
#include <QFrame>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace vx::ui {

BottomSheet::BottomSheet(QWidget *parent)
    : BarrierDialog(parent)
    , m_handle(new QFrame)
    , m_body(new QVBoxLayout)
{
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint);
    setAttribute(Qt::WA_TranslucentBackground);
    setObjectName(QStringLiteral("bottomSheet"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *panel = new QFrame(this);
    panel->setObjectName(QStringLiteral("bottomSheetPanel"));
    panel->setStyleSheet(QStringLiteral("QFrame#bottomSheetPanel { background: white; "
                                        "border-top-left-radius: %1px; "
                                        "border-top-right-radius: %1px; }")
                             .arg(CornerRadius));
    outer->addWidget(panel);
    auto *column = new QVBoxLayout(panel);
    column->setContentsMargins(0, 10, 0, 0);
    column->setSpacing(0);
    m_handle->setObjectName(QStringLiteral("bottomSheetHandle"));
    m_handle->setFixedSize(40, 4);
    m_handle->setStyleSheet(
        QStringLiteral("QFrame#bottomSheetHandle { background: #BDBDBD; border-radius: 2px; }"));
    m_handle->setCursor(Qt::SizeVerCursor);
    column->addWidget(m_handle, 0, Qt::AlignHCenter);
    // The top margin of 10 and the handle's 4 make 14, so this fills up to HandleZone (28): the
    // body starts where presses stop starting a drag.
    column->addSpacing(HandleZone - 14);
    m_body->setContentsMargins(0, 0, 0, 0);
    m_body->setSpacing(0);
    column->addLayout(m_body, 1);
}

void BottomSheet::setHeightFraction(double fraction)
{
    m_fraction = qBound(m_min, fraction, m_max);
    updateCard();
}

void BottomSheet::setHeightRange(double initial, double min, double max)
{
    // The limits go first because setHeightFraction clamps to them; min must not exceed max.
    m_min = min;
    m_max = max;
    setHeightFraction(initial);
}

void BottomSheet::dragTo(double fraction)
{
    m_dragging = true;
    // The raw share is kept beside the clamped one: with the default range, 0.4 holds the card at
    // 0.6, yet the release sees 0.4 and closes.
    m_dragFraction = fraction;
    m_fraction = qBound(m_min, fraction, m_max);
    updateCard();
}

void BottomSheet::finishDrag()
{
    const double last = m_dragFraction;
    m_dragging = false;
    m_dragFraction = -1;
    // -1 means that no move came, so a mere click on the handle does not close the sheet.
    if (last >= 0 && last < CloseBelow)
        reject();
}

QRect BottomSheet::placeCard(const QRect &area, const QSize &) const
{
    const int height = qRound(area.height() * m_fraction);
    // QRect's bottom() is top + height - 1, hence the + 1: an area 800 high from 0, at 0.8, gives
    // height 640 and top 160.
    return QRect(area.left(), area.bottom() + 1 - height, area.width(), height);
}

void BottomSheet::paintCard(QPainter &, const QRect &)
{
    // The panel draws itself; its rounded corners show the dimmed window.
}

QRegion BottomSheet::cardShape() const
{
    QPainterPath outline;
    // The outline runs CornerRadius past the bottom edge and is cut at rect(), so only the top
    // corners come out round.
    outline.addRoundedRect(QRectF(0, 0, width(), height() + CornerRadius), CornerRadius, CornerRadius);
    return QRegion(outline.toFillPolygon().toPolygon()) & QRegion(rect());
}

double BottomSheet::fractionAt(const QPointF &globalPos) const
{
    // The sheet rises from the bottom of the window it covers.
    const QWidget *window = coveredWindow();
    // Without a window to measure against, the current share is returned and a drag changes
    // nothing.
    if (!window || window->height() <= 0)
        return m_fraction;
    const double bottom = window->mapToGlobal(QPoint(0, window->height())).y();
    return (bottom - globalPos.y()) / double(window->height());
}

void BottomSheet::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())
        && event->position().y() < HandleZone) {
        m_dragging = true;
        event->accept();
        return;
    }
    BarrierDialog::mousePressEvent(event);
}

void BottomSheet::mouseMoveEvent(QMouseEvent *event)
{
    if (m_dragging) {
        dragTo(fractionAt(event->globalPosition()));
        event->accept();
        return;
    }
    BarrierDialog::mouseMoveEvent(event);
}

void BottomSheet::mouseReleaseEvent(QMouseEvent *event)
{
    if (m_dragging) {
        finishDrag();
        event->accept();
        return;
    }
    BarrierDialog::mouseReleaseEvent(event);
}

} // namespace vx::ui
