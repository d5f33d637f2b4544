#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QVariant>
#include <QVariantMap>
#include <array>
#include <optional>

#include "data/column_map.h"

// A time-sheet screen's copy of one chamcongcn row and the change set that
// collects the edited rows for saving.
namespace vx::timesheets {

// The 18 columns of chamcongcn, in table order.
enum class Col {
    UID,
    Ngay,
    Gio,
    NguoiDung,
    BoPhan,
    MaBP,
    PhanLoai,
    MaNV,
    CongThuongChu,
    NgoaiGioThuong,
    NgoaiGioKhac,
    NgoaiGiox15,
    NgoaiGiox2,
    HoTro,
    PartTime,
    PartTimeSang,
    PartTimeChieu,
    CongLe,
};
inline constexpr int ColumnCount = 18;

QString columnName(Col col);
// Nothing for a name that is not one of the 18.
std::optional<Col> columnOf(const QString &name);
// The nine number columns, in table order.
const QList<Col> &numberColumns();

// The text of a stored value: a whole number without a decimal part, a
// fraction in its shortest form ("1.5"), null as the empty text.
QString valueText(const QVariant &value);

// One row as a screen holds it. ProjectWorker, ProjectWorkerAdmin and
// AllProjectsView hold texts only (with their defaults filled in);
// ProjectWorker2 holds the row's own values, nulls included.
struct WorkingRecord {
    std::array<QVariant, ColumnCount> values;

    const QVariant &at(Col c) const { return values[size_t(c)]; }
    void set(Col c, QVariant v) { values[size_t(c)] = std::move(v); }
    QString text(Col c) const { return valueText(at(c)); }
    bool isNull(Col c) const { return at(c).isNull(); }
    QString uid() const { return text(Col::UID); }
    QString maNV() const { return text(Col::MaNV); }
    // Ngay cut at the first "T".
    QString dateKey() const;

    // The 18 columns keyed by name, in table order.
    QVariantMap toMap() const;
    data::ColumnMap toColumnMap() const;
};

// The map of a change set: UID to the whole record, in the order of entry.
class RecordMap {
public:
    bool contains(const QString &uid) const { return m_index.contains(uid); }
    int size() const { return int(m_order.size()); }
    bool isEmpty() const { return m_order.isEmpty(); }
    // Enters or replaces the whole record; a replaced one keeps its place.
    void put(const WorkingRecord &record);
    // Sets one field of the entry of `uid` (which must be there).
    void setField(const QString &uid, Col col, const QVariant &value);
    const WorkingRecord *find(const QString &uid) const;
    void remove(const QString &uid);
    void clear();
    QStringList uids() const { return m_order; }
    QList<WorkingRecord> records() const;

private:
    QStringList m_order;
    QHash<QString, WorkingRecord> m_index;
};

} // namespace vx::timesheets
