/*
 * Fills the checklist table from the first sheet of a workbook, and maps the table's columns to
 * ChecklistModel. Seeding runs only on an empty table: the bytes are awaited, parsed on a worker,
 * then turned row by row into column maps keyed by the header row and inserted in batches. The
 * database reference is used again after the awaits, so it must outlive the whole task.
 */
#include "data/checklist.h"

#include <QUuid>
#include <cmath>

#include "core/clock.h"
#include "core/errors.h"
#include "core/off_thread.h"
#include "core/uuid.h"
#include "core/xlsx_reader.h"
#include "data/db_helper.h"
#include "data/sqlite.h"
#include "session/multifile.h"

using namespace vx::data;

const Fields<ChecklistModel> &ChecklistModel::fields()
{
    using namespace rules;
    // Built once, on the first call. TASKID alone is required, matching taskId, the one member
    // that is not optional.
    static const Fields<ChecklistModel> f = {
        {"DUAN", &ChecklistModel::duan, text},
        {"VITRI", &ChecklistModel::vitri, text},
        {"WEEKDAY", &ChecklistModel::weekday, text},
        {"START", &ChecklistModel::start, text},
        {"END", &ChecklistModel::end, text},
        {"TASK", &ChecklistModel::task, text},
        {"TUAN", &ChecklistModel::tuan, text},
        {"THANG", &ChecklistModel::thang, text},
        {"NGAYBC", &ChecklistModel::ngayBC, date},
        {"TASKID", &ChecklistModel::taskId, requiredText},
    };
    return f;
}

namespace {

ChecklistInitializer::WorkbookSource &source()
{
    // One source for the whole process, empty until set. Do not replace it while a read is
    // awaited: a coroutine lambda's captures live inside this object.
    static ChecklistInitializer::WorkbookSource s;
    return s;
}

} // namespace

void ChecklistInitializer::setWorkbookSource(WorkbookSource s) { source() = std::move(s); }

QStringList ChecklistInitializer::getHeaders(const QVariantList &headerRow)
{
    QStringList headers;
    for (const QVariant &cell : headerRow)
        if (!value::isNull(cell))
            headers << value::textForm(cell).trimmed().toUpper();
    return headers;
}

bool ChecklistInitializer::isEmptyRow(const QVariantList &row)
{
    for (const QVariant &cell : row)
        if (!value::isNull(cell))
            return false;
    return true;
}

ColumnMap ChecklistInitializer::processRow(const QVariantList &row, const QStringList &headers)
{
    ColumnMap map;
    // Stops at the shorter of the two lists, so cells beyond the last header are ignored and a
    // short row simply lacks the later columns.
    for (int i = 0; i < headers.size() && i < row.size(); ++i) {
        const QVariant &cell = row[i];
        if (value::isNull(cell))
            continue;
        // For example, 45413.75 becomes 45413 days, which is 1 May 2024. A value of 1e7 or more in
        // size is kept as text instead.
        if (value::isDecimal(cell) && headers[i] == u"NGAYBC"
            && std::abs(cell.toDouble()) < 1e7) {
            // A spreadsheet day serial: days since 30 December 1899, the
            // fraction (time of day) dropped, at local midnight.
            const qint64 days = qint64(std::trunc(cell.toDouble()));
            const QDate day = QDate(1899, 12, 30).addDays(days);
            map.insert(headers[i], DateTime::localMidnight(day).toIso());
        } else {
            map.insert(headers[i], value::textForm(cell));
        }
    }
    // A missing TASKID reads as null here and gets a fresh id, so every row inserted has one.
    if (value::isNull(map.value(QStringLiteral("TASKID"))))
        map.insert(QStringLiteral("TASKID"), vx::newUuid());
    return map;
}

void ChecklistInitializer::insertBatch(vx::sqlite::Database &db, const QList<ColumnMap> &rows)
{
    vx::sqlite::Transaction tx(db); // joins the creation transaction
    for (const ColumnMap &row : rows)
        insertRow(db, QStringLiteral("checklist"), row);
    // Reached only when every insert succeeded; a throw from insertRow() skips it.
    tx.commit();
}

QCoro::Task<> ChecklistInitializer::initializeChecklistTable(vx::sqlite::Database &db)
{
    const auto count = db.query(QStringLiteral("SELECT COUNT(*) FROM checklist"));
    if (!count.isEmpty() && count.first().first().toLongLong() != 0)
        co_return;

    // A failure here carries the cache's own text ("Failed to retrieve file
    // content: ...") and, like any other, rolls the creation back.
    QByteArray bytes;
    if (source())
        bytes = co_await source()();
    else
        bytes = co_await MultiFileAccessUtility::getFileContent(QStringLiteral("checklist_data"));
    // Read on a worker: a large or hostile workbook takes its time there,
    // and the window goes on answering.
    QCoro::Task<vx::XlsxWorkbook> reading
        = vx::runOffThread([bytes = std::move(bytes)] { return vx::XlsxWorkbook::fromBytes(bytes); });
    const vx::XlsxWorkbook book = co_await std::move(reading);
    // A workbook without sheets is an error, whereas a first sheet without rows leaves the table
    // empty and succeeds.
    if (book.sheets.isEmpty())
        throw vx::FormatError(QStringLiteral("No sheet found in Excel file"));
    const vx::XlsxSheet &sheet = book.sheets.first();
    if (sheet.rowCount() == 0)
        co_return;

    const QStringList headers = getHeaders(sheet.rows[0]);
    QList<ColumnMap> pending;
    for (int r = 1; r < sheet.rowCount(); ++r) {
        const QVariantList &row = sheet.rows[r];
        // Blank rows must be dropped before processRow(), which would give them an id and so
        // insert a task with nothing else in it.
        if (isEmptyRow(row))
            continue;
        pending.append(processRow(row, headers));
        // 1,200 filled rows go in as 500, 500 and, after the loop, 200.
        if (pending.size() == BatchSize) {
            insertBatch(db, pending);
            pending.clear();
        }
    }
    if (!pending.isEmpty())
        insertBatch(db, pending);
}
