#pragma once

// Goods issue from stock batches: one order line at a time from a batch the
// user picks, or every line of the order at once from the best batches of the
// branch. Each issue lowers the batch in `lohang`, adds a "-" row to the
// transaction table (both in one transaction), then posts the two records.

#include <QAbstractListModel>
#include <QCoroTask>
#include <QDateTime>
#include <QStyledItemDelegate>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <chrono>
#include <functional>
#include <optional>

#include "core/errors.h"
#include "data/models/hotel_orders_models.h"
#include "data/models/warehouse_models.h"
#include "ui/barrier_dialog.h"

class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QListView;
class QPushButton;
class QVBoxLayout;
class QWidget;

namespace vx::data {
class DBHelper;
}
namespace vx::ui {
class BusyOverlay;
}

namespace vx::warehouse {

inline constexpr std::chrono::milliseconds SingleIssueTimeout { 10000 };
inline constexpr std::chrono::milliseconds BulkIssueTimeout { 5000 };

// ---- rules

// The batch comparison: both with a shelf life above 0 → the shorter first
// (equal lives tie, dates unread); else both with a receipt date → the older
// text first; else a tie. -1 when a comes first, 1 when b does, 0 for a tie.
int compareBatches(const data::LoHangModel &a, const data::LoHangModel &b);

// The batches in offer order: a stable insertion sort on compareBatches, so
// ties keep their input order. The comparison is no total order when batches
// with and without a shelf life are mixed; then each batch moves forward only
// past the batches it strictly comes before, one neighbour at a time, and
// stops at the first it does not (a tie included). Whatever the input, the
// result is one fixed permutation of it.
QList<data::LoHangModel> offerOrder(QList<data::LoHangModel> batches);

// A quantity after arithmetic: rounded to 6 decimals, and 0 when |x| < 1e-9,
// so 0.3 - 0.1 - 0.2 is exactly 0.
double settledQuantity(double value);

// The batch after issuing q from it at `now`: current quantity lowered (absent
// counting 0), the stamp, "Bình thường" above 0 else "Đã hết".
data::LoHangModel batchAfterIssue(const data::LoHangModel &batch, double q, const QDateTime &now);

// "GDOUT-" + epoch milliseconds + "-" + drawn padded to 4 digits.
QString issueTransactionId(qint64 epochMs, int drawn);
// The same from the clock and the random source.
QString newIssueTransactionId();

// The "-" transaction of an issue of q from `batch`.
data::GiaoDichKhoModel issueTransaction(const QString &id, const QDateTime &now, const QString &user,
    const std::optional<QString> &soPhieu, const data::LoHangModel &batch, double q, const QString &type,
    const QString &notes);

inline const QString SingleIssueType = QStringLiteral("Xuất kho");
inline const QString BulkIssueType = QStringLiteral("Xuất kho tự động");

// The readable text of a location found under `key` (a batch's khuVucKhoID):
// "Tầng … - Phòng … - Kệ … - Giỏ …" of its filled parts, "Vị trí: " + its id
// (or "N/A") when none is filled, "Vị trí: " + key when nothing was found.
QString locationText(const std::optional<data::KhuVucKhoChiTietModel> &found, const QString &key);

// The quantities of this dialog: shortest decimal, whole numbers with ".0".
QString issueQuantityText(const std::optional<double> &value);

// One drop-down item of a batch (and its tooltip); `location` is the cached
// location text, none when nothing is cached.
QString batchItemText(const data::LoHangModel &batch, const std::optional<QString> &location);
QString batchItemTooltip(const data::LoHangModel &batch, const std::optional<QString> &location);

// The warehouses a bulk issue draws on: the chosen one, and after "HN" also
// "HN2" when it is among the dialog's warehouses.
QStringList bulkWarehouseIds(const QString &chosen, const QList<data::KhoModel> &khos);
// Their names ("tenKho" of the first warehouse with that id, else the id)
// joined with " và ".
QString warehouseNames(const QStringList &ids, const QList<data::KhoModel> &khos);

// What an order line shows in the dialog's list.
struct OrderLineTexts {
    QString name;     // tenHang, else "Sản phẩm không tên"
    QString code;     // "Mã: " and idHang, else "N/A"
    QString quantity; // "SL: ", the requested quantity ("0" when absent) and the unit
};
OrderLineTexts orderLineTexts(const data::ChiTietDonModel &line);

// The order's lines of the dialog's list, the chosen one marked.
class OrderLinesModel final : public QAbstractListModel {
    Q_OBJECT
public:
    // DisplayRole gives the name.
    enum Role { CodeRole = Qt::UserRole + 1, QuantityRole, ChosenRole };
    using QAbstractListModel::QAbstractListModel;

    void setLines(QList<data::ChiTietDonModel> lines, std::optional<int> chosen);
    // Marks one line (none: no line); only the two rows that change repaint.
    void setChosen(std::optional<int> row);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;

private:
    QList<data::ChiTietDonModel> m_lines;
    std::optional<int> m_chosen;
};

// Paints an order line: the marker, the name over the code, the quantity
// pill; the chosen line with a filled marker on a tinted row.
class OrderLineDelegate final : public QStyledItemDelegate {
    Q_OBJECT
public:
    static constexpr int RowHeight = 46;
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
};

// ---- writing and posting

// Writes the changed batch and its transaction in one local transaction: both
// rows or neither.
QCoro::Task<> writeIssueRows(data::LoHangModel changed, data::GiaoDichKhoModel transaction);

struct SyncResult {
    bool synced = true;
    QString detail; // what went wrong, as the notice shows it
};

// POST /hotelupdatelohang/<id> then /hotelnewgiaodich/<id>, each within
// `limit`. A status other than 200 adds its line to the detail; a call that
// gets no answer skips the rest and the detail becomes "Lỗi kết nối máy chủ: "
// and the error.
QCoro::Task<SyncResult> postIssueRows(
    data::LoHangModel changed, data::GiaoDichKhoModel transaction, std::chrono::milliseconds limit);

struct SingleIssue {
    QString user;
    std::optional<QString> soPhieu;
    data::LoHangModel batch;
    double quantity = 0;
    QString notes;
};

// The batch as stored no longer holds the quantity asked (a bulk run or
// another issue drew on it since the form read it).
class StaleBatchError final : public vx::Error {
public:
    using vx::Error::Error;
};

// One issue from the form: the batch read again as stored now and the rows
// written from it (a failure throws before any post), the posts, and after two
// 200s the two sync stamps. Runs to its end whatever happens to the dialog.
QCoro::Task<SyncResult> runSingleIssue(SingleIssue issue);

struct BulkRequest {
    QString user;
    std::optional<QString> soPhieu;
    QList<data::ChiTietDonModel> lines;
    QStringList warehouses;
};
struct BulkOutcome {
    int issued = 0;
    int total = 0;
    QStringList failures; // one per line not issued in full
    QStringList unsynced; // one per batch whose rows stay local only
};

// Every line from the best batches of the warehouses, read afresh per line.
QCoro::Task<BulkOutcome> runBulkIssue(BulkRequest request);
// "Kết quả xuất toàn bộ" over the window of `over`, not yet shown: the boxes
// of the issued count, the failures and the batches left unsynced.
ui::BarrierDialog *bulkResultDialog(QWidget *over, const BulkOutcome &outcome);

// ---- the dialog

class WarehouseOutputDialog final : public ui::BarrierDialog {
    Q_OBJECT
public:
    WarehouseOutputDialog(QString user, QList<data::KhoModel> khos, QList<data::DonHangModel> orders,
        QString initialKho, data::DBHelper &db, std::function<void()> onDone, QWidget *parent = nullptr);
    ~WarehouseOutputDialog() override;

    bool isBusy() const { return m_busy; }
    QString chosenWarehouse() const { return m_kho; }
    const QList<data::ChiTietDonModel> &lines() const { return m_lines; }
    std::optional<int> chosenLine() const { return m_line; }
    const QList<data::LoHangModel> &batches() const { return m_batches; }
    std::optional<data::LoHangModel> chosenBatch() const;
    // The cached location text of a key, if any.
    std::optional<QString> cachedLocation(const QString &key) const;
    int locationReads() const { return m_locationReads; }

    QComboBox *warehouseBox() const { return m_warehouseBox; }
    QListView *lineList() const { return m_lineList; }
    OrderLinesModel *lineModel() const { return m_lineModel; }
    QComboBox *batchBox() const { return m_batchBox; }
    QLineEdit *quantityField() const { return m_quantity; }
    QLineEdit *notesField() const { return m_notes; }
    QPushButton *issueButton() const { return m_issue; }
    QPushButton *bulkButton() const { return m_bulk; }
    QPushButton *resetButton() const { return m_reset; }
    QPushButton *doneButton() const { return m_done; }
    QLabel *maximumLabel() const { return m_maximum; }

    // Tapping an order line.
    void chooseLine(int index);
    // "Xuất kho".
    QCoro::Task<> submit();
    // "Xuất toàn bộ": the confirmation, then the run.
    QCoro::Task<> confirmBulk();
    // The run over all lines with the given warehouses.
    QCoro::Task<> performBulk(QStringList warehouses);
    // The first failing check's message; empty when the form may be issued.
    QString validationMessage() const;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void setBusy(bool busy);
    QCoro::Task<> loadLines();
    QCoro::Task<> loadBatches();
    QCoro::Task<QString> detailedLocation(QString key);
    void chooseBatch(int index);
    void fillQuantity();
    void onQuantityEdited(const QString &text);
    void resetForNextProduct();
    void rebuildLines();
    void rebuildBatches();
    void refreshBatchInfo();
    void updateButtons();

    QString m_user;
    QList<data::KhoModel> m_khos;
    std::optional<data::DonHangModel> m_order;
    data::DBHelper &m_db;
    std::function<void()> m_onDone;

    bool m_bulkHeld = false;
    bool m_busy = false;
    QString m_kho;
    QList<data::ChiTietDonModel> m_lines;
    std::optional<int> m_line;
    QList<data::LoHangModel> m_batches;
    std::optional<int> m_batch;
    QHash<QString, QString> m_locations;
    int m_locationReads = 0;

    QComboBox *m_warehouseBox;
    QWidget *m_linesSection;
    QPushButton *m_bulk;
    QListView *m_lineList;
    OrderLinesModel *m_lineModel;
    QFrame *m_batchCard;
    QComboBox *m_batchBox;
    QWidget *m_batchDetails;
    QLabel *m_batchInfo;
    QLabel *m_maximum;
    QLineEdit *m_quantity;
    QLabel *m_unit;
    QLineEdit *m_notes;
    QPushButton *m_done;
    QPushButton *m_reset;
    QPushButton *m_issue;
    ui::BusyOverlay *m_overlay;
};

} // namespace vx::warehouse
