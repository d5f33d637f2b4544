/*
 * Lists the supply orders by month and creates new drafts for a chosen department. The constructor
 * starts two loads, departments and orders, which share m_loading and finish in redraw(), where
 * the spinner, the empty text or the list is picked. A new draft starts in createNewOrder(), which
 * fetches the department's norm and opens the form; saveDraft() then posts the order, stores the
 * local row and reloads the list. m_chosen carries the department between the combo box, the loads
 * and the draft. The widget may close during a wait, so the coroutines test a QPointer before
 * using it again.
 */
#include "projects/orders/projectorder.h"

#include <QBoxLayout>
#include <cmath>
#include <QComboBox>
#include <QDialog>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QPushButton>
#include <QStackedWidget>

#include "core/clock.h"
#include "core/detach.h"
#include "core/errors.h"
#include "core/running_writes.h"
#include "core/uuid.h"
#include "data/db_helper.h"
#include "data/record_rules.h"
#include "data/table_lock.h"
#include "projects/orders/order_store.h"
#include "projects/orders/order_ui.h"
#include "projects/orders/projectorderdetail.h"
#include "session/user_credentials.h"
#include "ui/busy_ring.h"
#include "ui/page_header.h"
#include "ui/plain_label.h"

Q_LOGGING_CATEGORY(lcProjectOrder, "vx.orders.list")

ProjectOrder::ProjectOrder(QString boPhan, QWidget *parent)
    : QWidget(parent)
    , m_boPhan(std::move(boPhan))
{
    setObjectName(QStringLiteral("ProjectOrder"));
    QBoxLayout *body = nullptr;
    // Hands back through `body` the layout for the page's content, which is null until then.
    vx::ui::addPageHeader(this, QStringLiteral("Đặt vật tư ") + m_boPhan, &body);

    auto *top = new QHBoxLayout;
    top->setContentsMargins(16, 12, 16, 4);
    m_departmentBox = new QComboBox(this);
    m_departmentBox->setObjectName(QStringLiteral("departmentBox"));
    m_departmentBox->setMinimumWidth(240);
    top->addWidget(m_departmentBox, 1);
    auto *create = new QPushButton(QStringLiteral("+  Tạo đơn mới"), this);
    create->setObjectName(QStringLiteral("createOrderButton"));
    create->setStyleSheet(QStringLiteral(
        "QPushButton{background:#43A047;color:white;border:none;border-radius:6px;padding:8px 14px;font-weight:bold;}"));
    top->addWidget(create);
    body->addLayout(top);

    m_stack = new QStackedWidget(this);
    auto *busy = new QWidget(m_stack);
    (new QVBoxLayout(busy))->addWidget(new vx::ui::BusyRing(32, busy), 0, Qt::AlignCenter);
    m_empty = vx::ui::plainLabel(QStringLiteral("Không có đơn hàng"), m_stack);
    m_empty->setObjectName(QStringLiteral("emptyText"));
    m_empty->setAlignment(Qt::AlignCenter);
    m_list = new vx::orders::OrderListView(m_stack);
    // The order matters: redraw() selects the spinner as page 0 and the empty text as page 1 by
    // number.
    m_stack->addWidget(busy);
    m_stack->addWidget(m_empty);
    m_stack->addWidget(m_list);
    body->addWidget(m_stack, 1);

    // activated fires only for a choice made by the user. currentIndexChanged would also fire
    // while redraw() clears and refills the box, and would overwrite m_chosen.
    connect(m_departmentBox, &QComboBox::activated, this,
            [this](int i) { m_chosen = m_departmentBox->itemText(i); });
    connect(create, &QPushButton::clicked, this, [this] { vx::detach(createNewOrder()); });
    connect(m_list, &vx::orders::OrderListView::orderOpened, this, [this](const QString &id) {
        if (auto *nav = vx::Navigator::of(this))
            nav->push(new ProjectOrderDetail(id));
    });

    if (UserCredentials *c = UserCredentials::current())
        m_username = c->username();
    // The page's own department is the first choice and has to be set before the calls below,
    // which read it.
    m_chosen = m_boPhan;
    redraw();
    vx::detach(loadDepartments());
    vx::detach(loadOrders());
}

void ProjectOrder::redraw()
{
    m_departmentBox->clear();
    m_departmentBox->addItems(m_departments);
    // indexOf() gives -1 for a department not in the list, and the box then shows no selection
    // while m_chosen keeps its value. This happens on the first draw, when m_departments is still
    // empty.
    m_departmentBox->setCurrentIndex(int(m_departments.indexOf(m_chosen)));
    if (m_loading) {
        m_stack->setCurrentIndex(0);
        return;
    }
    if (m_orders.isEmpty()) {
        m_stack->setCurrentIndex(1);
        return;
    }
    // The list is refilled from m_orders on each redraw, so a change to m_orders becomes visible
    // only through this method.
    m_list->setGroups(vx::orders::groupByMonth(m_orders, false));
    m_stack->setCurrentWidget(m_list);
}

QCoro::Task<> ProjectOrder::loadDepartments()
{
    QPointer<ProjectOrder> self(this);
    m_loading = true;
    redraw();
    try {
        const QStringList found = co_await vx::orders::dinhMucDepartments();
        if (!self)
            co_return;
        m_departments = found;
        // A choice the norms do not know gives way to the first department: with "A" and "B"
        // found, "C" becomes "A". When none are found the choice stays, so a draft can still be
        // made for it.
        if (!m_departments.contains(m_chosen) && !m_departments.isEmpty())
            m_chosen = m_departments.first();
    } catch (...) {
        qCWarning(lcProjectOrder) << "norm departments:" << vx::describeError(std::current_exception());
        if (!self)
            co_return;
        vx::orders::notify(this, QStringLiteral("Không thể tải danh sách bộ phận"), vx::orders::NoticeRed);
    }
    m_loading = false;
    redraw();
}

// Loads the orders without passing a department: the choice in the box matters for new drafts, not
// for what is listed.
QCoro::Task<> ProjectOrder::loadOrders()
{
    QPointer<ProjectOrder> self(this);
    m_loading = true;
    redraw();
    try {
        const auto rows = co_await vx::data::DBHelper::instance().getAllOrders();
        if (!self)
            co_return;
        // Assigned only after a successful read, so a failed reload leaves the earlier cards in
        // place.
        m_orders = rows;
    } catch (...) {
        qCWarning(lcProjectOrder) << "orders:" << vx::describeError(std::current_exception());
        if (!self)
            co_return;
        vx::orders::notify(this, QStringLiteral("Không thể tải danh sách đặt hàng"), vx::orders::NoticeRed);
    }
    m_loading = false;
    redraw();
    // Emitted after a failed read as well: it says that loading has ended, not that new rows came
    // in.
    Q_EMIT ordersLoaded();
}

QCoro::Task<> ProjectOrder::createNewOrder()
{
    QPointer<ProjectOrder> self(this);
    const QString department = m_chosen;
    // A failed fetch gives an empty map, so the form opens all the same and the draft goes out
    // without norm and approver.
    const QVariantMap norm = co_await vx::orders::fetchDinhMuc(department);
    if (!self)
        co_return;
    // Taken once and handed on to saveDraft(). The month in the form and the date of the order
    // therefore agree even if the form stays open past the end of a month.
    const QDateTime now = vx::Clock::current().now();
    auto *nav = vx::Navigator::of(this);
    if (!nav)
        co_return;

    auto *dialog = new QDialog(window());
    dialog->setObjectName(QStringLiteral("createOrderDialog"));
    dialog->setWindowTitle(QStringLiteral("Tạo đơn"));
    auto *outer = new QVBoxLayout(dialog);
    auto *heading = vx::ui::plainLabel(QStringLiteral("Tạo đơn"), dialog);
    QFont hf = heading->font();
    hf.setPixelSize(20);
    hf.setBold(true);
    heading->setFont(hf);
    outer->addWidget(heading);
    auto *form = new QFormLayout;
    // Display only: on 5 March 2024 it reads "Tháng 3/2024". The text is never read back, as
    // saveDraft() composes the full name itself.
    auto *name = new QLineEdit(QStringLiteral("Tháng %1/%2").arg(now.date().month()).arg(now.date().year()), dialog);
    name->setObjectName(QStringLiteral("nameField"));
    name->setReadOnly(true);
    form->addRow(QStringLiteral("Tên đơn"), name);
    auto *kind = new QComboBox(dialog);
    kind->setObjectName(QStringLiteral("kindBox"));
    kind->addItems(vx::orders::orderKinds());
    form->addRow(QStringLiteral("Phân loại"), kind);
    auto *issue = new QLineEdit(QStringLiteral("Không có"), dialog);
    issue->setObjectName(QStringLiteral("issueField"));
    form->addRow(QStringLiteral("Vấn đề"), issue);
    auto *note = new QLineEdit(dialog);
    note->setObjectName(QStringLiteral("noteField"));
    form->addRow(QStringLiteral("Ghi chú"), note);
    outer->addLayout(form);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto *cancel = new QPushButton(QStringLiteral("Hủy"), dialog);
    cancel->setObjectName(QStringLiteral("cancelButton"));
    auto *save = new QPushButton(QStringLiteral("Lưu"), dialog);
    save->setObjectName(QStringLiteral("saveButton"));
    buttons->addWidget(cancel);
    buttons->addWidget(save);
    outer->addLayout(buttons);
    dialog->resize(420, dialog->sizeHint().height());

    // The form can be closed while the post is under way; the guard then turns null and
    // saveDraft() skips closing it.
    QPointer<QDialog> guard(dialog);
    connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    // The fields are read at the click, while the form that owns them surely exists, and go on as
    // plain strings. Reading them after a wait could reach deleted widgets.
    connect(save, &QPushButton::clicked, this, [this, guard, norm, now, kind, issue, note] {
        vx::detach(saveDraft(guard, norm, now, kind->currentText(), issue->text(), note->text()));
    });
    nav->showDialog(dialog);
}

// All arguments are taken by value because the coroutine outlives the click that started it.
QCoro::Task<> ProjectOrder::saveDraft(QPointer<QDialog> dialog, QVariantMap norm, QDateTime now, QString kind,
                                      QString issue, QString note)
{
    if (m_saving)
        co_return; // one draft per press, not one per click while the first is on its way
    QPointer<ProjectOrder> self(this);
    m_saving = true;
    const QString department = m_chosen;
    OrderModel order;
    // The id is made here and not by the backend, so the posted order and the local row share it.
    order.orderID = vx::newUuid();
    order.ngay = vx::data::DateTime{now, 0};
    // For March 2024 and department "A" this gives "Tháng 3/2024 Định kỳ A".
    order.tenDon = QStringLiteral("Tháng %1/%2 Định kỳ %3").arg(now.date().month()).arg(now.date().year()).arg(department);
    order.boPhan = department;
    order.nguoiDung = m_username;
    order.trangThai = vx::orders::StatusDraft;
    order.tongTien = 0;
    order.phanLoai = kind;
    order.vanDe = issue;
    // An empty note stays unset in the record, which the body below relies on.
    if (!note.isEmpty())
        order.ghiChu = note;
    order.ngayCapNhat = order.ngay;

    nlohmann::ordered_json body;
    body["OrderID"] = order.orderID.toStdString();
    body["TenDon"] = order.tenDon->toStdString();
    body["BoPhan"] = department.toStdString();
    body["NguoiDung"] = m_username.toStdString();
    body["TrangThai"] = order.trangThai->toStdString();
    body["Ngay"] = order.ngay->toIso().toStdString();
    body["TongTien"] = 0;
    body["DinhMuc"] = vx::data::toOrderedJson(norm.value(QStringLiteral("DinhMuc")));
    body["NguoiDuyet"] = vx::data::toOrderedJson(norm.value(QStringLiteral("NguoiDuyet")));
    body["PhanLoai"] = kind.toStdString();
    body["VanDe"] = issue.toStdString();
    // A default-made JSON value is null, so a draft without a note still sends the key, with null
    // instead of an empty string.
    body["GhiChu"] = order.ghiChu ? nlohmann::ordered_json(note.toStdString()) : nlohmann::ordered_json();
    body["NgayCapNhat"] = order.ngay->toIso().toStdString();

    // The draft and its local row, also when the list closes meanwhile.
    const vx::RunningWrite running;
    // Stays 0 when the post throws, so an unanswered request takes the same path below as a
    // refused one.
    int status = 0;
    try {
        status = co_await vx::orders::postOrderJson(running, "/ordervtmoi", body);
    } catch (...) {
        qCWarning(lcProjectOrder) << "new order:" << vx::describeError(std::current_exception());
    }
    // Cleared before the form closes, yet no second click can get in between: on success there is
    // no wait from here to accept(). After a failure the form is still open and "Lưu" works again.
    if (self)
        m_saving = false;
    if (status != 200) {
        if (self)
            vx::orders::notify(this, QStringLiteral("Lỗi khi tạo đơn hàng"), vx::orders::NoticeRed);
        co_return;
    }
    // The backend holds the draft now: the dialog closes whatever the local
    // write does, so a second "Lưu" cannot make a second draft; the local
    // row is written even when the list has closed meanwhile.
    if (dialog)
        dialog->accept();
    try {
        QVariantMap row = order.toMap().toVariantMap();
        row.insert(QStringLiteral("DinhMuc"), norm.value(QStringLiteral("DinhMuc")));
        row.insert(QStringLiteral("NguoiDuyet"), norm.value(QStringLiteral("NguoiDuyet")));
        // The norm answer's values are read like a stored row: a norm that is
        // not a whole number or an approver that is not text fails here.
        const QVariant approver = norm.value(QStringLiteral("NguoiDuyet"));
        // A missing or null approver is accepted and left unset; only a value of another type is
        // refused.
        if (approver.isValid() && !approver.isNull() && approver.typeId() != QMetaType::QString)
            throw vx::FormatError(QStringLiteral("NguoiDuyet không phải văn bản"));
        const QVariant dinhMuc = norm.value(QStringLiteral("DinhMuc"));
        if (dinhMuc.isValid() && !dinhMuc.isNull()) {
            std::optional<double> parsed;
            // The norm may come as text or as a number. Both end as a double, or as no value when
            // it cannot be read, and the checks below cover the two alike.
            if (dinhMuc.typeId() == QMetaType::QString)
                parsed = vx::data::value::parseDecimal(dinhMuc.toString());
            else if (bool ok = false; (parsed = dinhMuc.toDouble(&ok)), !ok)
                parsed.reset();
            // Checked before the cast: a value beyond a whole number's range has no cast.
            const double d = parsed.value_or(0.5);
            // The bound lies just under the largest qint64, about 9.22e18, so the cast that
            // follows is defined. 12.0 passes and becomes 12; 12.5 fails because its truncation is
            // 12. Infinity and NaN are caught by isfinite().
            if (!parsed || !std::isfinite(d) || std::abs(d) >= 9.2e18 || d != std::trunc(d))
                throw vx::FormatError(QStringLiteral("DinhMuc không phải số nguyên"));
            order.dinhMuc = qint64(d);
        }
        if (approver.isValid() && !approver.isNull())
            order.nguoiDuyet = approver.toString();
        {
            // Held for the insert alone: the block ends the lock before the list is read again.
            const vx::data::TableLock lock
                = co_await vx::data::lockTable(QStringLiteral("orders"));
            co_await vx::data::DBHelper::instance().insertOrder(order);
        }
    } catch (...) {
        qCWarning(lcProjectOrder) << "new order, local write:" << vx::describeError(std::current_exception());
        // Only the local row is lacking at this point. The form has already closed, so the user is
        // told by a notice over the list.
        if (self)
            vx::orders::notify(this, QStringLiteral("Lỗi khi tạo đơn hàng"), vx::orders::NoticeRed);
    }
    if (!self)
        co_return;
    // Also reached when the local write failed, since the backend has accepted the draft by then.
    Q_EMIT draftSaved();
    // Reads the table again rather than adding the order to m_orders, so the cards show what was
    // really stored.
    co_await loadOrders();
}
