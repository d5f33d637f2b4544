#include "projects/orders/order_ui.h"

#include <QBoxLayout>
#include <QLabel>
#include <QMouseEvent>

#include "ui/barrier_dialog.h"
#include "ui/busy_ring.h"

void vx::orders::notify(const QWidget *from, const QString &text, std::optional<QColor> background)
{
    vx::Navigator *nav = vx::Navigator::of(from);
    if (!nav)
        nav = vx::Navigator::root();
    if (!nav)
        return;
    if (background)
        nav->showSnackBar(text, *background);
    else
        nav->showSnackBar(text);
}

namespace {

class OrderListCard final : public QFrame {
public:
    OrderListCard(const OrderModel &o, std::function<void()> open, QWidget *parent)
        : QFrame(parent)
        , m_open(std::move(open))
    {
        setObjectName(QStringLiteral("orderCard"));
        setCursor(Qt::PointingHandCursor);
        const QColor bg = vx::orders::statusColor(o.trangThai.value_or(QString()));
        setStyleSheet(QStringLiteral("QFrame#orderCard{background:%1;border-radius:8px;}").arg(bg.name()));
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(16, 10, 12, 10);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(2);
        auto *title = new QLabel(o.tenDon.value_or(QString()), this);
        title->setObjectName(QStringLiteral("orderTitle"));
        QFont f = title->font();
        f.setPixelSize(16);
        f.setBold(true);
        title->setFont(f);
        title->setWordWrap(true);
        texts->addWidget(title);
        auto *status = new QLabel(QStringLiteral("Trạng thái: ") + o.trangThai.value_or(QString()), this);
        status->setObjectName(QStringLiteral("orderStatus"));
        texts->addWidget(status);
        auto *total = new QLabel(QStringLiteral("Tổng tiền: %1 đ").arg(o.tongTien.value_or(0)), this);
        total->setObjectName(QStringLiteral("orderTotal"));
        texts->addWidget(total);
        row->addLayout(texts, 1);
        auto *chevron = new QLabel(QStringLiteral("›"), this);
        QFont cf = chevron->font();
        cf.setPixelSize(24);
        chevron->setFont(cf);
        row->addWidget(chevron);
    }

protected:
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
            m_open();
    }

private:
    std::function<void()> m_open;
};

} // namespace

vx::orders::OrderListView::OrderListView(QWidget *parent)
    : QScrollArea(parent)
    , m_content(new QWidget)
    , m_column(new QVBoxLayout(m_content))
{
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    m_column->setContentsMargins(16, 8, 16, 16);
    m_column->setSpacing(8);
    setWidget(m_content);
}

void vx::orders::OrderListView::setGroups(const QList<MonthGroup> &groups)
{
    while (QLayoutItem *item = m_column->takeAt(0)) {
        if (QWidget *w = item->widget())
            w->deleteLater();
        delete item;
    }
    m_headings.clear();
    m_ids.clear();
    for (const MonthGroup &g : groups) {
        auto *heading = new QLabel(g.key, m_content);
        heading->setObjectName(QStringLiteral("monthHeading"));
        QFont f = heading->font();
        f.setPixelSize(18);
        f.setBold(true);
        heading->setFont(f);
        m_column->addWidget(heading);
        m_headings << g.key;
        for (const OrderModel &o : g.orders) {
            const QString id = o.orderID;
            m_column->addWidget(new OrderListCard(o, [this, id] { Q_EMIT orderOpened(id); }, m_content));
            m_ids << id;
        }
    }
    m_column->addStretch(1);
}

vx::orders::BusyLayer::BusyLayer(QWidget *over)
    : m_nav(vx::Navigator::of(over))
{
    if (!m_nav)
        return;
    auto *dialog = new vx::ui::BarrierDialog(m_nav->window());
    dialog->setObjectName(QStringLiteral("orderBusyLayer"));
    dialog->setDismissible(false);
    dialog->setWindowFlag(Qt::FramelessWindowHint);
    dialog->setAttribute(Qt::WA_TranslucentBackground);
    auto *layout = new QVBoxLayout(dialog);
    layout->addWidget(new vx::ui::BusyRing(40, dialog), 0, Qt::AlignCenter);
    m_route = m_nav->showDialog(dialog);
}

vx::orders::BusyLayer::~BusyLayer() { close(); }

void vx::orders::BusyLayer::close()
{
    if (m_nav && !m_route.isNull() && m_nav->isOpen(m_route))
        m_nav->close(m_route);
    m_route = {};
}
