/*
 * Shows one uniform order with its lines over the parent's whole window, and runs the edit, send,
 * add and delete actions of a draft. m_order and m_details hold the dialog's own copies, and
 * rebuild() draws from them, so a change is stored there first and drawn afterwards. The actions
 * that wait are coroutines started from button clicks; after a wait they test a QPointer before
 * touching the dialog again, since it may have been closed and deleted. m_sending and m_deleting
 * admit one send and one delete at a time. A successful send, edit or delete ends by running
 * m_onChange.
 */
#include "projects/orders/orderdetailsdialog.h"

#include <QBoxLayout>
#include <QLabel>
#include <QLoggingCategory>
#include <QPushButton>
#include <QScrollArea>
#include <QStyle>
#include <memory>

#include "core/detach.h"
#include "core/errors.h"
#include "core/navigator.h"
#include "core/running_writes.h"
#include "projects/orders/adduniformitemdialog.h"
#include "projects/orders/editorderdialog.h"
#include "projects/orders/uniform_lines_view.h"
#include "projects/orders/uniform_store.h"
#include "projects/orders/uniform_widgets.h"
#include "ui/barrier_dialog.h"
#include "ui/bottom_sheet.h"
#include "ui/page_header.h"

Q_LOGGING_CATEGORY(lcUniformDetail, "vx.orders.uniforms.detail")

namespace {

QString uniformDetailText(const std::optional<QString> &t)
{
    return t.value_or(QString());
}
// Missing and empty text count as the same, so that a field stored as "" does not produce a label
// with nothing behind it.
bool uniformDetailSet(const std::optional<QString> &t)
{
    return t && !t->isEmpty();
}

// One garment of a line, so that the sheet can treat the four pairs of kind and size in one loop.
// The label is UTF-8 and has to be converted with fromUtf8().
struct UniformGarmentView {
    const char *label;
    std::optional<QString> kind;
    std::optional<QString> size;
};

QList<UniformGarmentView> uniformGarmentsOf(const ChiTietDPModel &l)
{
    // The order is the one of the headings in rebuild(): Áo, Quần, Giày, Khác.
    return { { "Áo", l.loaiAo, l.sizeAo }, { "Quần", l.loaiQuan, l.sizeQuan },
        { "Giày", l.loaiGiay, l.sizeGiay }, { "Khác", l.loaiKhac, l.sizeKhac } };
}

// Taken from the shared uniform constants instead of repeated as numbers, so the headings'
// proportions follow any change made there.
constexpr int UniformEmployeeShare = vx::uniforms::EmployeeShare;
constexpr int UniformGarmentShare = vx::uniforms::GarmentShare;
constexpr int UniformBinWidth = vx::uniforms::BinWidth;

} // namespace

// m_draft is read from m_order, because the parameter has been moved from by then; this relies on
// m_order being declared before m_draft. It is set once, so it decides which buttons exist for the
// dialog's whole life.
OrderDetailsDialog::OrderDetailsDialog(DongPhucModel order, QList<ChiTietDPModel> lines,
    std::function<void()> onChange, QWidget *parent)
    : QDialog(parent)
    , m_order(std::move(order))
    , m_details(std::move(lines))
    , m_onChange(std::move(onChange))
    , m_draft(m_order.trangThai.value_or(QString()) == vx::uniforms::StatusDraft)
{
    setObjectName(QStringLiteral("OrderDetailsDialog"));
    setWindowTitle(QStringLiteral("Chi tiết đơn"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    m_header = new vx::ui::PageHeader(QStringLiteral("Chi tiết đơn"), this);
    m_header->setBackHandler([this] { reject(); });
    // Only a draft gets these buttons. Otherwise m_send stays null, which is why
    // updateOrderStatus() tests it before use.
    if (m_draft) {
        auto *edit = new QPushButton(QStringLiteral("Sửa"), m_header);
        edit->setObjectName(QStringLiteral("editButton"));
        edit->setFlat(true);
        edit->setStyleSheet(
            QStringLiteral("color:white;font-size:15px;border:none;padding:4px 10px;"));
        m_header->addWidget(edit);
        m_send = new QPushButton(QStringLiteral("Gửi"), m_header);
        m_send->setObjectName(QStringLiteral("sendButton"));
        m_send->setFlat(true);
        m_send->setStyleSheet(
            QStringLiteral("color:white;font-size:15px;border:none;padding:4px 10px;"));
        m_header->addWidget(m_send);
        // A slot cannot wait for a coroutine, so the task is detached and runs on by itself; its
        // errors have to be handled inside it.
        connect(edit, &QPushButton::clicked, this, [this] { vx::detach(editOrder()); });
        connect(m_send, &QPushButton::clicked, this, [this] { vx::detach(updateOrderStatus()); });
    }
    outer->addWidget(m_header);
    auto *holder = new QWidget(this);
    m_body = new QVBoxLayout(holder);
    m_body->setContentsMargins(16, 12, 16, 16);
    m_body->setSpacing(8);
    m_lines = new vx::uniforms::UniformLinesView(m_draft, holder);
    m_empty = vx::uniforms::uniformLabel(
        QStringLiteral("Chưa có chi tiết đơn hàng"), holder, 14, false, QColor(0x9E, 0x9E, 0x9E));
    m_empty->setObjectName(QStringLiteral("emptyDetails"));
    m_empty->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_empty->setContentsMargins(0, 24, 0, 0);
    // The list and the empty text both take the stretch, and rebuild() shows one of them at a
    // time, so the visible one fills the space.
    m_body->addWidget(m_lines, 1);
    m_body->addWidget(m_empty, 1);
    outer->addWidget(holder, 1);
    connect(m_lines, &vx::uniforms::UniformLinesView::lineTapped, this,
        [this](int row) { showLineSheet(m_lines->lines().at(row)); });
    connect(m_lines, &vx::uniforms::UniformLinesView::binTapped, this, [this](int row) {
        // The row number is turned into a copy of the line at once. After a later rebuild() the
        // same number could stand for another line.
        const ChiTietDPModel line = m_lines->lines().at(row);
        deleteOrderItem(line);
    });
    // Comes last because rebuild() uses m_body, m_lines and m_empty.
    rebuild();
}

// The geometry is taken anew at each show, so it fits the window's size at that moment. Without a
// parent the dialog keeps the geometry it has.
void OrderDetailsDialog::showEvent(QShowEvent *event)
{
    // Over the whole window of the page that opened it.
    if (QWidget *p = parentWidget())
        setGeometry(p->window()->geometry());
    QDialog::showEvent(event);
}

// Replaces only the part above the list: order panel, count and headings. m_lines and m_empty live
// on with their connections and just get new contents and visibility. Call it after each change to
// m_order or m_details.
void OrderDetailsDialog::rebuild()
{
    // Null on the first call, from the constructor.
    if (m_content) {
        // Out of the dialog at once, deleted once its events are done.
        m_body->removeWidget(m_content);
        m_content->hide();
        m_content->setParent(nullptr);
        m_content->deleteLater();
    }
    // The header, the count and the headings; the lines are the view's rows.
    auto *content = new QWidget;
    m_content = content;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    column->addWidget(buildHeaderPanel(content));

    auto *bar = new QHBoxLayout;
    auto *count = vx::uniforms::uniformLabel(
        QStringLiteral("Danh sách chi tiết (%1)").arg(m_details.size()), content, 16, true);
    count->setObjectName(QStringLiteral("detailCount"));
    bar->addWidget(count, 1);
    if (m_draft) {
        auto *add = new QPushButton(
            style()->standardIcon(QStyle::SP_FileDialogNewFolder), QStringLiteral("Thêm"), content);
        add->setObjectName(QStringLiteral("addButton"));
        add->setStyleSheet(QStringLiteral("QPushButton{background:#43A047;color:white;border:none;"
                                          "border-radius:4px;padding:6px 14px;}"));
        connect(add, &QPushButton::clicked, this, [this] { showAddItemDialog(); });
        bar->addWidget(add);
    }
    column->addLayout(bar);

    auto *headings = new QHBoxLayout;
    headings->setSpacing(6);
    const QStringList titles { QStringLiteral("Nhân viên"), QStringLiteral("Áo"),
        QStringLiteral("Quần"), QStringLiteral("Giày"), QStringLiteral("Khác") };
    // The employee column has its own share and the four garment columns have equal ones.
    for (int i = 0; i < titles.size(); ++i)
        headings->addWidget(vx::uniforms::uniformLabel(titles[i], content, 14, true),
            i == 0 ? UniformEmployeeShare : UniformGarmentShare);
    // Draft rows end in a bin, so the headings leave the same room at the right; without it they
    // would drift away from their columns.
    if (m_draft)
        headings->addSpacing(UniformBinWidth);
    column->addLayout(headings);
    // Index 0 puts the new part above the list and the empty text, which stay in the layout.
    m_body->insertWidget(0, content);

    m_lines->setLines(m_details);
    // A rebuild can happen while a delete is still running, for instance after an edit. The bins
    // must then stay disabled, so the flag decides and not the rebuild.
    m_lines->setBinsEnabled(!m_deleting);
    m_lines->setVisible(!m_details.isEmpty());
    m_empty->setVisible(m_details.isEmpty());
}

QWidget *OrderDetailsDialog::buildHeaderPanel(QWidget *parent)
{
    const DongPhucModel &o = m_order;
    auto *panel = new QFrame(parent);
    panel->setObjectName(QStringLiteral("headerPanel"));
    // The selector names the panel because QLabel is itself a QFrame: a plain QFrame rule would
    // also give each label inside the grey rounded background.
    panel->setStyleSheet(
        QStringLiteral("QFrame#headerPanel{background:#F5F5F5;border-radius:8px;}"));
    auto *column = new QVBoxLayout(panel);
    const auto add = [&](const char *name, const QString &text, bool bold = false) {
        auto *l = vx::uniforms::uniformLabel(text, panel, 14, bold);
        l->setObjectName(QString::fromUtf8(name));
        column->addWidget(l);
    };
    add("orderer", QStringLiteral("Người đặt: ") + o.nguoiDung);
    add("kind", QStringLiteral("Phân loại: ") + o.phanLoai);
    add("status", QStringLiteral("Trạng thái: ") + uniformDetailText(o.trangThai), true);
    // Receiving time and processing are optional: each gets a label only when there is something
    // to show, while the other fields keep theirs even if empty.
    if (o.thoiGianNhan)
        add("receive",
            QStringLiteral("Thời gian nhận: ")
                + o.thoiGianNhan->at.date().toString(QStringLiteral("dd/MM/yyyy")));
    add("department", QStringLiteral("Bộ phận: ") + o.boPhan);
    if (uniformDetailSet(o.xuLy))
        add("processing", QStringLiteral("Xử lý: ") + *o.xuLy);
    return panel;
}

void OrderDetailsDialog::showLineSheet(const ChiTietDPModel &line)
{
    vx::Navigator *nav = vx::Navigator::of(this);
    if (!nav)
        return;
    auto *sheet = new vx::ui::BottomSheet;
    sheet->setObjectName(QStringLiteral("lineSheet"));
    sheet->setHeightFraction(0.6);
    auto *scroll = new QScrollArea(sheet);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(20, 8, 20, 20);
    column->addWidget(
        vx::uniforms::uniformLabel(QStringLiteral("Chi tiết đồng phục"), content, 18, true));
    column->addWidget(vx::uniforms::uniformLabel(
        QStringLiteral("Mã CN: ") + uniformDetailText(line.maCN), content));
    column->addWidget(
        vx::uniforms::uniformLabel(QStringLiteral("Tên: ") + uniformDetailText(line.ten), content));
    column->addWidget(vx::uniforms::uniformLabel(
        QStringLiteral("Giới tính: ") + uniformDetailText(line.gioiTinh), content));
    for (const UniformGarmentView &g : uniformGarmentsOf(line)) {
        // The kind decides whether a garment appears. Kind "Polo" with size "L" gives "Áo:" and
        // "Polo - Size L"; a size without a kind is left out, and a kind without a size ends after
        // "Size".
        if (!uniformDetailSet(g.kind))
            continue;
        column->addWidget(vx::uniforms::uniformLabel(
            QString::fromUtf8(g.label) + QStringLiteral(":"), content, 14, true));
        column->addWidget(vx::uniforms::uniformLabel(
            *g.kind + QStringLiteral(" - Size ") + uniformDetailText(g.size), content));
    }
    if (uniformDetailSet(line.ghiChu)) {
        column->addWidget(
            vx::uniforms::uniformLabel(QStringLiteral("Ghi chú:"), content, 14, true));
        column->addWidget(vx::uniforms::uniformLabel(*line.ghiChu, content));
    }
    if (line.thoiGianGanNhat) {
        column->addWidget(vx::uniforms::uniformLabel(
            QStringLiteral("Thời gian cấp gần nhất:"), content, 14, true));
        column->addWidget(vx::uniforms::uniformLabel(
            line.thoiGianGanNhat->at.date().toString(QStringLiteral("dd/MM/yyyy")), content));
    }
    // Takes up the spare height, so that a short sheet keeps its labels together at the top.
    column->addStretch(1);
    scroll->setWidget(content);
    sheet->body()->addWidget(scroll);
    nav->showDialog(sheet);
}

void OrderDetailsDialog::deleteOrderItem(const ChiTietDPModel &line)
{
    vx::Navigator *nav = vx::Navigator::of(this);
    // No question is asked while a delete runs, as its answer could not be carried out.
    if (!nav || m_deleting)
        return;
    auto *confirm = new vx::ui::BarrierDialog;
    confirm->setObjectName(QStringLiteral("deleteConfirm"));
    confirm->setWindowTitle(QStringLiteral("Xác nhận"));
    // As wide as the shared question dialog: a wrapped label alone asks for
    // half its line and would break the question over two.
    confirm->setMinimumWidth(360);
    auto *column = new QVBoxLayout(confirm);
    column->addWidget(vx::uniforms::uniformLabel(QStringLiteral("Xác nhận"), confirm, 18, true));
    column->addWidget(
        vx::uniforms::uniformLabel(QStringLiteral("Bạn có chắc muốn xóa chi tiết này?"), confirm));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto *cancel = new QPushButton(QStringLiteral("Hủy"), confirm);
    cancel->setObjectName(QStringLiteral("cancelDelete"));
    auto *remove = new QPushButton(QStringLiteral("Xóa"), confirm);
    remove->setObjectName(QStringLiteral("confirmDelete"));
    remove->setStyleSheet(QStringLiteral("QPushButton{color:#E53935;font-weight:bold;}"));
    buttons->addWidget(cancel);
    buttons->addWidget(remove);
    column->addLayout(buttons);
    connect(cancel, &QPushButton::clicked, confirm, &QDialog::reject);
    // The line is captured by copy, since the reference passed in may be gone by the time of the
    // click. With `this` as context the connection ends with the details dialog, so the lambda
    // cannot run on a deleted one.
    connect(remove, &QPushButton::clicked, this, [this, confirm, line] {
        confirm->accept();
        vx::detach(removeLine(line));
    });
    nav->showDialog(confirm);
}

// The line is taken by value: a coroutine goes on after its caller has returned, and a reference
// could dangle across the wait.
QCoro::Task<> OrderDetailsDialog::removeLine(ChiTietDPModel line)
{
    // Tested again although deleteOrderItem() did so, because another delete may have begun while
    // the question was open.
    if (m_deleting)
        co_return;
    QPointer<OrderDetailsDialog> self(this);
    // One delete at a time: the bins stay disabled until it has ended.
    m_deleting = true;
    m_lines->setBinsEnabled(false);
    // The error is kept as text and shown only after the check that the dialog still exists; the
    // log entry needs no dialog and is written at once.
    std::optional<QString> failure;
    {
        // Backend and local table agree before the program may end.
        const vx::RunningWrite running;
        try {
            co_await vx::uniforms::deleteLine(running, line.uid);
        } catch (...) {
            failure = vx::describeError(std::current_exception());
            qCWarning(lcUniformDetail).noquote() << "Error deleting uniform line:" << *failure;
        }
    }
    if (!self)
        co_return;
    // Cleared before refreshDetails(), whose rebuild() reads the flag to enable the bins again.
    m_deleting = false;
    if (failure) {
        // No rebuild follows on this path, so the bins are enabled by hand.
        m_lines->setBinsEnabled(true);
        vx::uniforms::uniformNotice(this, QStringLiteral("Lỗi khi xóa chi tiết: ") + *failure);
        co_return;
    }
    co_await refreshDetails();
    // The reload was another wait, so the dialog may have closed during it; the earlier check no
    // longer counts.
    if (!self)
        co_return;
    if (m_onChange)
        m_onChange();
}

QCoro::Task<> OrderDetailsDialog::updateOrderStatus()
{
    if (m_sending)
        co_return;
    QPointer<OrderDetailsDialog> self(this);
    m_sending = true;
    if (m_send)
        m_send->setEnabled(false);
    // The new status goes into a copy. If the send fails, m_order is still the draft on screen and
    // can be sent again.
    DongPhucModel sent = m_order;
    sent.trangThai = vx::uniforms::StatusSent;
    std::optional<QString> failure;
    try {
        // The send and its local row, also when the details close meanwhile.
        const vx::RunningWrite running;
        // The backend comes first: if the post throws, the local row is not touched and keeps its
        // draft status.
        co_await vx::uniforms::postPlainJson(running, "/dongphuccapnhat", sent.toMap().toJson());
        co_await vx::uniforms::updateOrderRow(sent);
    } catch (...) {
        failure = vx::describeError(std::current_exception());
        qCWarning(lcUniformDetail).noquote() << "Error sending uniform order:" << *failure;
    }
    if (!self)
        co_return;
    m_sending = false;
    if (m_send)
        m_send->setEnabled(true);
    if (failure) {
        vx::uniforms::uniformNotice(
            this, QStringLiteral("Lỗi khi cập nhật trạng thái: ") + *failure);
        co_return;
    }
    // Copied before accept(), because closing may lead to the dialog's deletion and with it
    // m_onChange. Nothing after accept() touches a member.
    const std::function<void()> onChange = m_onChange;
    accept();
    if (onChange)
        onChange();
}

QCoro::Task<> OrderDetailsDialog::editOrder()
{
    QPointer<OrderDetailsDialog> self(this);
    vx::Navigator *nav = vx::Navigator::of(this);
    if (!nav)
        co_return;
    // Shared between this coroutine and the edit dialog's callback, so neither depends on the
    // other's lifetime. It stays empty when the dialog closes without saving.
    auto saved = std::make_shared<std::optional<DongPhucModel>>();
    auto *dialog = new EditOrderDialog(m_order);
    dialog->setOnSaved([saved](const DongPhucModel &o) { *saved = o; });
    const vx::RouteHandle route = nav->showDialog(dialog);
    // Resumes when the edit dialog has closed. Only then does an empty `saved` mean that nothing
    // was saved.
    co_await nav->result(route);
    if (!self || !*saved)
        co_return;
    // The header and a later send carry what the edit saved.
    m_order = **saved;
    rebuild();
    if (m_onChange)
        m_onChange();
}

void OrderDetailsDialog::showAddItemDialog()
{
    vx::Navigator *nav = vx::Navigator::of(this);
    if (!nav)
        return;
    QPointer<OrderDetailsDialog> self(this);
    // The callback has to close the dialog, but is built before the dialog exists. It therefore
    // captures this holder, which is filled right after construction; the QPointer in it turns
    // null if the dialog is deleted first.
    auto holder = std::make_shared<QPointer<QDialog>>();
    auto *dialog = new AddUniformItemDialog(m_order.uid, m_order.boPhan, [self, holder] {
        if (*holder)
            (*holder)->accept();
        // The new line is not passed back; the lines are read again from the store instead, after
        // the add dialog has been closed.
        if (self)
            vx::detach(self->refreshDetails());
    });
    *holder = dialog;
    nav->showDialog(dialog);
}

// Reads the lines anew and redraws. A failure is only logged and the lines shown so far stay, so
// callers cannot tell from the result whether the reload worked.
QCoro::Task<> OrderDetailsDialog::refreshDetails()
{
    QPointer<OrderDetailsDialog> self(this);
    try {
        // Read into a local first: m_details changes only once the read has succeeded and the
        // dialog is known to exist.
        const auto lines = co_await vx::uniforms::linesOfOrder(m_order.uid);
        if (!self)
            co_return;
        m_details = lines;
        rebuild();
    } catch (...) {
        qCWarning(lcUniformDetail).noquote()
            << "Error refreshing uniform lines:" << vx::describeError(std::current_exception());
    }
}
