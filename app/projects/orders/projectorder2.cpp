/*
 * Shows the supply orders that are not drafts, grouped by month, with a text search over them.
 * loadOrders fills m_all from the orders table and copies it to m_shown; filterOrders and
 * toggleSearch derive m_shown from m_all without another query. All three call redraw, which alone
 * picks the busy, empty or list page, so state has to be changed before that call. Opening an
 * order pushes its detail screen on the navigator found for this widget.
 */
#include "projects/orders/projectorder2.h"

#include <QBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QStackedWidget>
#include <QStyle>
#include <QToolButton>

#include "core/detach.h"
#include "core/errors.h"
#include "data/db_helper.h"
#include "projects/orders/order_ui.h"
#include "projects/orders/projectorderdetails2.h"
#include "ui/busy_ring.h"
#include "ui/page_header.h"
#include "ui/plain_label.h"

Q_LOGGING_CATEGORY(lcProjectOrder2, "vx.orders.approvals")

ProjectOrder2::ProjectOrder2(QString title, QWidget *parent)
    : QWidget(parent)
    , m_title(std::move(title))
{
    setObjectName(QStringLiteral("ProjectOrder2"));
    QBoxLayout *body = nullptr;
    m_header = vx::ui::addPageHeader(this, QStringLiteral("Đặt vật tư ") + m_title, &body);
    m_search = new QLineEdit(m_header);
    m_search->setObjectName(QStringLiteral("searchField"));
    m_search->setPlaceholderText(QStringLiteral("Tìm kiếm đơn hàng..."));
    m_search->setMinimumWidth(280);
    m_search->hide();
    m_header->addWidget(m_search);
    m_searchButton = m_header->addAction(style()->standardIcon(QStyle::SP_FileDialogContentsView),
                                         QStringLiteral("Tìm kiếm"));
    m_searchButton->setObjectName(QStringLiteral("searchButton"));
    m_refreshButton = m_header->addAction(style()->standardIcon(QStyle::SP_BrowserReload), QStringLiteral("Tải lại"));
    m_refreshButton->setObjectName(QStringLiteral("refreshButton"));

    m_results = vx::ui::plainLabel({}, this);
    m_results->setObjectName(QStringLiteral("resultBar"));
    m_results->setContentsMargins(16, 6, 16, 6);
    m_results->setStyleSheet(QStringLiteral("background:#E3F2FD;"));
    m_results->hide();
    body->addWidget(m_results);

    m_stack = new QStackedWidget(this);
    auto *busy = new QWidget(m_stack);
    (new QVBoxLayout(busy))->addWidget(new vx::ui::BusyRing(32, busy), 0, Qt::AlignCenter);
    auto *emptyPage = new QWidget(m_stack);
    auto *emptyColumn = new QVBoxLayout(emptyPage);
    emptyColumn->addStretch(1);
    m_emptyIcon = vx::ui::plainLabel({}, emptyPage);
    m_emptyIcon->setAlignment(Qt::AlignCenter);
    emptyColumn->addWidget(m_emptyIcon);
    m_empty = vx::ui::plainLabel({}, emptyPage);
    m_empty->setObjectName(QStringLiteral("emptyText"));
    m_empty->setAlignment(Qt::AlignCenter);
    m_empty->setStyleSheet(QStringLiteral("color:#757575;font-size:16px;"));
    emptyColumn->addWidget(m_empty);
    emptyColumn->addStretch(1);
    m_list = new vx::orders::OrderListView(m_stack);
    // The order of these three calls matters: redraw selects the busy page as index 0 and the
    // empty page as index 1.
    m_stack->addWidget(busy);
    m_stack->addWidget(emptyPage);
    m_stack->addWidget(m_list);
    body->addWidget(m_stack, 1);

    connect(m_searchButton, &QToolButton::clicked, this, &ProjectOrder2::toggleSearch);
    connect(m_refreshButton, &QToolButton::clicked, this, [this] { vx::detach(loadOrders()); });
    connect(m_search, &QLineEdit::textChanged, this, &ProjectOrder2::filterOrders);
    connect(m_list, &vx::orders::OrderListView::orderOpened, this, [this](const QString &id) {
        if (auto *nav = vx::Navigator::of(this))
            nav->push(new ProjectOrderDetail2(id));
    });
    redraw();
    vx::detach(loadOrders());
}

void ProjectOrder2::toggleSearch()
{
    m_searching = !m_searching;
    m_header->titleLabel()->setVisible(!m_searching);
    m_search->setVisible(m_searching);
    m_refreshButton->setVisible(!m_searching);
    m_searchButton->setIcon(style()->standardIcon(m_searching ? QStyle::SP_DialogCloseButton
                                                              : QStyle::SP_FileDialogContentsView));
    if (m_searching) {
        m_search->setFocus();
    } else {
        // clear() would emit textChanged and run filterOrders, with a redraw of its own. With
        // signals blocked, m_shown is reset by hand and the one redraw below covers the whole
        // switch.
        m_search->blockSignals(true);
        m_search->clear();
        m_search->blockSignals(false);
        m_shown = m_all;
    }
    redraw();
}

// Filters from m_all on each change, not from the last result, so deleting a letter brings orders
// back. The match is a case-insensitive substring of tenDon, trangThai or boPhan: "DUY" finds the
// status "Duyệt", but "duyet" does not, since accents count. An absent field is read as empty text
// and cannot match.
void ProjectOrder2::filterOrders(const QString &text)
{
    if (text.isEmpty()) {
        m_shown = m_all;
    } else {
        const QString needle = text.toLower();
        m_shown.clear();
        for (const OrderModel &o : m_all) {
            if (o.tenDon.value_or(QString()).toLower().contains(needle)
                || o.trangThai.value_or(QString()).toLower().contains(needle)
                || o.boPhan.value_or(QString()).toLower().contains(needle))
                m_shown.append(o);
        }
    }
    redraw();
}

void ProjectOrder2::redraw()
{
    // The count bar needs both search mode and some text: an open but empty field shows the full
    // list, so there is no result to count.
    const bool filtered = m_searching && !m_search->text().isEmpty();
    m_results->setVisible(filtered && !m_loading);
    m_results->setText(QStringLiteral("Tìm thấy %1 kết quả").arg(m_shown.size()));
    // Loading wins over the other pages. The list widget keeps its old groups behind the busy page
    // until a redraw after the load.
    if (m_loading) {
        m_stack->setCurrentIndex(0);
        return;
    }
    if (m_shown.isEmpty()) {
        const bool searching = !m_search->text().isEmpty();
        m_empty->setText(searching ? QStringLiteral("Không tìm thấy đơn hàng phù hợp") : QStringLiteral("Không có đơn hàng"));
        m_emptyIcon->setPixmap(style()
                                   ->standardIcon(searching ? QStyle::SP_FileDialogContentsView : QStyle::SP_DirIcon)
                                   .pixmap(64, 64));
        m_stack->setCurrentIndex(1);
        return;
    }
    m_list->setGroups(vx::orders::groupByMonth(m_shown, true));
    m_stack->setCurrentWidget(m_list);
}

QCoro::Task<> ProjectOrder2::loadOrders()
{
    // The widget can be destroyed while the query is suspended. self is null then, so the normal
    // path and the catch block both test it before touching a member.
    QPointer<ProjectOrder2> self(this);
    m_loading = true;
    redraw();
    try {
        const auto rows = co_await vx::data::DBHelper::instance().query(QStringLiteral("orders"));
        if (!self)
            co_return;
        QList<OrderModel> kept;
        for (const QVariantMap &row : rows) {
            const OrderModel o = OrderModel::fromMap(OrderModel::fromMap(row).toMap().toVariantMap());
            if (o.trangThai.value_or(QString()) != vx::orders::StatusDraft)
                kept.append(o);
        }
        // Both lists are replaced only after all rows are converted, so an exception on the way
        // leaves the previous orders in place.
        m_all = kept;
        m_shown = kept;
    } catch (...) {
        const QString why = vx::describeError(std::current_exception());
        // Comes before the test of self because it uses no member, so a failure is logged even
        // when the screen is gone.
        qCWarning(lcProjectOrder2) << "orders:" << why;
        if (!self)
            co_return;
        vx::orders::notify(this, QStringLiteral("Không thể tải danh sách đặt hàng: ") + why, vx::orders::NoticeRed);
    }
    // Reached after a failure as well as a success, so ordersLoaded tells that the load has ended,
    // not that it brought new rows.
    m_loading = false;
    redraw();
    Q_EMIT ordersLoaded();
}
