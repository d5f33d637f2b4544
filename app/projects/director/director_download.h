#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QDate>
#include <QString>
#include <QVariantList>
#include <QVariantMap>
#include <functional>
#include <optional>

#include "data/models/reports_models.h"
#include "data/models/staff_models.h"
#include "data/tables/table_rows.h"

// The director dashboards' downloads, apart from the screens: addresses,
// conversion of the backend's objects and the table writes. Every download
// converts everything it received before its table is touched and replaces
// the table in one transaction, so a failed step leaves the table as it was.
namespace vx::director {

inline constexpr auto MyRolePath = "/myrole/";
inline constexpr auto ProjectListPath = "/projectlist/";
inline constexpr auto StaffListPath = "/dscn/";
inline constexpr auto HistoryPath = "/historybaocao2/";
inline constexpr auto History2Path = "/historybaocao3/";

// Records are written in runs of this many, each with its own progress text.
inline constexpr int SaveRun = 100;
// The conversion reports its progress (and lets the screen draw) every so many elements.
inline constexpr int ProcessStep = 50;

// The backend address of `path` followed by the user name, percent-encoded
// as one path segment ("a/b" cannot reach another path).
QUrl directorUrl(const char *path, const QString &username);

// Before a list reply is read: FormatError when it is not a JSON array,
// "FormatException: …" when it is not JSON at all, "<what> tải về không phải
// một mảng JSON" when it is JSON of another kind.
void requireDirectorList(const QByteArray &body, const QString &what);

// One history object as a report row: each of the twelve text keys takes the
// text of its value (numbers as their decimal text, missing or null as "");
// "Ngay" is a day or a date and time read as local time, the download day at
// local midnight when missing or null. A "Ngay" that is not a date (or not a
// text) throws FormatError.
data::TaskHistoryModel directorHistoryRecord(const QVariantMap &element, const QDate &downloadDay);

// /projectlist/ objects: "BoPhan" and "MaBP" texts, missing or null as "".
// An element that is not an object, or a value that is neither text nor
// null, throws FormatError.
data::ProjectListModel directorProjectRecord(const QVariant &element);

struct HistoryConversion {
    QList<data::TaskHistoryModel> records;
    int elements = 0; // n: everything the answer held
};

// An element that did not convert, kept for the conversion's console line.
struct HistoryFailure {
    int index;
    QString error;
};

// A history reply read in one pass, before the conversion tells its progress:
// every element counted, each object that converts as its taskhistory row
// (the values directorHistoryRecord gives, texts as the reply's bytes), the
// failures kept, null and non-object elements passed over.
struct HistoryReading {
    data::TableRows rows;
    QList<HistoryFailure> failures;
    int elements = 0;
};

// Reads the reply straight from its body (data/json_list.h); FormatError when
// it is not a JSON array (the texts of requireDirectorList).
HistoryReading readHistory(const QByteArray &body, const QDate &downloadDay, const QString &what);

struct HistoryRows {
    data::TableRows rows;
    int elements = 0; // n: everything the answer held
};

// Downloaded projects and workers as their tables' rows, every object read
// before anything is written. A project that does not read is named on the
// console ("Error creating project model: ", "Problematic data: ") and fails
// the list; so does a worker without a text UID.
data::TableRows directorProjectRows(const QByteArray &body, const QString &what);
data::TableRows directorStaffRows(const QByteArray &body, const QString &what);

// The history conversion, yielding every ProcessStep elements: `status`
// gets "Processing record i of n...", then `pause` is awaited. Null and
// non-object elements are skipped; an element that fails its conversion is
// logged ("Error processing record #i: ...") and skipped.
QCoro::Task<HistoryConversion> convertHistory(QVariantList elements, QDate downloadDay,
    std::function<void(const QString &)> status, std::function<QCoro::Task<>()> pause);
// The same over a reply already read: its rows, once the failures are told.
QCoro::Task<HistoryRows> convertHistory(HistoryReading reading,
    std::function<void(const QString &)> status, std::function<QCoro::Task<>()> pause);

// Clears taskhistory and writes the rows in one transaction, in runs of
// SaveRun rows; before each run `status` gets "Saving records a-b of m...",
// after each `pause` is awaited, so the screen draws and takes input while a
// long download is written. On failure the table keeps its old rows and the
// error is thrown.
QCoro::Task<> replaceHistoryInRuns(data::TableRows rows,
    std::function<void(const QString &)> status, std::function<QCoro::Task<>()> pause = {});
// The same for records.
QCoro::Task<> replaceHistoryInRuns(QList<data::TaskHistoryModel> records,
    std::function<void(const QString &)> status, std::function<QCoro::Task<>()> pause = {});

} // namespace vx::director
