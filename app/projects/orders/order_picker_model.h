#pragma once

#include <QAbstractTableModel>
#include <QList>
#include <QString>
#include <optional>
#include <vector>

#include "data/models/orders_models.h"

namespace vx::orders {

// The working entries of an item picker over the catalogue: one entry per
// item (quantity text, note, customer pays), the search and the shown list.
// The table picker shows it as a table of seven columns; the card picker
// reads the same entries for its cards.
class OrderPickerModel final : public QAbstractTableModel {
    Q_OBJECT
public:
    enum class Mode { Table, Cards };
    enum Column { Name, Unit, Quantity, Price, Amount, CustomerPays, Note, ColumnCount };

    struct Entry {
        QString quantityText;
        QString note;
        bool customerPays = false;
        std::optional<double> quantity; // as read from the text
        std::optional<QString> existingUid; // the order's first line of this item
        bool chosen() const { return quantity && *quantity > 0; }
    };
    struct BuiltLine {
        OrderChiTietModel line;
        bool isUpdate = false;
    };

    explicit OrderPickerModel(Mode mode, QObject *parent = nullptr);

    // Fresh entries from the order's lines (the first line of an item wins).
    void reset(QList<OrderMatHangModel> catalogue, const QList<OrderChiTietModel> &lines);
    void setSearchText(const QString &text);
    QString searchText() const { return m_search; }
    // Shows the whole catalogue again (the card picker's "Tải lại").
    void clearSearch() { setSearchText(QString()); }

    int catalogueSize() const { return int(m_catalogue.size()); }
    int shownCount() const { return int(m_shown.size()); }
    int catalogueIndexAt(int row) const { return m_shown.at(row); }
    const OrderMatHangModel &item(int catalogueIndex) const { return m_catalogue.at(catalogueIndex); }
    const Entry &entry(int catalogueIndex) const { return m_entries.at(catalogueIndex); }
    // Amount of the entry by the line amount rule (0 when it cannot be computed).
    qint64 amountOf(int catalogueIndex) const;

    void setQuantityText(int catalogueIndex, const QString &text);
    void setNote(int catalogueIndex, const QString &text);
    void setCustomerPays(int catalogueIndex, bool pays);

    // Lines of every item with a positive quantity, in catalogue order;
    // throws vx::FormatError for an amount that does not fit.
    QList<BuiltLine> buildLines(const QString &orderId) const;
    // Items without a line take the order's first line of theirs (after a
    // save whose lines were stored but whose total was refused).
    void adoptLines(const QList<OrderChiTietModel> &lines);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;

Q_SIGNALS:
    // An entry changed without the list changing (the cards redraw it).
    void entryChanged(int catalogueIndex);

private:
    void rebuildShown();
    void sortShown();
    void resortKeepingPersistent();

    Mode m_mode;
    QList<OrderMatHangModel> m_catalogue;
    std::vector<Entry> m_entries;
    std::vector<QString> m_lowerNames;
    std::vector<QString> m_lowerKinds;
    std::vector<int> m_shown;
    QString m_search;
};

} // namespace vx::orders
