#include "news/floating_draggable_icon.h"

#include <QLabel>
#include <QMouseEvent>
#include <QTimer>
#include <QVBoxLayout>

QString FloatingDraggableIcon::imageAnalysisRequest()
{
    return QStringLiteral(
        "Trả lời ngắn gọn: đánh giá việc chụp hình, chất lượng vệ sinh trong ảnh (nếu chưa tốt "
        "thì mô tả vị trí nào trong ảnh) và gợi ý ngắn gọn về việc làm tiếp theo nếu tôi là người "
        "quản lý dịch vụ vệ sinh (không phải quản lý toà nhà hay nhân viên kỹ thuật) ở đây. Đánh "
        "giá tổng quan trên hệ 10 điểm (nếu có thể thì gợi ý nhanh tôi cách chụp ảnh tốt hơn) Nếu "
        "dưới 7 điểm thì gợi ý cách làm sạch chuyên sâu bằng loại máy hoặc hoá chất phù hợp)");
}

FloatingDraggableIcon::FloatingDraggableIcon(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("FloatingDraggableIcon"));
    // Lies over other screens: only the icon itself takes clicks.
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *icon = new QLabel(QStringLiteral("AI"), this);
    icon->setAlignment(Qt::AlignCenter);
    icon->setFixedSize(56, 56);
    icon->setStyleSheet(QStringLiteral("background: #6A5ACD; color: white; border-radius: 28px; "
                                       "font-weight: bold;"));
    icon->setAttribute(Qt::WA_TransparentForMouseEvents);
    layout->addWidget(icon);
    setFixedSize(56, 56);
    setCursor(Qt::OpenHandCursor);
    globalSlot() = this;
}

FloatingDraggableIcon::~FloatingDraggableIcon()
{
    if (globalSlot() == this)
        globalSlot() = nullptr;
}

FloatingDraggableIcon *FloatingDraggableIcon::global() { return globalSlot(); }

QPointer<FloatingDraggableIcon> &FloatingDraggableIcon::globalSlot()
{
    static QPointer<FloatingDraggableIcon> slot;
    return slot;
}

void FloatingDraggableIcon::openChat()
{
    m_chatOpen = true;
    update();
    Q_EMIT chatOpened();
}

void FloatingDraggableIcon::analyzeImageWithAI(const QString &path)
{
    m_chatOpen = true;
    update();
    // After the next frame, as the chat window would take it.
    QPointer<FloatingDraggableIcon> self(this);
    QTimer::singleShot(0, this, [self, path] {
        if (!self)
            return;
        self->m_attachedImage = path;
        Q_EMIT self->imageAnalysisRequested(path, imageAnalysisRequest());
    });
}

void FloatingDraggableIcon::placeInParent()
{
    QWidget *host = parentWidget();
    if (!host)
        return;
    const int margin = 16;
    QPoint at = m_moved ? pos() : QPoint(host->width() - width() - margin, host->height() - height() - margin);
    at.setX(qBound(0, at.x(), qMax(0, host->width() - width())));
    at.setY(qBound(0, at.y(), qMax(0, host->height() - height())));
    move(at);
}

void FloatingDraggableIcon::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    m_dragging = true;
    m_pressOffset = event->position().toPoint();
    m_pressAt = event->globalPosition().toPoint();
    setCursor(Qt::ClosedHandCursor);
}

void FloatingDraggableIcon::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_dragging || !parentWidget())
        return QWidget::mouseMoveEvent(event);
    move(parentWidget()->mapFromGlobal(event->globalPosition().toPoint()) - m_pressOffset);
    m_moved = true;
    placeInParent();
}

void FloatingDraggableIcon::mouseReleaseEvent(QMouseEvent *event)
{
    if (!m_dragging)
        return QWidget::mouseReleaseEvent(event);
    m_dragging = false;
    setCursor(Qt::OpenHandCursor);
    // A press without a drag opens the chat.
    if ((event->globalPosition().toPoint() - m_pressAt).manhattanLength() < 4)
        openChat();
}
