#pragma once

// Moving a batch of the warehouse onto a shelf of the map: the list of
// batches that may move there, searchable, and the confirmation.

#include <QAbstractListModel>
#include <QDialog>
#include <QStyledItemDelegate>
#include <QPointer>
#include <QWidget>
#include <functional>

#include "hotel/warehouse/hs_kho2.h"
#include "hotel/warehouse/hs_kho_ui.h"
#include "ui/barrier_dialog.h"

class QLabel;
class QLineEdit;
class QListView;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;

namespace vx::warehouse {

// What a movable batch's card shows.
struct TransferCard {
    QList<TextRun> code;  // the item code, its matching runs marked
    QList<TextRun> batch; // the batch id, its matching runs marked
    QString quantity;     // "N sản phẩm"
    QString place;        // "Vị trí …" or "N/A"
    QString received;     // the receipt date
    QString shelfLife;    // empty when the batch has none
    bool matched = false; // drawn with the gold border while searching
};
TransferCard transferCard(const vx::data::LoHangModel &batch, const QString &query);

// The batches that pass the search: positions in the list's batches.
class TransferListModel final : public kui::ShownRowsModel<vx::data::LoHangModel> {
    Q_OBJECT
public:
    using ShownRowsModel::ShownRowsModel;
    void setRows(const QList<vx::data::LoHangModel> *batches, QList<qsizetype> shown, QString query);
    const vx::data::LoHangModel &batchAt(int row) const { return rowAt(row); }
    const QString &query() const { return m_query; }
    QVariant data(const QModelIndex &index, int role) const override;

private:
    QString m_query;
};

// Paints a movable batch; a tap anywhere on it, its "Chuyển về đây" included, picks it.
class TransferCardDelegate final : public QStyledItemDelegate {
    Q_OBJECT
public:
    static constexpr int Spacing = 8;
    using QStyledItemDelegate::QStyledItemDelegate;
    static int cardHeight(const vx::data::LoHangModel &batch);
    // The painted "Chuyển về đây" of a card in that rectangle.
    static QRect moveRect(const QRect &rect);
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
        const QModelIndex &index) override;

Q_SIGNALS:
    void picked(int row);
};

class SearchableBatchList final : public QWidget {
    Q_OBJECT
public:
    using Confirm = std::function<void(const vx::data::LoHangModel &)>;
    SearchableBatchList(QList<vx::data::LoHangModel> batches, Locations targets, Confirm confirm,
        QWidget *parent = nullptr);
    QLineEdit *searchField() const { return m_search; }
    QString searchText() const { return m_query; }
    void setSearchText(const QString &text);
    // The batches shown under the current search.
    QList<vx::data::LoHangModel> shown() const;
    QLabel *countLabel() const { return m_count; }
    QListView *listView() const { return m_view; }
    int cardCount() const { return m_model->rowCount(); }
    TransferCard card(int row) const { return transferCard(m_model->batchAt(row), m_query); }

private:
    void rebuild();

    QList<vx::data::LoHangModel> m_batches;
    // The two searched fields of each batch, lower-cased once.
    QList<std::pair<QString, QString>> m_keys;
    Locations m_targets;
    Confirm m_confirm;
    QString m_query;
    QLineEdit *m_search;
    QLabel *m_count;
    QPushButton *m_clearFilter;
    QStackedWidget *m_pages;
    QListView *m_view;
    TransferListModel *m_model;
    QWidget *m_none;
    QLabel *m_noneQuery;
    QLabel *m_noneText;
};

class BatchTransferDialog final : public vx::ui::BarrierDialog {
    Q_OBJECT
public:
    BatchTransferDialog(HSKho2Screen *screen, QString shelf, Locations targets, QWidget *parent);
    SearchableBatchList *list() const { return m_list; }
    // Opens the confirmation for the batch, or says that there is no target.
    QDialog *showConfirmation(const vx::data::LoHangModel &batch);

private:
    QCoro::Task<> load();

    QPointer<HSKho2Screen> m_screen;
    QString m_shelf;
    Locations m_targets;
    QStackedWidget *m_body;
    SearchableBatchList *m_list = nullptr;
};

// After the backend accepted a move: the stored batch row takes its new place.
QCoro::Task<> recordTransferLocally(QString loHangID, QString chiTietID);

// "Kệ A - 2", or "Chung" when the target has no shelf level.
QString transferTargetText(const Location &target);

} // namespace vx::warehouse
