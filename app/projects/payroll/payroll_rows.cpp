/*
 * Works out a month's payroll rows from time sheet rows, without touching the database or the
 * network. planPayroll() groups the time sheets by worker and project, compares the groups with
 * the existing payroll rows and sorts the outcome into rows to create, rows to update and UIDs to
 * delete. computePayrollRow() does the sums for one group, and payrollUploadObject() turns such a
 * row into the JSON object for the upload. Bad months, bad days and incomplete payroll rows throw,
 * so a caller gets either a whole plan or none.
 */
#include "projects/payroll/payroll_rows.h"

#include "core/number_text.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QRandomGenerator>
#include <algorithm>
#include <stdexcept>

namespace vx::payroll {

namespace {

const QString kPayrollAllProjects = QStringLiteral("Tất cả");

// Missing, null and unreadable values all count 0, so one bad cell does not stop the month.
double payrollRowNumber(const QVariant &v)
{
    if (!v.isValid() || v.isNull())
        return 0.0;
    return vx::numtext::parseDecimal(v.toString()).value_or(0.0);
}

// PhanLoai counts only when stored as text.
double payrollRowPhanLoai(const QVariant &v)
{
    if (v.typeId() != QMetaType::QString)
        return 0.0;
    return vx::numtext::parseDecimal(v.toString()).value_or(0.0);
}

// Both "2024-03-05T07:30:00" and "2024-03-05 07:30" give 5. Anything without a valid date in front
// throws, because the day decides which period the row counts in.
int payrollRowDay(const QVariantMap &row)
{
    const QString ngay = row.value(QStringLiteral("Ngay")).toString();
    // SQLite's strftime also takes "yyyy-MM-dd HH:mm", so a time after a blank is allowed.
    const QString datePart = ngay.section(u'T', 0, 0).section(u' ', 0, 0);
    const QDate d = QDate::fromString(datePart, QStringLiteral("yyyy-MM-dd"));
    if (!d.isValid())
        throw std::runtime_error(
            QStringLiteral("Ngày không hợp lệ: \"%1\"").arg(ngay).toStdString());
    return d.day();
}

QString payrollText(const QVariantMap &row, const char *column)
{
    const QVariant v = row.value(QLatin1String(column));
    return v.isNull() ? QString() : v.toString();
}

} // namespace

// The days of the month less its Sundays: February 2024 has 29 days and 4 Sundays, so 25. An
// invalid month gives 0, which computePayrollRow() takes as no cap.
int congChuanToiDa(int year, int month)
{
    const QDate first(year, month, 1);
    if (!first.isValid())
        return 0;
    int days = first.daysInMonth();
    int count = days;
    for (int d = 1; d <= days; ++d)
        if (QDate(year, month, d).dayOfWeek() == Qt::Sunday)
            --count;
    return count;
}

// Adds up one worker's rows in one project. The caller has to pass rows of just that pair and
// month, as neither is checked against the rows here.
vx::data::ColumnMap computePayrollRow(const QString &uid, const QString &monthKey,
    const QString &maNV, const QString &project, int congChuan,
    const QList<QVariantMap> &timesheetRows)
{
    // The arrays are indexed by period: 0 is days 1 to 15, 1 is days 16 to 25, 2 is the rest of
    // the month. The last period has no columns of its own and shows only in the totals.
    double work[3] = {}, leave[3] = {}, ht12 = 0, ht34 = 0;
    double hv = 0, night = 0, cd = 0, ht = 0, overtime = 0, holiday = 0;
    for (const QVariantMap &row : timesheetRows) {
        const int day = payrollRowDay(row);
        const QVariant codeValue = row.value(QStringLiteral("CongThuongChu"));
        // A null code is read as "Ro", which matches none of the tests below; the row's day value,
        // overtime and CongLe still count.
        const QString code = codeValue.isNull() ? QStringLiteral("Ro") : codeValue.toString();
        const int p = day <= 15 ? 0 : (day <= 25 ? 1 : 2);
        work[p] += payrollRowPhanLoai(row.value(QStringLiteral("PhanLoai")));
        double l = 0;
        // A code can hold leave at its start and at its end, and both are added: "P/2+P/2" gives
        // 0.5 + 0.5 = 1.0, "X+P" gives 0 + 1.0. "P/2" is tested before "P", which it also starts
        // with.
        if (code.startsWith(QStringLiteral("P/2")))
            l = 0.5;
        else if (code.startsWith(u'P'))
            l = 1.0;
        if (code.endsWith(QStringLiteral("+P")))
            l += 1.0;
        else if (code.endsWith(QStringLiteral("+P/2")))
            l += 0.5;
        leave[p] += l;
        if (code == QStringLiteral("HV"))
            hv += 1;
        else if (code.startsWith(QStringLiteral("2HV")))
            hv += 2;
        else if (code.startsWith(QStringLiteral("3HV")))
            hv += 3;
        // "2XĐ" contains "XĐ" as well, so the outer test lets both in and the inner one picks 2 or
        // 1.
        if (code.contains(QStringLiteral("XĐ")))
            night += code.contains(QStringLiteral("2XĐ")) ? 2 : 1;
        if (code == QStringLiteral("CĐ"))
            cd += 1;
        if (code == QStringLiteral("HT")) {
            ht += 1;
            if (p == 0)
                ht12 += 1;
            else if (p == 1)
                ht34 += 1;
        }
        overtime += payrollRowNumber(row.value(QStringLiteral("NgoaiGioThuong")))
            + payrollRowNumber(row.value(QStringLiteral("NgoaiGioKhac")));
        holiday += payrollRowNumber(row.value(QStringLiteral("CongLe")));
    }
    // PhanLoai includes the leave, so leave is taken off to get the days worked. The floor at 0
    // matters when a code holds leave but its PhanLoai counted 0.
    const double tuan12 = std::max(work[0] - leave[0], 0.0);
    const double tuan34 = std::max(work[1] - leave[1], 0.0);
    double tongCong = std::max(work[0] + work[1] + work[2] - (leave[0] + leave[1] + leave[2]), 0.0);
    // The first advance depends on days worked up to day 15: 13 gives 1700000, 12.5 gives 1500000,
    // 9.5 gives nothing. The second has limits of 8 and 6 days for days 16 to 25.
    const double ung1 = tuan12 >= 13 ? 1700000.0 : (tuan12 >= 10 ? 1500000.0 : 0.0);
    const double ung2 = tuan34 >= 8 ? 1800000.0 : (tuan34 >= 6 ? 1600000.0 : 0.0);
    double ngoaiGio = overtime;
    // Days above the cap turn into overtime at 8 hours each. With a cap of 25 and 26.5 days, 1.5 *
    // 8 = 12 hours are added and the total is set to 25. The two period figures and the advances
    // keep their uncapped values.
    if (congChuan >= 1 && tongCong > congChuan) {
        ngoaiGio += (tongCong - congChuan) * 8.0;
        tongCong = congChuan;
    }
    const QDate first
        = QDate::fromString(monthKey + QStringLiteral("-01"), QStringLiteral("yyyy-MM-dd"));
    vx::data::ColumnMap m;
    m.reserve(31);
    m.append(QStringLiteral("UID"), uid);
    m.append(QStringLiteral("GiaiDoan"), first.toString(QStringLiteral("yyyy-MM-dd")));
    m.append(QStringLiteral("MaNV"), maNV);
    m.append(QStringLiteral("BoPhan"), project);
    m.append(QStringLiteral("MaBP"), project);
    m.append(QStringLiteral("CongChuanToiDa"), congChuan);
    m.append(QStringLiteral("Tuan_1va2"), tuan12);
    m.append(QStringLiteral("Phep_1va2"), leave[0]);
    m.append(QStringLiteral("HT_1va2"), ht12);
    m.append(QStringLiteral("Tuan_3va4"), tuan34);
    m.append(QStringLiteral("Phep_3va4"), leave[1]);
    m.append(QStringLiteral("HT_3va4"), ht34);
    m.append(QStringLiteral("Tong_Cong"), tongCong);
    m.append(QStringLiteral("Tong_Phep"), leave[0] + leave[1] + leave[2]);
    m.append(QStringLiteral("Tong_Le"), holiday);
    m.append(QStringLiteral("Tong_NgoaiGio"), ngoaiGio);
    m.append(QStringLiteral("Tong_HV"), hv);
    m.append(QStringLiteral("Tong_Dem"), night);
    m.append(QStringLiteral("Tong_CD"), cd);
    m.append(QStringLiteral("Tong_HT"), ht);
    // This total and the amounts in the loop below are 0 in every computed row, for updated rows
    // as much as for new ones.
    m.append(QStringLiteral("TongLuong"), 0);
    m.append(QStringLiteral("UngLan1"), ung1);
    m.append(QStringLiteral("UngLan2"), ung2);
    for (const char *c : { "ThanhToan3", "TruyLinh", "TruyThu", "Khac", "MucLuongThang",
             "MucLuongNgoaiGio", "MucLuongNgoaiGio2" })
        m.append(QLatin1String(c), 0);
    m.append(QStringLiteral("GhiChu"), QString());
    return m;
}

// Builds the upload object in the order of this table. The period columns change their names on
// the way, such as Tuan_1va2 to "1va2_Tuan"; a column the row lacks is sent as null, so every
// object has the same members.
nlohmann::ordered_json payrollUploadObject(const vx::data::ColumnMap &row)
{
    static const std::pair<const char *, const char *> members[] = {
        { "UID", "UID" },
        { "GiaiDoan", "GiaiDoan" },
        { "MaNV", "MaNV" },
        { "BoPhan", "BoPhan" },
        { "MaBP", "MaBP" },
        { "CongChuanToiDa", "CongChuanToiDa" },
        { "1va2_Tuan", "Tuan_1va2" },
        { "1va2_Phep", "Phep_1va2" },
        { "1va2_HT", "HT_1va2" },
        { "3va4_Tuan", "Tuan_3va4" },
        { "3va4_Phep", "Phep_3va4" },
        { "3va4_HT", "HT_3va4" },
        { "Tong_Cong", "Tong_Cong" },
        { "Tong_Phep", "Tong_Phep" },
        { "Tong_Le", "Tong_Le" },
        { "Tong_NgoaiGio", "Tong_NgoaiGio" },
        { "Tong_HV", "Tong_HV" },
        { "Tong_Dem", "Tong_Dem" },
        { "Tong_CD", "Tong_CD" },
        { "Tong_HT", "Tong_HT" },
        { "TongLuong", "TongLuong" },
        { "UngLan1", "UngLan1" },
        { "UngLan2", "UngLan2" },
        { "ThanhToan3", "ThanhToan3" },
        { "TruyLinh", "TruyLinh" },
        { "TruyThu", "TruyThu" },
        { "Khac", "Khac" },
        { "MucLuongThang", "MucLuongThang" },
        { "MucLuongNgoaiGio", "MucLuongNgoaiGio" },
        { "MucLuongNgoaiGio2", "MucLuongNgoaiGio2" },
        { "GhiChu", "GhiChu" },
    };
    nlohmann::ordered_json obj = nlohmann::ordered_json::object();
    for (const auto &[member, column] : members) {
        const QString c = QLatin1String(column);
        obj[member]
            = row.contains(c) ? vx::data::toOrderedJson(row.value(c)) : nlohmann::ordered_json();
    }
    return obj;
}

// Fills the pattern of a version 4 UUID; the dashes and the "4" stay as they are.
QString generatePayrollUuid()
{
    const qint64 t = QDateTime::currentMSecsSinceEpoch();
    QRandomGenerator gen(QRandomGenerator::global()->generate());
    QString out = QStringLiteral("xxxxxxxx-xxxx-4xxx-yxxx-xxxxxxxxxxxx");
    for (QChar &c : out) {
        if (c != u'x' && c != u'y')
            continue;
        const int r = int(gen.bounded(16));
        // Adding the time moves each random digit around the 16 values by the same amount, so they
        // stay equally likely.
        const int v = int((r + t) % 16);
        // The "y" place may only hold 8, 9, a or b, as the UUID variant requires: v = 13 gives 8 +
        // 1 = 9 there, but "d" in an "x" place.
        const int digit = c == u'x' ? v : 8 + (v % 4);
        c = QLatin1Char("0123456789abcdef"[digit]);
    }
    return out;
}

// Existing rows without matching time sheets are planned for deletion, so both lists have to cover
// the same projects. With time sheets of one project and payroll rows of the whole month, the rows
// of all other projects would be deleted.
PayrollPlan planPayroll(const QList<QVariantMap> &timesheetRows,
    const QList<QVariantMap> &existingRows, const QString &monthKey, const QString &project,
    const std::function<QString()> &newUid)
{
    const QStringList parts = monthKey.split(u'-');
    bool okY = false, okM = false;
    const int year = parts.value(0).toInt(&okY);
    const int month = parts.value(1).toInt(&okM);
    // Exactly two numeric parts are accepted: "2024-13" and "2024-03-01" both throw.
    if (parts.size() != 2 || !okY || !okM || month < 1 || month > 12)
        throw std::runtime_error(
            QStringLiteral("Tháng không hợp lệ: %1").arg(monthKey).toStdString());
    const int congChuan = congChuanToiDa(year, month);

    // worker -> project -> rows, keeping first appearance orders.
    QStringList workers, projectsSeen;
    QHash<QString, QStringList> projectsOfWorker;
    QHash<QString, QList<QVariantMap>> rowsOf; // key worker + '\n' + project
    for (const QVariantMap &row : timesheetRows) {
        const QString maNV = payrollText(row, "MaNV");
        const QString boPhan = payrollText(row, "BoPhan");
        if (maNV.isEmpty() || boPhan.isEmpty())
            continue;
        payrollRowDay(row); // a bad day fails the run before anything is written
        // The line break keeps worker and project apart, so "A1" with "2" and "A" with "12" get
        // different keys.
        const QString key = maNV + u'\n' + boPhan;
        if (!projectsOfWorker.contains(maNV))
            workers << maNV;
        QStringList &ps = projectsOfWorker[maNV];
        if (!ps.contains(boPhan))
            ps << boPhan;
        if (!projectsSeen.contains(boPhan))
            projectsSeen << boPhan;
        rowsOf[key] << row;
    }

    // The later of two rows for one worker and project wins.
    QHash<QString, QString> existingUid;
    QStringList existingOrder;
    for (const QVariantMap &row : existingRows) {
        const QString maNV = payrollText(row, "MaNV");
        const QString boPhan = payrollText(row, "BoPhan");
        // Time sheet rows without a worker or project are skipped, but a payroll row like that
        // stops the run, since it cannot be matched to anything.
        if (maNV.isEmpty() || boPhan.isEmpty())
            throw std::runtime_error("Dòng lương thiếu MaNV hoặc BoPhan");
        const QString key = maNV + u'\n' + boPhan;
        if (!existingUid.contains(key))
            existingOrder << key;
        existingUid[key] = payrollText(row, "UID");
    }

    // The choice of project limits only what is created and updated; the deletions below do not
    // look at it.
    const QStringList targets = (project.isEmpty() || project == kPayrollAllProjects)
        ? projectsSeen
        : QStringList { project };
    PayrollPlan plan;
    for (const QString &w : workers) {
        for (const QString &p : targets) {
            const QString key = w + u'\n' + p;
            auto it = rowsOf.constFind(key);
            if (it == rowsOf.constEnd())
                continue;
            // A pair that already has a payroll row keeps its UID and is updated, so repeated runs
            // do not pile up rows. newUid is called only for pairs without one.
            auto ex = existingUid.constFind(key);
            if (ex != existingUid.constEnd())
                plan.updated << computePayrollRow(
                    ex.value(), monthKey, w, p, congChuan, it.value());
            else
                plan.created << computePayrollRow(newUid(), monthKey, w, p, congChuan, it.value());
        }
    }
    for (const QString &key : existingOrder) {
        if (rowsOf.contains(key))
            continue;
        const QString uid = existingUid.value(key);
        // Deletions are sent by UID, so a row without one could not be named to the server.
        if (uid.isEmpty())
            throw std::runtime_error("Dòng lương cần xóa thiếu UID");
        plan.deleted << uid;
    }
    return plan;
}

} // namespace vx::payroll
