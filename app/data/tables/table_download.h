#pragma once

// A list download into local tables, the one form every module's download
// takes: fetch the list, read every object with the record's rules straight
// from the reply, then replace the table's rows in one transaction. Nothing is
// written before every object has been read, so on any failure the table
// keeps its old rows.
//
//   const qint64 n = co_await vx::data::downloadIntoTable<KhoModel>(
//       url, QStringLiteral("kho"), [&](vx::data::DownloadStep s) { status->setText(stepText(s));
//       });

#include <QByteArray>
#include <QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVariantMap>
#include <exception>
#include <functional>
#include <vector>

#include "core/http.h"
#include "data/db_helper.h"
#include "data/table_lock.h"
#include "data/tables/list_fetch.h"
#include "data/tables/table_rows.h"

namespace vx::data {

enum class DownloadStep {
    Fetching, // waiting for the backend
    Saving, // converting the objects and replacing the rows
};

using DownloadProgress = std::function<void(DownloadStep)>;

// The Vietnamese line a screen shows for a step.
QString downloadStepText(DownloadStep step);

// The Vietnamese line a screen shows for a failed download (a network
// failure, a status, a list that does not read, a database failure).
QString downloadFailureText(const std::exception_ptr &error);

// The forms a step's reply may take beside a JSON list of objects. A reply of
// any other shape fails the step: its table keeps its rows, no stamp is
// written and the step's screen shows its failure, never a success.
struct ReplyForms {
    // A lone object counts as a list of that one record only when it carries
    // each of these keys with a value other than null: the record's key
    // fields. None given: a lone object fails the step.
    QStringList objectKeys;
    // When given, a lone object counts only when this accepts it too (the
    // work-request accounts: only the signed-in user's own account).
    std::function<bool(const QVariantMap &)> objectAccepted;
    // Whether null is a list of none, which empties the table: only for the
    // steps whose reply may be null.
    bool nullIsNone = false;
};

// `body` as the text of a JSON list of objects: a list as it is, a lone
// object that `forms` accepts as a list of one, null as the empty list where
// `forms` allows it. A bare value (a number, a text, true), an object of
// other keys, null otherwise, or a body that is not JSON throws
// vx::FormatError (the technical detail goes with it to the log).
QByteArray listReply(const QByteArray &body, const ReplyForms &forms = {});

// A list of `elements` that gave no usable record (every one was left out)
// throws vx::FormatError, so the table keeps its rows; an empty list passes
// and empties the table where its step says so.
void requireUsableElement(qsizetype elements, qsizetype usable);

// The one-row TableRows of replaceSkippingRefusedRows stored after `table`
// is cleared, each under its own savepoint.
QCoro::Task<qsizetype> replaceRowByRow(
    QString table, QStringList columns, std::vector<TableRows> rows);

// Which objects of a list are records: those that carry each of `keyFields`
// with a value other than null (the record's key); with no key fields, for a
// table without a key, those that carry at least one field record M reads.
// An object of other keys (an error notice, {}) is no record.
class UsableElement {
public:
    template <class M>
    static UsableElement of(const json::KeyPlan &plan, const QStringList &keyFields)
    {
        QStringList keys = keyFields;
        if (keys.isEmpty())
            for (const Field<M> &f : M::fields())
                if (f.reads())
                    keys << f.key();
        return UsableElement(plan, keys, !keyFields.isEmpty());
    }
    bool operator()(const json::ObjectView &object) const;

private:
    UsableElement(const json::KeyPlan &plan, const QStringList &keys, bool every);
    std::vector<int> m_slots;
    bool m_every = true;
};

// Calls `visit(index, object)` for each element of `list` that `usable` takes
// for a record, in list order, and gives the number of elements the list
// held. An element that is no object, or an object that is no record, is left
// out and the number left out is logged once, naming `what`; `nonObject`, when
// given, hears of each element that is no object first (and may throw). A
// list of elements none of which is a record throws vx::FormatError
// (requireUsableElement), so its table keeps its rows. What `visit` throws
// passes through: an object that is a record but does not read fails the list.
qsizetype forEachUsableElement(const QByteArray &list, const json::KeyPlan &plan,
    const UsableElement &usable,
    const std::function<void(qsizetype, const json::ObjectView &)> &visit, const QString &what,
    const std::function<void(qsizetype)> &progress = {}, const json::NonObject &nonObject = {});

// GETs `url` with the authenticated client and gives the reply's body. A
// status outside 200–299 throws HttpError, no answer throws NetworkError.
QCoro::Task<QByteArray> fetchListBody(QUrl url, vx::http::Headers headers = {});

// The rows of `table` from a step's reply, by the reply rule: `body` read as
// listReply reads it and every record of it (UsableElement with `keyFields`)
// read by M, the first that does not read throwing; elements that are no
// record are left out (forEachUsableElement), and a list none of whose
// elements is one throws vx::FormatError, so the table keeps its rows.
template <class M>
TableRows tableRowsFromReply(const QByteArray &body, QString table, const QStringList &keyFields,
    const ReplyForms &forms = {}, const ListOptions &options = {})
{
    const QByteArray list = listReply(body, forms);
    TableRows rows(table, columnNames<M>());
    rows.reserve(list.size());
    const RecordRowReader<M> reader(options);
    const UsableElement usable = UsableElement::of<M>(reader.keys(), keyFields);
    forEachUsableElement(
        list, reader.keys(), usable,
        [&](qsizetype, const json::ObjectView &object) { reader.addRow(rows, object); }, table,
        options.progress, options.nonObject);
    return rows;
}

// Replaces `table` by `records` in one transaction, each row on its own: a
// row the table refuses is logged and left out, the others are stored. When
// records were given and the table took none of them, it keeps its old rows
// and vx::DbError is thrown. Gives the number of rows left out.
template <class M>
QCoro::Task<qsizetype> replaceSkippingRefusedRows(QString table, QList<M> records)
{
    std::vector<TableRows> rows;
    rows.reserve(size_t(records.size()));
    for (const M &record : records) {
        TableRows one(table, columnNames<M>());
        one.clearNothing();
        one.addRecord(record);
        rows.push_back(std::move(one));
    }
    const qsizetype skipped
        = co_await replaceRowByRow(std::move(table), columnNames<M>(), std::move(rows));
    co_return skipped;
}

// Downloads the list at `url` into `table`, each object read by record M
// straight from the reply (data/json_list.h), the rows bound by column
// position; gives the number of rows stored. An element that is no record
// (UsableElement with `keyFields`) is left out. A body that is not a JSON
// list, a record M does not read, or a list none of whose elements is a
// record throws vx::FormatError before anything is written. The table's lock
// is held from the request to the commit (data/table_lock.h).
template <class M>
QCoro::Task<qint64> downloadIntoTable(
    QUrl url, QString table, DownloadProgress progress = {}, QStringList keyFields = {})
{
    const TableLocks locks = co_await lockTables({ table });
    if (progress)
        progress(DownloadStep::Fetching);
    const QByteArray body = co_await fetchListBody(std::move(url));
    if (progress)
        progress(DownloadStep::Saving);
    std::vector<TableRows> tables;
    tables.push_back(tableRowsFromReply<M>(body, std::move(table), keyFields));
    const qint64 stored = co_await replaceTables(std::move(tables));
    co_return stored;
}

// The form for a step that reads its own way, fills several tables, or pages
// through a list: `read(body)` turns each fetched body into the tables' rows
// (with tableRowsFromJson / forEachRecord), and once every page has read, all
// of them replace their tables in one transaction.
template <class Read>
QCoro::Task<qint64> downloadIntoTables(QList<QUrl> pages, Read read, DownloadProgress progress = {},
    vx::http::Headers headers = {})
{
    if (progress)
        progress(DownloadStep::Fetching);
    std::vector<TableRows> tables;
    for (const QUrl &page : pages) {
        const QByteArray body = co_await fetchListBody(page, headers);
        for (TableRows &rows : read(body))
            tables.push_back(std::move(rows));
    }
    if (progress)
        progress(DownloadStep::Saving);
    const qint64 stored = co_await replaceTables(std::move(tables));
    co_return stored;
}

} // namespace vx::data
