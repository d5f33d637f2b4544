/*
 * Reads machine reports from taskhistory, either counted per department or row by row, and turns
 * results into a rate text and a row colour. Both queries share one WHERE clause, whose three
 * placeholders take the topic, the start day and the end day in that order. The done mark serves
 * the issue count in SQL as well as the colour choice.
 */
#include "projects/planning/machine_overview.h"

#include "core/errors.h"
#include "data/db_helper.h"

namespace vx::machines {

QString machineTopic()
{
    return QStringLiteral("M\u00e1y m\u00f3c");
}

QString doneMark()
{
    return QStringLiteral("\u2714\uFE0F");
}

QString resolutionRate(qint64 issues, qint64 unresolved)
{
    if (issues <= 0)
        return QStringLiteral("N/A");
    // Tenths of a percent in whole numbers, so 56.25 becomes 56.3 and not
    // whatever the binary double happens to hold.
    const qint64 num = (issues - unresolved) * 1000;
    // Doubling and adding the divisor rounds halves up on the magnitude: 16 issues with 7
    // unresolved give (18000 + 16) / 32 = 563, shown as 56.3%.
    const qint64 mag = ((num < 0 ? -num : num) * 2 + issues) / (2 * issues);
    const qint64 tenths = num < 0 ? -mag : mag;
    const qint64 whole = (tenths < 0 ? -tenths : tenths) / 10;
    const qint64 frac = (tenths < 0 ? -tenths : tenths) % 10;
    // The sign is written separately because whole can be 0: 200 issues with 201 unresolved give
    // -5 tenths, shown as -0.5%.
    return QStringLiteral("%1%2.%3%")
        .arg(tenths < 0 ? QStringLiteral("-") : QString())
        .arg(whole)
        .arg(frac);
}

QColor machineStatusColor(const QString &ketQua)
{
    if (ketQua == doneMark())
        return QColor::fromRgbF(0.298, 0.686, 0.314, 0.1);
    if (ketQua == QStringLiteral("\u26A0\uFE0F"))
        return QColor::fromRgbF(1.0, 0.922, 0.231, 0.2);
    if (ketQua == QStringLiteral("\u274C"))
        return QColor::fromRgbF(0.957, 0.263, 0.212, 0.1);
    return Qt::transparent;
}

namespace {

const char *const kMachineWhere
    = " FROM taskhistory WHERE PhanLoai = ? AND date(Ngay) BETWEEN ? AND ?";

qint64 machineCount(const QVariant &value, const char *column)
{
    bool ok = false;
    const qint64 n = value.toLongLong(&ok);
    // toLongLong would round a double and parse a numeric string, so both are turned away by type;
    // a null fails through ok.
    if (!ok || value.typeId() == QMetaType::Double || value.typeId() == QMetaType::QString)
        throw vx::FormatError(
            QStringLiteral("%1 is not a whole number").arg(QLatin1String(column)));
    return n;
}

} // namespace

QCoro::Task<QList<MachineSummaryRow>> loadMachineSummary(QDate start, QDate end)
{
    // A NULL KetQua makes the comparison NULL, takes the ELSE branch and counts in total_reports
    // only.
    const QString sql
        = QStringLiteral("SELECT BoPhan, COUNT(*) as total_reports,"
                         " SUM(CASE WHEN KetQua != ? THEN 1 ELSE 0 END) as issue_count,"
                         " SUM(CASE WHEN KetQua != ? AND (GiaiPhap IS NULL OR trim(GiaiPhap) = '') "
                         "THEN 1 ELSE 0 END)"
                         " as unresolved_count")
        + QLatin1String(kMachineWhere) + QStringLiteral(" GROUP BY BoPhan ORDER BY BoPhan");
    // Bound by position: the two marks belong to the SELECT part, ahead of the shared WHERE.
    QVariantList args { doneMark(), doneMark(), machineTopic(),
        start.toString(QStringLiteral("yyyy-MM-dd")), end.toString(QStringLiteral("yyyy-MM-dd")) };
    const QList<QVariantMap> rows = co_await vx::data::DBHelper::instance().rawQuery(sql, args);
    QList<MachineSummaryRow> out;
    for (const QVariantMap &row : rows) {
        MachineSummaryRow s;
        s.boPhan = row.value(QStringLiteral("BoPhan")).toString();
        s.totalReports = machineCount(row.value(QStringLiteral("total_reports")), "total_reports");
        s.issueCount = machineCount(row.value(QStringLiteral("issue_count")), "issue_count");
        s.unresolvedCount
            = machineCount(row.value(QStringLiteral("unresolved_count")), "unresolved_count");
        out << s;
    }
    co_return out;
}

QCoro::Task<QList<QVariantMap>> loadMachineReports(QDate start, QDate end)
{
    // ChiTiet comes back under the key YeuCau.
    const QString sql = QStringLiteral("SELECT UID, NguoiDung, Ngay, Gio, BoPhan, ViTri, ChiTiet "
                                       "as YeuCau, KetQua, GiaiPhap,"
                                       " HinhAnh")
        + QLatin1String(kMachineWhere) + QStringLiteral(" ORDER BY date(Ngay) DESC, Gio DESC");
    QVariantList args { machineTopic(), start.toString(QStringLiteral("yyyy-MM-dd")),
        end.toString(QStringLiteral("yyyy-MM-dd")) };
    co_return co_await vx::data::DBHelper::instance().rawQuery(sql, args);
}

} // namespace vx::machines
