/*
 * Lets the user change the kind and the receive date of an existing uniform order, which the
 * dialog holds as its own copy. The constructor fills the two inputs from that copy, pickDate
 * replaces the chosen date, and updateOrder sends the changed order to the backend and then writes
 * the local row. Once both have succeeded, the callback gets the changed record and the dialog
 * closes. Both coroutines can outlast the dialog, so they test a QPointer to it after waiting and
 * before touching members.
 */
#include "projects/orders/editorderdialog.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QLabel>
#include <QLoggingCategory>
#include <QPointer>
#include <QPushButton>

#include "core/detach.h"
#include "core/errors.h"
#include "core/running_writes.h"
#include "projects/orders/uniform_store.h"
#include "projects/orders/uniform_widgets.h"

Q_LOGGING_CATEGORY(lcUniformEdit, "vx.orders.uniforms.edit")

EditOrderDialog::EditOrderDialog(DongPhucModel order, QWidget *parent)
    : vx::ui::BarrierDialog(parent)
    , m_order(std::move(order))
{
    setObjectName(QStringLiteral("EditOrderDialog"));
    setWindowTitle(QStringLiteral("Sửa đơn hàng"));
    // An order without a receive date leaves m_date empty, and updateOrder then refuses to save
    // until a date has been picked.
    if (m_order.thoiGianNhan)
        m_date = m_order.thoiGianNhan->at.date();
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(20, 16, 20, 16);
    column->setSpacing(10);
    column->addWidget(vx::uniforms::uniformLabel(QStringLiteral("Sửa đơn hàng"), this, 18, true));

    auto *card = new QFrame(this);
    card->setObjectName(QStringLiteral("basicInfo"));
    card->setStyleSheet(QStringLiteral("QFrame#basicInfo{background:white;border:1px solid #E0E0E0;"
                                       "border-radius:8px;}"));
    auto *cardColumn = new QVBoxLayout(card);
    cardColumn->addWidget(
        vx::uniforms::uniformLabel(QStringLiteral("Thông tin cơ bản"), card, 16, true));
    cardColumn->addWidget(
        vx::uniforms::uniformLabel(QStringLiteral("Người đặt: ") + m_order.nguoiDung, card));
    cardColumn->addWidget(
        vx::uniforms::uniformLabel(QStringLiteral("Bộ phận: ") + m_order.boPhan, card));
    cardColumn->addWidget(vx::uniforms::uniformLabel(
        QStringLiteral("Trạng thái: ") + m_order.trangThai.value_or(QString()), card));
    cardColumn->addWidget(vx::uniforms::uniformLabel(
        QStringLiteral("Xử lý: ") + m_order.xuLy.value_or(QString()), card));
    column->addWidget(card);

    column->addWidget(vx::uniforms::uniformLabel(QStringLiteral("Phân loại"), this, 13));
    // A stored kind that is neither choice shows blank and must be chosen.
    m_kind = vx::uniforms::kindDropdown(this, m_order.phanLoai);
    column->addWidget(m_kind);
    column->addWidget(vx::uniforms::uniformLabel(QStringLiteral("Thời gian nhận"), this, 13));
    m_dateField = vx::uniforms::receiveDateField(this);
    vx::uniforms::showReceiveDate(m_dateField, m_date);
    column->addWidget(m_dateField);
    m_submit = new QPushButton(QStringLiteral("Cập nhật"), this);
    m_submit->setObjectName(QStringLiteral("submitButton"));
    m_submit->setMinimumHeight(44);
    m_submit->setStyleSheet(QStringLiteral("QPushButton{background:#43A047;color:white;border:none;"
                                           "border-radius:6px;font-size:16px;font-weight:bold;}"
                                           "QPushButton:disabled{background:#81C784;}"));
    column->addWidget(m_submit);
    setMinimumWidth(420);

    connect(m_dateField, &QPushButton::clicked, this, [this] { vx::detach(pickDate()); });
    connect(m_submit, &QPushButton::clicked, this, [this] { vx::detach(updateOrder()); });
}

QCoro::Task<> EditOrderDialog::pickDate()
{
    QPointer<EditOrderDialog> self(this);
    const std::optional<QDate> picked = co_await vx::uniforms::pickReceiveDate(this, m_date);
    // An empty result keeps the earlier date. The dialog may also have gone while the picker was
    // open, and m_date with it.
    if (!self || !picked)
        co_return;
    m_date = picked;
    vx::uniforms::showReceiveDate(m_dateField, m_date);
}

QCoro::Task<> EditOrderDialog::updateOrder()
{
    // No wait lies between this test and setting m_saving, so a second press during a running save
    // ends here and sends nothing.
    if (m_saving)
        co_return;
    if (m_kind->currentIndex() < 0 || !m_date) {
        vx::uniforms::uniformNotice(this, QStringLiteral("Vui lòng điền đầy đủ thông tin"));
        co_return;
    }
    QPointer<EditOrderDialog> self(this);
    m_saving = true;
    vx::uniforms::setButtonBusy(m_submit, true, QStringLiteral("Cập nhật"));
    // The changes go into a copy of the whole order: fields the dialog doesn't offer keep their
    // values, m_order stays as it was if the save fails, and the copy lives in the coroutine, so
    // the local row can still be written after the dialog has gone.
    DongPhucModel edited = m_order;
    edited.phanLoai = m_kind->currentText();
    edited.thoiGianNhan = vx::data::DateTime::localMidnight(*m_date);
    const QString text = QString::fromUtf8(edited.toMap().toJsonBytes());
    std::optional<QString> failure;
    try {
        const vx::RunningWrite running;
        const int status
            = co_await vx::uniforms::postAuthenticatedText(running, "/dongphuccapnhat", text);
        // Throwing sends a refused request down the same path as a network error and skips
        // updateOrderRow, so the local row changes only after a 200.
        if (status != 200)
            throw vx::HttpError(status, {}, vx::uniforms::refusedText(status));
        co_await vx::uniforms::updateOrderRow(edited);
    } catch (...) {
        failure = vx::describeError(std::current_exception());
        qCWarning(lcUniformEdit).noquote() << "Error updating uniform order:" << *failure;
    }
    if (!self)
        co_return;
    m_saving = false;
    vx::uniforms::setButtonBusy(m_submit, false, QStringLiteral("Cập nhật"));
    // After a failure the dialog stays open with its inputs as they were, so the same changes can
    // be sent again.
    if (failure) {
        vx::uniforms::uniformNotice(this, QStringLiteral("Lỗi khi cập nhật: ") + *failure);
        co_return;
    }
    // The callback runs before accept(), so its receiver has the changed record by the time the
    // dialog reports its result.
    if (m_onSaved)
        m_onSaved(edited);
    accept();
}
