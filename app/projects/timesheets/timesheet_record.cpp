/*
 * Turns time-sheet rows into texts and name-keyed maps, and keeps the edited rows of a change set
 * in the order they were entered. One name table indexed by Col serves the lookups in both
 * directions and both map exports. RecordMap keeps UIDs in a list and records in a hash; put,
 * remove and clear change the two together, so they hold the same UIDs.
 */
#include "projects/timesheets/timesheet_record.h"

#include <cmath>

#include "core/money_text.h"

namespace vx::timesheets {

namespace {

const std::array<QString, ColumnCount> &timesheetColumnNames()
{
    // The order must match Col: columnName uses the enum value as the index, and columnOf casts
    // the index back to a Col.
    static const std::array<QString, ColumnCount> names { QStringLiteral("UID"),
        QStringLiteral("Ngay"), QStringLiteral("Gio"), QStringLiteral("NguoiDung"),
        QStringLiteral("BoPhan"), QStringLiteral("MaBP"), QStringLiteral("PhanLoai"),
        QStringLiteral("MaNV"), QStringLiteral("CongThuongChu"), QStringLiteral("NgoaiGioThuong"),
        QStringLiteral("NgoaiGioKhac"), QStringLiteral("NgoaiGiox15"), QStringLiteral("NgoaiGiox2"),
        QStringLiteral("HoTro"), QStringLiteral("PartTime"), QStringLiteral("PartTimeSang"),
        QStringLiteral("PartTimeChieu"), QStringLiteral("CongLe") };
    return names;
}

} // namespace

QString columnName(Col col)
{
    return timesheetColumnNames()[size_t(col)];
}

std::optional<Col> columnOf(const QString &name)
{
    const auto &names = timesheetColumnNames();
    for (size_t i = 0; i < names.size(); ++i)
        if (names[i] == name)
            return Col(i);
    return std::nullopt;
}

const QList<Col> &numberColumns()
{
    static const QList<Col> cols { Col::NgoaiGioThuong, Col::NgoaiGioKhac, Col::NgoaiGiox15,
        Col::NgoaiGiox2, Col::HoTro, Col::PartTime, Col::PartTimeSang, Col::PartTimeChieu,
        Col::CongLe };
    return cols;
}

QString valueText(const QVariant &value)
{
    if (value.isNull())
        return {};
    switch (value.metaType().id()) {
    case QMetaType::QString:
        return value.toString();
    case QMetaType::Double:
    case QMetaType::Float: {
        // 8.0 becomes "8", while 1.5 goes to decimalText. Below 1e15 the cast to qint64 is exact;
        // larger values, infinities and NaN also go to decimalText.
        const double d = value.toDouble();
        if (std::isfinite(d) && d == std::trunc(d) && std::abs(d) < 1e15)
            return QString::number(qint64(d));
        return vx::decimalText(d);
    }
    default:
        return value.toString();
    }
}

QString WorkingRecord::dateKey() const
{
    const QString ngay = text(Col::Ngay);
    // "2024-05-03T07:30:00" gives "2024-05-03"; a text without a "T" is returned whole.
    const int t = ngay.indexOf(u'T');
    return t < 0 ? ngay : ngay.left(t);
}

QVariantMap WorkingRecord::toMap() const
{
    QVariantMap out;
    for (int i = 0; i < ColumnCount; ++i)
        out.insert(columnName(Col(i)), values[size_t(i)]);
    return out;
}

data::ColumnMap WorkingRecord::toColumnMap() const
{
    data::ColumnMap out;
    for (int i = 0; i < ColumnCount; ++i)
        out.append(columnName(Col(i)), values[size_t(i)]);
    return out;
}

void RecordMap::put(const WorkingRecord &record)
{
    const QString uid = record.uid();
    if (!m_index.contains(uid))
        m_order.append(uid);
    m_index.insert(uid, record);
}

// An unknown UID changes nothing. The entry stays under its old key even if the UID column itself
// is set.
void RecordMap::setField(const QString &uid, Col col, const QVariant &value)
{
    auto it = m_index.find(uid);
    if (it != m_index.end())
        it->set(col, value);
}

// The pointer leads into the hash, so use it before the next change to the map; an unknown UID
// gives null.
const WorkingRecord *RecordMap::find(const QString &uid) const
{
    const auto it = m_index.constFind(uid);
    return it == m_index.cend() ? nullptr : &*it;
}

void RecordMap::remove(const QString &uid)
{
    // The list is searched only when the hash really held the UID.
    if (m_index.remove(uid))
        m_order.removeOne(uid);
}

void RecordMap::clear()
{
    m_order.clear();
    m_index.clear();
}

QList<WorkingRecord> RecordMap::records() const
{
    QList<WorkingRecord> out;
    out.reserve(m_order.size());
    for (const QString &uid : m_order)
        out.append(m_index.value(uid));
    return out;
}

} // namespace vx::timesheets
