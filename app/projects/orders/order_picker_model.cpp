/*
 * Keeps what the user enters for each catalogue item and presents a filtered, sorted selection of
 * it as table rows. m_catalogue, m_entries and the two lower-case lists run in parallel under one
 * catalogue index, while m_shown maps a visible row to that index. reset fills them all, a search
 * rebuilds only m_shown, and edits go through the setters into m_entries, so entries survive being
 * filtered out. buildLines finally turns the chosen entries into order lines. Setters take
 * catalogue indexes, whereas data and setData take rows and translate them through m_shown.
 */
#include "projects/orders/order_picker_model.h"

#include <QColor>
#include <algorithm>

#include "core/money_text.h"
#include "core/uuid.h"
#include "projects/orders/order_lines.h"

vx::orders::OrderPickerModel::OrderPickerModel(Mode mode, QObject *parent)
    : QAbstractTableModel(parent)
    , m_mode(mode)
{
}

void vx::orders::OrderPickerModel::reset(QList<OrderMatHangModel> catalogue, const QList<OrderChiTietModel> &lines)
{
    beginResetModel();
    m_catalogue = std::move(catalogue);
    m_entries.assign(m_catalogue.size(), Entry{});
    m_lowerNames.clear();
    m_lowerKinds.clear();
    m_lowerNames.reserve(m_catalogue.size());
    m_lowerKinds.reserve(m_catalogue.size());
    // Holds pointers into lines, which is enough because the map does not outlive this call.
    // Indexing the lines first avoids a scan of them for every catalogue item.
    QHash<QString, const OrderChiTietModel *> firstLine;
    firstLine.reserve(lines.size());
    for (const OrderChiTietModel &l : lines)
        if (l.itemID && !firstLine.contains(*l.itemID))
            firstLine.insert(*l.itemID, &l);
    for (int i = 0; i < m_catalogue.size(); ++i) {
        const OrderMatHangModel &it = m_catalogue.at(i);
        // Lower-cased once here so that a search does not convert every name again.
        m_lowerNames.push_back(it.ten.toLower());
        m_lowerKinds.push_back(it.phanLoai ? it.phanLoai->toLower() : QString());
        if (const OrderChiTietModel *l = firstLine.value(it.itemId)) {
            Entry &e = m_entries[i];
            e.existingUid = l->uid;
            e.quantityText = l->soLuong ? vx::decimalText(*l->soLuong) : QString();
            // The number is read back from the text, as after typing, so the two fields agree from
            // the start.
            e.quantity = parseQuantity(e.quantityText);
            e.note = l->ghiChu.value_or(QString());
            e.customerPays = l->khachTra;
        }
    }
    m_search.clear();
    rebuildShown();
    endResetModel();
}

void vx::orders::OrderPickerModel::setSearchText(const QString &text)
{
    // A full reset is announced because rows may appear, vanish and move at once; views drop their
    // selection and persistent indexes.
    beginResetModel();
    m_search = text;
    rebuildShown();
    endResetModel();
}

void vx::orders::OrderPickerModel::rebuildShown()
{
    m_shown.clear();
    m_shown.reserve(m_catalogue.size());
    const QString needle = m_search.toLower();
    for (int i = 0; i < int(m_catalogue.size()); ++i) {
        bool match = needle.isEmpty() || m_lowerNames[i].contains(needle);
        // Only the card layout also searches the kind; in the table a match must come from the
        // name.
        if (!match && m_mode == Mode::Cards && m_catalogue.at(i).phanLoai)
            match = m_lowerKinds[i].contains(needle);
        if (match)
            m_shown.push_back(i);
    }
    sortShown();
}

void vx::orders::OrderPickerModel::sortShown()
{
    // A missing quantity sorts as 0, so in the table it stands level with a typed 0 and above a
    // negative one.
    const auto qty = [this](int i) { return m_entries[i].quantity.value_or(0.0); };
    if (m_mode == Mode::Table) {
        // Quantities 0, 3, none and 5 at indexes 0 to 3 give the rows 3, 1, 0, 2; equal quantities
        // keep the order they had.
        std::stable_sort(m_shown.begin(), m_shown.end(), [&](int a, int b) { return qty(a) > qty(b); });
    } else {
        // Cards put chosen items first whatever their amount, then sort by name, comparing
        // character codes rather than by language rules.
        std::stable_sort(m_shown.begin(), m_shown.end(), [&](int a, int b) {
            const bool ca = qty(a) > 0, cb = qty(b) > 0;
            if (ca != cb)
                return ca;
            return QStringView(m_catalogue.at(a).ten).compare(m_catalogue.at(b).ten, Qt::CaseSensitive) < 0;
        });
    }
}

// Sorts the shown rows again while selections and open editors stay on their items. Each
// persistent index is noted as a catalogue index before the sort and pointed at that item's new
// row after it.
void vx::orders::OrderPickerModel::resortKeepingPersistent()
{
    Q_EMIT layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    // Read after the signal, because views may create persistent indexes in response to it.
    const QModelIndexList before = persistentIndexList();
    std::vector<int> itemsBefore;
    itemsBefore.reserve(before.size());
    for (const QModelIndex &ix : before)
        itemsBefore.push_back(ix.isValid() ? m_shown.at(ix.row()) : -1);
    sortShown();
    if (!before.isEmpty()) {
        // Sorting only permutes m_shown, so every item noted above has a row again. If item 7
        // moved from row 4 to row 0, its indexes now point at row 0 in their old column.
        std::vector<int> rowOf(m_catalogue.size(), -1);
        for (int r = 0; r < int(m_shown.size()); ++r)
            rowOf[m_shown[r]] = r;
        QModelIndexList after;
        after.reserve(before.size());
        for (int k = 0; k < before.size(); ++k)
            after << (itemsBefore[k] < 0 ? QModelIndex() : index(rowOf[itemsBefore[k]], before[k].column()));
        changePersistentIndexList(before, after);
    }
    Q_EMIT layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

qint64 vx::orders::OrderPickerModel::amountOf(int i) const
{
    const Entry &e = m_entries.at(i);
    try {
        return lineAmount(e.quantity, m_catalogue.at(i).donGia, e.customerPays);
    } catch (...) {
        // An amount that does not fit is shown as 0 so that painting never throws; buildLines
        // calls lineAmount directly and lets the error out.
        return 0;
    }
}

void vx::orders::OrderPickerModel::setQuantityText(int i, const QString &text)
{
    Entry &e = m_entries.at(i);
    e.quantityText = text;
    e.quantity = parseQuantity(text);
    const auto row = std::find(m_shown.begin(), m_shown.end(), i);
    // An item hidden by the search has no row to announce, yet its entry has changed all the same.
    // The signal must precede the sort below, which makes this row number stale.
    if (row != m_shown.end())
        Q_EMIT dataChanged(index(int(row - m_shown.begin()), 0), index(int(row - m_shown.begin()), ColumnCount - 1));
    // Cards are left in place while a quantity is typed; their order catches up at the next search
    // or reset.
    if (m_mode == Mode::Table)
        resortKeepingPersistent();
    Q_EMIT entryChanged(i);
}

// Emits no signal, so a view showing the note is not told about the change.
void vx::orders::OrderPickerModel::setNote(int i, const QString &text) { m_entries.at(i).note = text; }

void vx::orders::OrderPickerModel::setCustomerPays(int i, bool pays)
{
    m_entries.at(i).customerPays = pays;
    const auto row = std::find(m_shown.begin(), m_shown.end(), i);
    // The whole row is announced because the amount depends on this flag. No sort follows, as
    // neither order uses it.
    if (row != m_shown.end())
        Q_EMIT dataChanged(index(int(row - m_shown.begin()), 0), index(int(row - m_shown.begin()), ColumnCount - 1));
    Q_EMIT entryChanged(i);
}

QList<vx::orders::OrderPickerModel::BuiltLine> vx::orders::OrderPickerModel::buildLines(const QString &orderId) const
{
    QList<BuiltLine> out;
    // Walks the catalogue rather than m_shown, so chosen items hidden by a search are included.
    for (int i = 0; i < int(m_catalogue.size()); ++i) {
        const Entry &e = m_entries[i];
        if (!e.chosen())
            continue;
        const OrderMatHangModel &it = m_catalogue.at(i);
        BuiltLine b;
        b.isUpdate = e.existingUid.has_value();
        // A known line keeps its identifier; a new one gets a fresh identifier on every call, so
        // building twice gives different ones until adoptLines has run.
        b.line.uid = b.isUpdate ? *e.existingUid : vx::newUuid();
        b.line.orderID = orderId;
        b.line.itemID = it.itemId;
        b.line.ten = it.ten;
        b.line.phanLoai = it.phanLoai;
        b.line.ghiChu = e.note;
        b.line.donVi = it.donVi;
        b.line.soLuong = e.quantity;
        b.line.donGia = it.donGia;
        b.line.khachTra = e.customerPays;
        b.line.thanhTien = lineAmount(e.quantity, it.donGia, e.customerPays);
        out.append(b);
    }
    return out;
}

int vx::orders::OrderPickerModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_shown.size());
}

int vx::orders::OrderPickerModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant vx::orders::OrderPickerModel::data(const QModelIndex &index, int role) const
{
    // Rows past the end yield nothing, so a stale index cannot read beyond m_shown.
    if (!index.isValid() || index.row() >= int(m_shown.size()))
        return {};
    const int i = m_shown[index.row()];
    const OrderMatHangModel &it = m_catalogue.at(i);
    const Entry &e = m_entries[i];
    if (role == Qt::BackgroundRole)
        return e.chosen() ? QVariant(QColor(0xE8, 0xF5, 0xE9)) : QVariant();
    if (role == Qt::CheckStateRole && index.column() == CustomerPays)
        return e.customerPays ? Qt::Checked : Qt::Unchecked;
    if (role == Qt::TextAlignmentRole && (index.column() == Price || index.column() == Amount))
        return int(Qt::AlignRight | Qt::AlignVCenter);
    if (role != Qt::DisplayRole && role != Qt::EditRole)
        return {};
    switch (index.column()) {
    case Name:
        return it.ten;
    case Unit:
        return it.donVi;
    case Quantity:
        // The raw text is returned for editing too, so unfinished or unreadable input reappears as
        // it was typed.
        return e.quantityText;
    case Price:
        return vx::moneyText(it.donGia.value_or(0));
    case Amount:
        return vx::moneyText(amountOf(i));
    case Note:
        return e.note;
    default:
        return {};
    }
}

QVariant vx::orders::OrderPickerModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    // The order has to follow the Column enum, since a section number indexes this list directly.
    static const QStringList names{QStringLiteral("Tên vật tư"), QStringLiteral("ĐVT"),
                                   QStringLiteral("Số lượng"),   QStringLiteral("Đơn giá"),
                                   QStringLiteral("Thành tiền"), QStringLiteral("Khách trả"),
                                   QStringLiteral("Ghi chú")};
    return names.value(section);
}

Qt::ItemFlags vx::orders::OrderPickerModel::flags(const QModelIndex &index) const
{
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (index.column() == Quantity || index.column() == Note)
        f |= Qt::ItemIsEditable;
    if (index.column() == CustomerPays)
        f |= Qt::ItemIsUserCheckable;
    return f;
}

bool vx::orders::OrderPickerModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!index.isValid() || index.row() >= int(m_shown.size()))
        return false;
    const int i = m_shown[index.row()];
    if (index.column() == CustomerPays && role == Qt::CheckStateRole) {
        setCustomerPays(i, value.toInt() == Qt::Checked);
        return true;
    }
    if (role != Qt::EditRole)
        return false;
    if (index.column() == Quantity) {
        // Committing an unchanged text would otherwise announce and sort the rows for nothing.
        if (value.toString() != m_entries[i].quantityText)
            setQuantityText(i, value.toString());
        return true;
    }
    if (index.column() == Note) {
        setNote(i, value.toString());
        return true;
    }
    return false;
}

// Fills in only the missing identifiers and leaves quantities, notes and flags as typed. The next
// buildLines then marks these items as updates instead of giving them new identifiers.
void vx::orders::OrderPickerModel::adoptLines(const QList<OrderChiTietModel> &lines)
{
    for (int i = 0; i < int(m_catalogue.size()); ++i) {
        if (m_entries[i].existingUid)
            continue;
        for (const OrderChiTietModel &l : lines) {
            if (l.itemID && *l.itemID == m_catalogue.at(i).itemId) {
                m_entries[i].existingUid = l.uid;
                break;
            }
        }
    }
}
