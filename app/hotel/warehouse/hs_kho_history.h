#pragma once

// The receipt and issue history of the warehouse screen: two tabs over the
// local transaction table, one search text for both, cards with the batch's
// QR dialog and the day's summary sheet ("Phiếu tổng") of one direction over
// every warehouse and user.

#include <QCoroTask>
#include <QColor>
#include <QDateTime>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

#include "data/models/warehouse_models.h"
#include "hotel/warehouse/hs_kho.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QStackedWidget;
class QVBoxLayout;

namespace vx::warehouse {

// "+" for receipts, "-" for issues.
QString historySign(HistoryKind kind);

// ---- rules

// The rows of one direction (trangThai exactly `sign`), newest first: ngay,
// then gio, compared as text, an absent one counting as the empty text.
QList<data::GiaoDichKhoModel> historyRows(const QList<data::GiaoDichKhoModel> &all, const QString &sign);
// Whether loHangID, nguoiDung or ghiChu, lower-cased, holds `lowered`.
bool historyMatches(const data::GiaoDichKhoModel &row, const QString &lowered);
QList<data::GiaoDichKhoModel> filterHistory(const QList<data::GiaoDichKhoModel> &rows, const QString &lowered);
// "dd/MM/yyyy" of a day that reads as a date, else the raw text ("N/A" when absent).
QString historyDayText(const std::optional<QString> &ngay);

// ---- the summary sheet

struct SheetGroup {
    QString kho; // the batches' warehouse id, or "Unknown"
    QList<data::GiaoDichKhoModel> rows;
    double quantity() const;
};

struct SummarySheet {
    QString day; // the transactions' raw day text
    QString sign;
    QList<SheetGroup> groups; // in the order first met
    QString creator;
    QDateTime madeAt;

    int rowCount() const;
    double quantity() const;
    // "PHIẾU TỔNG NHẬP KHO" for "+", else "PHIẾU TỔNG XUẤT KHO".
    QString title() const;
    // "PhieuTong_Nhap_" / "PhieuTong_Xuat_" + the day text with "/" as "-" + ".pdf".
    QString documentName() const;
};

// The same day and direction as `transaction`, every warehouse and user, in
// table order; rows without a batch id left off, each grouped by its batch's
// warehouse. The creator is the `username` preference, else "User".
QCoro::Task<SummarySheet> collectSummarySheet(data::GiaoDichKhoModel transaction);
// The A4 sheet as PDF bytes.
QByteArray renderSummarySheet(const SummarySheet &sheet);

// The batch label printed again from a card: the id without "Lô: ", the
// product code cut at 8 ("N/A" when the batch is not stored).
QByteArray historyBatchLabelPdf(const QString &loHangID, const QString &productCode);

// ---- the shared state of both tabs

class KhoHistory final : public QObject {
    Q_OBJECT
public:
    explicit KhoHistory(HSKhoScreen *screen);
    // The one state of the screen's two tabs, made on first use.
    static KhoHistory *of(HSKhoScreen *screen);

    const QList<data::GiaoDichKhoModel> &rows(HistoryKind kind) const;
    QList<data::GiaoDichKhoModel> filtered(HistoryKind kind) const;
    bool isLoading() const { return m_loads > 0; }
    // The search as typed, and lower-cased as the filter reads it.
    QString typedSearch() const { return m_typed; }
    QString search() const { return m_typed.toLower(); }
    void setSearch(const QString &typed);

    // Reads the table again into the list of that kind.
    QCoro::Task<> fetch(HistoryKind kind);

    // The card actions; the screen's busy flag covers their reads.
    QCoro::Task<> showBatchQr(data::GiaoDichKhoModel transaction);
    QCoro::Task<> printBatchLabel(QString loHangID, QString maHangID);
    QCoro::Task<> printSummarySheet(data::GiaoDichKhoModel transaction);

Q_SIGNALS:
    void changed();

private:
    void busy(bool on);
    void failed(const QString &text);
    void notify(const QString &text, const QColor &colour);

    QPointer<HSKhoScreen> m_screen;
    QList<data::GiaoDichKhoModel> m_receipts;
    QList<data::GiaoDichKhoModel> m_issues;
    int m_loads = 0;
    QString m_typed;
};

// One history tab: a spinner while loading, the empty view with "Làm mới",
// or the search field over the cards (or "Không tìm thấy kết quả").
class KhoHistoryTab final : public HistoryTab {
    Q_OBJECT
public:
    KhoHistoryTab(KhoHistory *history, HistoryKind kind, QWidget *parent = nullptr);

    bool isEmpty() const override;
    void reload() override;

    HistoryKind kind() const { return m_kind; }
    QLineEdit *searchField() const { return m_search; }
    // The cards shown, in order.
    QList<QWidget *> cards() const;
    // "loading", "empty", "list" or "noResults".
    QString view() const;
private:
    void rebuild();
    QWidget *makeCard(const data::GiaoDichKhoModel &row);

    QPointer<KhoHistory> m_history;
    HistoryKind m_kind;
    QStackedWidget *m_pages;
    QLineEdit *m_search;
    QWidget *m_listPage;
    QVBoxLayout *m_list;
    QLabel *m_noResults;
    QScrollArea *m_scroll;
};

} // namespace vx::warehouse
