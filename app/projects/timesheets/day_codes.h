#pragma once

#include <QString>
#include <QStringList>

// Day codes of the time sheets ("X" a day worked, "X/2" half a day, "Ro" no
// work, ...), their leave suffixes ("+P" adds a day of leave, "+P/2" half a
// day) and the text of the day value stored beside them in PhanLoai.
namespace vx::timesheets {

enum class LeaveSuffix { None, Full, Half };

// "+P" is tested first: a code ending in "+P/2" ends in "2", never in "+P".
LeaveSuffix leaveSuffixOf(const QString &code);
QString suffixText(LeaveSuffix suffix);

// The code without its suffix (_extractCongThuongChuBase).
QString extractCongThuongChuBase(const QString &code);

// The value of a base code (exact match, case and accents count); 0 for any
// other text.
double baseDayValue(const QString &base);

// The day value text (_calculatePhanLoaiFromCongThuong): the table's own text
// without a suffix ("0.75" for 3X/4), one decimal with one ("1.8" for 3X/4+P).
QString standardDayValueText(const QString &code);
// Always one decimal ("0.8" for 3X/4): the form the daily grids write for
// the edited record.
QString oneDecimalDayValueText(const QString &code);

// The codes each screen offers, in order.
const QStringList &projectWorkerCodeOptions(); // 20: ProjectWorker, ProjectWorkerAdmin
const QStringList &allProjectsCodeOptions(); // 18: AllProjectsView
const QStringList &projectWorker2CodeOptions(); // 17: ProjectWorker2

} // namespace vx::timesheets
