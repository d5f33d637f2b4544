/*
 * Turns a day code into the text of its day value and lists the codes on offer. A code is split
 * into a base and an optional leave suffix; the base is looked up in one constant table and the
 * suffix adds its share. The two public text functions differ only in how a code without a suffix
 * is written.
 */
#include "projects/timesheets/day_codes.h"

#include <QHash>

#include "core/number_text.h"

namespace vx::timesheets {

namespace {

// The text is stored beside the number because one decimal would lose part of it: 0.75 is kept as
// "0.75".
struct DayCodeEntry {
    double value;
    QString text;
};

const QHash<QString, DayCodeEntry> &dayCodeTable()
{
    static const QHash<QString, DayCodeEntry> table {
        { QStringLiteral("3X"), { 3, QStringLiteral("3.0") } },
        { QStringLiteral("2X"), { 2, QStringLiteral("2.0") } },
        { QStringLiteral("2XĐ"), { 2, QStringLiteral("2.0") } },
        { QStringLiteral("X"), { 1, QStringLiteral("1.0") } },
        { QStringLiteral("P"), { 1, QStringLiteral("1.0") } },
        { QStringLiteral("XĐ"), { 1, QStringLiteral("1.0") } },
        { QStringLiteral("CĐ"), { 1, QStringLiteral("1.0") } },
        { QStringLiteral("NL"), { 1, QStringLiteral("1.0") } },
        { QStringLiteral("3X/4"), { 0.75, QStringLiteral("0.75") } },
        { QStringLiteral("X/2"), { 0.5, QStringLiteral("0.5") } },
        { QStringLiteral("P/2"), { 0.5, QStringLiteral("0.5") } },
    };
    return table;
}

// "X/2+P/2" gives 0.5 + 0.5, so "1.0". A base outside the table counts as 0 but its suffix still
// adds: "Ro+P" gives "1.0".
QString timesheetDayValueText(const QString &code, bool keepTableText)
{
    const LeaveSuffix suffix = leaveSuffixOf(code);
    const QString base = extractCongThuongChuBase(code);
    const auto &table = dayCodeTable();
    const auto it = table.constFind(base);
    if (suffix == LeaveSuffix::None && keepTableText)
        return it == table.cend() ? QStringLiteral("0.0") : it->text;
    double value = it == table.cend() ? 0.0 : it->value;
    if (suffix == LeaveSuffix::Full)
        value += 1.0;
    else if (suffix == LeaveSuffix::Half)
        value += 0.5;
    return vx::numtext::oneDecimalText(value);
}

} // namespace

LeaveSuffix leaveSuffixOf(const QString &code)
{
    if (code.endsWith(QLatin1String("+P")))
        return LeaveSuffix::Full;
    if (code.endsWith(QLatin1String("+P/2")))
        return LeaveSuffix::Half;
    return LeaveSuffix::None;
}

QString suffixText(LeaveSuffix suffix)
{
    switch (suffix) {
    case LeaveSuffix::Full:
        return QStringLiteral("+P");
    case LeaveSuffix::Half:
        return QStringLiteral("+P/2");
    case LeaveSuffix::None:
        break;
    }
    return {};
}

// Cuts by the suffix lengths, 2 and 4: "X+P/2" leaves "X". Plain "P" and "P/2" have no plus sign,
// so they are bases and stay whole.
QString extractCongThuongChuBase(const QString &code)
{
    switch (leaveSuffixOf(code)) {
    case LeaveSuffix::Full:
        return code.left(code.size() - 2);
    case LeaveSuffix::Half:
        return code.left(code.size() - 4);
    case LeaveSuffix::None:
        break;
    }
    return code;
}

double baseDayValue(const QString &base)
{
    const auto &table = dayCodeTable();
    const auto it = table.constFind(base);
    return it == table.cend() ? 0.0 : it->value;
}

QString standardDayValueText(const QString &code)
{
    return timesheetDayValueText(code, true);
}

QString oneDecimalDayValueText(const QString &code)
{
    return timesheetDayValueText(code, false);
}

// Offered codes need no table entry; "Ro", "HT" or "HV" simply have the value 0. A new code that
// should count must also be added to dayCodeTable.
const QStringList &projectWorkerCodeOptions()
{
    static const QStringList codes { "X", "P", "XĐ", "X/2", "Ro", "HT", "NT", "CĐ", "NL", "Ô", "TS",
        "2X", "3X", "HV", "2HV", "3HV", "2XĐ", "3X/4", "P/2", "QLDV" };
    return codes;
}

// The project worker list without "3X/4" and "P/2".
const QStringList &allProjectsCodeOptions()
{
    static const QStringList codes { "X", "P", "XĐ", "X/2", "Ro", "HT", "NT", "CĐ", "NL", "Ô", "TS",
        "2X", "3X", "HV", "2HV", "3HV", "2XĐ", "QLDV" };
    return codes;
}

// Leaves out "X/2" as well, so it offers no part-day code.
const QStringList &projectWorker2CodeOptions()
{
    static const QStringList codes { "X", "P", "XĐ", "Ro", "HT", "NT", "CĐ", "NL", "Ô", "TS", "2X",
        "3X", "HV", "2HV", "3HV", "2XĐ", "QLDV" };
    return codes;
}

} // namespace vx::timesheets
