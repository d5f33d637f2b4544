#pragma once

// The receipt and issue history of the warehouse screen: two tabs over the
// local transaction table, one search text for both, cards with the batch's
// QR dialog and the day's summary sheet ("Phiếu tổng") of one direction over
// every warehouse and user.

#include <QAbstractListModel>
#include <QCoroTask>
#include <QStyledItemDelegate>
#include <QColor>
#include <QDateTime>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>
#include <vector>

#include "data/models/warehouse_models.h"
#include "hotel/warehouse/hs_kho.h"
#include "hotel/warehouse/hs_kho_ui.h"

class QLabel;
class QLineEdit;
class QListView;
class QPushButton;
class QStackedWidget;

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

// The searched fields of a history's rows (loHangID, nguoiDung, ghiChu),
// lower-cased together in one UTF-8 text, so that a search is one scan of it
// and no text is made per row.
class HistorySearchIndex {
public:
    void append(const data::GiaoDichKhoModel &row);
    // Lower-cases what was appended and finds where each row's text starts.
    void finish();
    qsizetype size() const { return m_rows; }
    // Positions of the rows that historyMatches `lowered` (not empty); with
    // `within`, only among those positions.
    QList<qsizetype> matching(QStringView lowered, const QList<qsizetype> *within = nullptr) const;
    // False for a search the one text cannot answer (it holds the separator
    // or a lone surrogate, or a field did): the rows are then searched one by one.
    bool answers(QStringView lowered) const;
    qsizetype heapBytes() const;

private:
    QString m_building;
    QByteArray m_text;
    std::vector<qsizetype> m_starts;
    qsizetype m_rows = 0;
    bool m_whole = false;
};

// One direction's history as the screen keeps it: the rows newest first and
// their search index.
struct HistoryLoad {
    QList<data::GiaoDichKhoModel> rows;
    HistorySearchIndex index;
};
HistorySearchIndex historySearchIndex(const QList<data::GiaoDichKhoModel> &rows);
// What historyRows gives for every transaction of the table and `sign`,
// read and ordered by SQLite and indexed while the rows come in. A row that
// does not read throws what getAllGiaoDichKho would.
QCoro::Task<HistoryLoad> readHistory(QString sign);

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

// ---- a card

// What a history card shows, top to bottom.
struct HistoryCard {
    QString batch;    // "Mã lô: " and the batch id
    QString badge;    // "Nhập kho" on the receipt tab, "Xuất kho" on the issue tab
    QString day;      // "Ngày: "
    QString time;     // "Giờ: "
    QString quantity; // "Số lượng: "
    QString user;     // "Người thực hiện: "
    QString note;     // "Ghi chú: " and the note; empty when there is none
    bool actions = false; // "Phiếu tổng" and "Xem mã QR", only with a batch id
};
HistoryCard historyCard(const data::GiaoDichKhoModel &row, HistoryKind kind);

enum class HistoryAction { None, Sheet, Qr };

// The rows a tab shows: positions in its history, which outlives the model's use of it.
class HistoryListModel final : public kui::ShownRowsModel<data::GiaoDichKhoModel> {
    Q_OBJECT
public:
    HistoryListModel(HistoryKind kind, QObject *parent = nullptr) : ShownRowsModel(parent), m_kind(kind) { }
    HistoryKind kind() const { return m_kind; }
    QVariant data(const QModelIndex &index, int role) const override;

private:
    HistoryKind m_kind;
};

// Paints a transaction card, its two actions as hit areas of the card.
class HistoryCardDelegate final : public QStyledItemDelegate {
    Q_OBJECT
public:
    static constexpr int Spacing = 8;
    using QStyledItemDelegate::QStyledItemDelegate;

    static int cardHeight(const data::GiaoDichKhoModel &row);
    // Where an action sits in a card of that rectangle (None: nowhere).
    static QRect actionRect(const QRect &rect, HistoryAction action);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
        const QModelIndex &index) override;

Q_SIGNALS:
    void activated(int row, vx::warehouse::HistoryAction action);
};

// ---- the shared state of both tabs

class KhoHistory final : public QObject {
    Q_OBJECT
public:
    explicit KhoHistory(HSKhoScreen *screen);
    // The one state of the screen's two tabs, made on first use.
    static KhoHistory *of(HSKhoScreen *screen);

    const QList<data::GiaoDichKhoModel> &rows(HistoryKind kind) const;
    QList<data::GiaoDichKhoModel> filtered(HistoryKind kind) const;
    // Positions of the rows of that kind that match `lowered`; with `within`,
    // only those among its positions (a longer search narrows the last one).
    QList<qsizetype> matching(HistoryKind kind, const QString &lowered, const QList<qsizetype> *within = nullptr) const;
    // Goes up with every load of that kind, so a tab knows its positions are stale.
    int generation(HistoryKind kind) const { return kind == HistoryKind::Receipt ? m_receiptLoads : m_issueLoads; }
    bool isLoading() const { return m_loads > 0; }
    // The search as typed, and lower-cased as the filter reads it.
    QString typedSearch() const { return m_typed; }
    QString search() const { return m_typed.toLower(); }
    void setSearch(const QString &typed);

    // Reads the table again into the list of that kind.
    QCoro::Task<> fetch(HistoryKind kind);
    // The heap the lists' search indexes hold.
    qsizetype indexBytes() const { return m_receipts.index.heapBytes() + m_issues.index.heapBytes(); }

    // The card actions; the screen's busy flag covers their reads.
    QCoro::Task<> showBatchQr(data::GiaoDichKhoModel transaction);
    QCoro::Task<> printBatchLabel(QString loHangID, QString maHangID);
    QCoro::Task<> printSummarySheet(data::GiaoDichKhoModel transaction);

Q_SIGNALS:
    void changed();
    // A load has its rows; the tabs show them at the change that follows.
    void rowsRead(vx::warehouse::HistoryKind kind);

private:
    void busy(bool on);
    void failed(const QString &text);
    void notify(const QString &text, const QColor &colour);

    HistoryLoad &load(HistoryKind kind) { return kind == HistoryKind::Receipt ? m_receipts : m_issues; }
    const HistoryLoad &load(HistoryKind kind) const { return kind == HistoryKind::Receipt ? m_receipts : m_issues; }

    QPointer<HSKhoScreen> m_screen;
    HistoryLoad m_receipts;
    HistoryLoad m_issues;
    int m_receiptLoads = 0;
    int m_issueLoads = 0;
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
    QListView *listView() const { return m_view; }
    // The cards shown, in order (a hidden tab catches up first).
    int cardCount() const;
    HistoryCard card(int row) const;
    // Where a card's action sits in the list's viewport.
    QRect actionRect(int row, HistoryAction action) const;
    // "loading", "empty", "list" or "noResults".
    QString view() const;
    // How often the list was refilled: a hidden tab waits until it shows.
    int refills() const { return m_refills; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void changed();
    void rebuild();
    void catchUp() const;
    void act(int row, HistoryAction action);

    QPointer<KhoHistory> m_history;
    HistoryKind m_kind;
    QStackedWidget *m_pages;
    QLineEdit *m_search;
    QWidget *m_listPage;
    QListView *m_view;
    HistoryListModel *m_model;
    HistoryCardDelegate *m_delegate;
    QLabel *m_noResults;
    bool m_stale = false;
    int m_refills = 0;
    // The last filter, to narrow it when the search only grows.
    QString m_lastQuery;
    int m_lastGeneration = -1;
};

} // namespace vx::warehouse
