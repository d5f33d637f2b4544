#pragma once

// The summary picking slip ("PHIẾU TỔNG CẦN XUẤT"): every line of the orders
// waiting to be issued in one table, previewed on screen, printed as an A4
// PDF or shared as a file.

#include <QByteArray>
#include <QCoroTask>
#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

#include "hotel/forms/pt_form.h"
#include "ui/barrier_dialog.h"

class QLabel;
class QTableView;
class QPushButton;

namespace vx::hotel::entry {

// A quantity of the slip: a whole value bare (12), any other with one
// decimal, an exact half away from zero (1.25 → 1.3).
QString slipQuantityText(double value);
// The delivered quantity: empty when absent or 0.
QString slipDeliveredText(const std::optional<double> &value);

// The slip as PDF bytes, dated `now`; `pages` receives the page count.
QByteArray renderPickingSlip(const QList<PTFormItem> &items, const QString &user, const QDateTime &now, int *pages = nullptr);
// "phieu_tong_can_xuat_yyyyMMdd_HHmmss.pdf"
QString pickingSlipFileName(const QDateTime &now);

// Opens PTFormDialog over the navigator of `context` (else the root one) and
// completes when it has closed; the slip's generator reaches it through the
// opener it installs at load time.
class PTFormDialogShower final : public PTFormDialogOpener {
public:
    QCoro::Task<> open(QWidget *context, QList<PTFormItem> items, QString userName) override;
};

class PTFormDialog final : public ui::BarrierDialog {
    Q_OBJECT
public:
    PTFormDialog(QList<PTFormItem> items, QString user, QWidget *parent = nullptr);

    QTableView *table() const { return m_table; }
    QLabel *createdLabel() const { return m_created; }
    QLabel *countLabel() const { return m_count; }
    QPushButton *closeButton() const { return m_close; }
    QPushButton *shareButton() const { return m_share; }
    QPushButton *printButton() const { return m_print; }

    QCoro::Task<> printSlip();
    QCoro::Task<> shareSlip();

protected:
    void showEvent(QShowEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    QList<PTFormItem> m_items;
    QString m_user;
    QTableView *m_table;
    QLabel *m_created;
    QLabel *m_count;
    QPushButton *m_close;
    QPushButton *m_share;
    QPushButton *m_print;
};

} // namespace vx::hotel::entry
