/*
 * Collects a kind and a receive date and turns them into a new draft uniform order for the given
 * user and department. submitOrder builds the complete order first, posts it, and then inserts the
 * same object into the local table. The backend's answer decides the outcome: once it has accepted
 * the order, the page closes as successful even if the local insert failed. The work can outlast
 * the page, so the page and its navigator are held by guarded pointers across the waits.
 */
#include "projects/orders/newuniformorderscreen.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QLabel>
#include <QLoggingCategory>
#include <QPointer>
#include <QPushButton>

#include "core/clock.h"
#include "core/detach.h"
#include "core/errors.h"
#include "core/navigator.h"
#include "core/running_writes.h"
#include "core/uuid.h"
#include "data/db_helper.h"
#include "data/table_lock.h"
#include "projects/orders/uniform_store.h"
#include "projects/orders/uniform_widgets.h"
#include "ui/page_header.h"

Q_LOGGING_CATEGORY(lcUniformNew, "vx.orders.uniforms.new")

NewUniformOrderScreen::NewUniformOrderScreen(QString boPhan, QString username, QWidget *parent)
    : QWidget(parent)
    , m_boPhan(std::move(boPhan))
    , m_username(std::move(username))
{
    setObjectName(QStringLiteral("NewUniformOrderScreen"));
    QBoxLayout *body = nullptr;
    vx::ui::addPageHeader(this, QStringLiteral("Tạo đơn mới"), &body);
    auto *column = new QVBoxLayout;
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(10);

    auto *card = new QFrame(this);
    card->setObjectName(QStringLiteral("basicInfo"));
    card->setStyleSheet(QStringLiteral("QFrame#basicInfo{background:white;border:1px solid #E0E0E0;"
                                       "border-radius:8px;}"));
    auto *cardColumn = new QVBoxLayout(card);
    cardColumn->addWidget(
        vx::uniforms::uniformLabel(QStringLiteral("Thông tin cơ bản"), card, 16, true));
    cardColumn->addWidget(
        vx::uniforms::uniformLabel(QStringLiteral("Người đặt: ") + m_username, card));
    cardColumn->addWidget(vx::uniforms::uniformLabel(QStringLiteral("Bộ phận: ") + m_boPhan, card));
    // The status and processing texts here are fixed, because submitOrder gives each new order the
    // draft status and the unprocessed mark.
    cardColumn->addWidget(vx::uniforms::uniformLabel(QStringLiteral("Trạng thái: Nháp"), card));
    cardColumn->addWidget(vx::uniforms::uniformLabel(QStringLiteral("Xử lý: Chưa xử lý"), card));
    column->addWidget(card);

    column->addWidget(vx::uniforms::uniformLabel(QStringLiteral("Phân loại"), this, 13));
    m_kind = vx::uniforms::kindDropdown(this);
    column->addWidget(m_kind);
    column->addWidget(vx::uniforms::uniformLabel(QStringLiteral("Thời gian nhận"), this, 13));
    m_dateField = vx::uniforms::receiveDateField(this);
    column->addWidget(m_dateField);

    m_submit = new QPushButton(QStringLiteral("Tạo đơn"), this);
    m_submit->setObjectName(QStringLiteral("submitButton"));
    m_submit->setMinimumHeight(44);
    m_submit->setStyleSheet(QStringLiteral("QPushButton{background:#43A047;color:white;border:none;"
                                           "border-radius:6px;font-size:16px;font-weight:bold;}"
                                           "QPushButton:disabled{background:#81C784;}"));
    column->addSpacing(8);
    column->addWidget(m_submit);
    column->addStretch(1);
    body->addLayout(column, 1);

    connect(m_dateField, &QPushButton::clicked, this, [this] { vx::detach(pickDate()); });
    connect(m_submit, &QPushButton::clicked, this, [this] { vx::detach(submitOrder()); });
}

QCoro::Task<> NewUniformOrderScreen::pickDate()
{
    QPointer<NewUniformOrderScreen> self(this);
    const std::optional<QDate> picked = co_await vx::uniforms::pickReceiveDate(this, m_date);
    // An empty result leaves the date chosen earlier in place; a page closed in the meantime has
    // no m_date left to set.
    if (!self || !picked)
        co_return;
    m_date = picked;
    vx::uniforms::showReceiveDate(m_dateField, m_date);
}

QCoro::Task<> NewUniformOrderScreen::submitOrder()
{
    // Turns away a second press while the first order is on its way, which would otherwise be
    // posted as another order under another uid.
    if (m_saving)
        co_return;
    // Index -1 means that no kind is chosen. m_date has to hold a value from here on, as it is
    // dereferenced below.
    if (m_kind->currentIndex() < 0 || !m_date) {
        vx::uniforms::uniformNotice(this, QStringLiteral("Vui lòng điền đầy đủ thông tin"));
        co_return;
    }
    QPointer<NewUniformOrderScreen> self(this);
    // Looked up before the first wait, while the page is certain to exist; the pointer turns null
    // if the navigator goes first.
    QPointer<vx::Navigator> nav(vx::Navigator::of(this));
    m_saving = true;
    vx::uniforms::setButtonBusy(m_submit, true, QStringLiteral("Tạo đơn"));

    const QDate today = vx::Clock::current().now().date();
    DongPhucModel order;
    order.uid = vx::newUuid();
    order.nguoiDung = m_username.toLower();
    order.boPhan = m_boPhan;
    order.phanLoai = m_kind->currentText();
    order.thoiGianNhan = vx::data::DateTime::localMidnight(*m_date);
    order.trangThai = vx::uniforms::StatusDraft;
    // The month is stored as its first day and comes from today's date, not from the receive date:
    // an order made on 2024-05-17 for 2024-06-03 belongs to 2024-05-01.
    order.thang = vx::data::DateTime::localMidnight(QDate(today.year(), today.month(), 1));
    order.xuLy = vx::uniforms::NotProcessed;
    // The request text and the local row come from the same object, so both carry the same uid and
    // values.
    const QString text = QString::fromUtf8(order.toMap().toJsonBytes());
    qCInfo(lcUniformNew).noquote() << "New uniform order: " + text;

    std::optional<QString> failure;
    // Separates the two kinds of failure in the catch block: false means the backend hasn't
    // confirmed the order and the user may try again, true means that only the local insert went
    // wrong.
    bool accepted = false;
    try {
        // The order and its local row, also when the page closes meanwhile.
        const vx::RunningWrite running;
        const int status
            = co_await vx::uniforms::postAuthenticatedText(running, "/dongphucmoi", text);
        if (status != 200)
            throw vx::HttpError(status, {}, vx::uniforms::refusedText(status));
        accepted = true;
        {
            // The lock covers just the insert and is released at the end of this block, so the
            // table isn't blocked while the request is running.
            const vx::data::TableLock lock
                = co_await vx::data::lockTable(QStringLiteral("dongphuc"));
            co_await vx::data::DBHelper::instance().insertDongPhuc(order);
        }
    } catch (...) {
        const QString error = vx::describeError(std::current_exception());
        if (accepted) {
            // The backend holds the order: closing keeps a second press from
            // sending another one; the row comes with the next download.
            qCWarning(lcUniformNew).noquote() << "Order sent, local insert failed:" << error;
        } else {
            failure = error;
            qCWarning(lcUniformNew).noquote() << "Error creating uniform order:" << error;
        }
    }
    if (!self)
        co_return;
    m_saving = false;
    vx::uniforms::setButtonBusy(m_submit, false, QStringLiteral("Tạo đơn"));
    // failure is set only for an order that wasn't accepted. The page then stays open with its
    // inputs, and the next press builds a new order with a new uid.
    if (failure) {
        vx::uniforms::uniformNotice(
            this, QStringLiteral("Không thể tạo đơn: ") + *failure, vx::uniforms::NoticeRed);
        co_return;
    }
    if (!nav)
        co_return;
    // The success message goes through the navigator and not the page, because the page has just
    // been closed.
    nav->close(nav->routeOf(this), true);
    nav->showSnackBar(QStringLiteral("Tạo đơn thành công"), vx::uniforms::NoticeGreen);
}
