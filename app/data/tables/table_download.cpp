/*
 * Turns a fetched reply into rows for the local tables and guards the stored rows against replies
 * that are not record lists. listReply first brings the body to the text of a JSON list, then
 * forEachUsableElement walks it, passes the records on and leaves out the rest; both throw
 * FormatError before anything is written. replaceRowByRow is the separate path for records already
 * in hand, where single rows may be refused. The text functions give screens a line for each step
 * and for a failure.
 */
#include "data/tables/table_download.h"

#include <QLoggingCategory>

#include "core/errors.h"
#include "core/json_variant.h"
#include "data/db_helper.h"
#include "data/json_list.h"
#include "data/record_rules.h"
#include "data/sqlite.h"
#include "session/http_client.h"

Q_LOGGING_CATEGORY(lcTableDownload, "vx.data.download")

namespace vx::data {

QString downloadStepText(DownloadStep step)
{
    switch (step) {
    case DownloadStep::Fetching:
        return QStringLiteral("Đang tải dữ liệu...");
    case DownloadStep::Saving:
        return QStringLiteral("Đang lưu dữ liệu...");
    }
    // Reached only by a value outside the enum. Without a default case the compiler can warn when
    // a new step has no text.
    return {};
}

// An exception_ptr can be told apart by type only by throwing it again. It must not be null, as
// rethrowing a null pointer is undefined. The format and database texts promise that the old data
// is kept, so code that throws these types must do so before its commit.
QString downloadFailureText(const std::exception_ptr &error)
{
    try {
        std::rethrow_exception(error);
    } catch (const vx::NetworkError &) {
        return QStringLiteral("Không kết nối được máy chủ. Vui lòng kiểm tra mạng và thử lại.");
    } catch (const vx::HttpError &e) {
        return QStringLiteral("Máy chủ báo lỗi %1 khi tải dữ liệu.").arg(e.status());
    } catch (const vx::FormatError &) {
        return QStringLiteral("Dữ liệu tải về không đúng định dạng. Dữ liệu cũ được giữ nguyên.");
    } catch (const vx::DbError &) {
        return QStringLiteral("Không lưu được dữ liệu vào máy. Dữ liệu cũ được giữ nguyên.");
    } catch (...) {
        return QStringLiteral("Tải dữ liệu thất bại: ") + vx::describeError(error);
    }
}

namespace {

bool carriesKeys(const QVariantMap &object, const QStringList &keys)
{
    // Without this, an empty key list would pass the loop and any lone object, even {}, would
    // count as a record.
    if (keys.isEmpty())
        return false;
    for (const QString &key : keys) {
        const auto found = object.constFind(key);
        if (found == object.constEnd() || found->isNull())
            return false;
    }
    return true;
}

QString replyPreview(const QByteArray &body)
{
    // The cut is made in bytes, so it may split a character, which then decodes to a replacement
    // mark; that is enough for a log. simplified() folds line breaks so the preview stays on one
    // line.
    return QString::fromUtf8(body.left(80)).simplified();
}

} // namespace

QByteArray listReply(const QByteArray &body, const ReplyForms &forms)
{
    // A list is returned before the decode below, so its elements are first parsed by the code
    // that reads the list.
    if (json::opensList(body))
        return body;
    const QString wrongShape = QStringLiteral("Dữ liệu tải về không phải danh sách bản ghi.");
    QVariant value;
    try {
        value = vx::json::decode(body);
    } catch (const vx::Error &e) {
        throw vx::FormatError(wrongShape, QStringLiteral("reply is not JSON: ") + e.detail());
    }
    // With nullIsNone a null reply becomes "[]"; otherwise it falls through to the last throw.
    if (value.isNull() && forms.nullIsNone)
        return QByteArrayLiteral("[]");
    if (value.metaType().id() == QMetaType::QVariantMap) {
        const QVariantMap object = value.toMap();
        if (carriesKeys(object, forms.objectKeys)
            && (!forms.objectAccepted || forms.objectAccepted(object))) {
            // The object's own text, so its numbers keep their form.
            const qsizetype start = body.indexOf('{');
            // The body decoded to an object, so the first brace is its own opening and mid() drops
            // only what stands before it. With UID as the key field, {"UID":"a"} becomes
            // [{"UID":"a"}].
            return QByteArray("[") + body.mid(start) + QByteArray("]");
        }
        throw vx::FormatError(wrongShape,
            QStringLiteral("reply is an object without the record's keys (%1): %2")
                .arg(forms.objectKeys.join(QStringLiteral(", ")), replyPreview(body)));
    }
    throw vx::FormatError(wrongShape, QStringLiteral("reply is not a list: ") + replyPreview(body));
}

void requireUsableElement(qsizetype elements, qsizetype usable)
{
    // 5 elements with 0 usable throws; 5 with 1 passes, and so does 0 with 0, a truly empty list.
    if (elements > 0 && usable == 0)
        throw vx::FormatError(
            QStringLiteral("Dữ liệu tải về không có bản ghi hợp lệ. Dữ liệu cũ được giữ nguyên."),
            QStringLiteral("none of the %1 elements of the reply is a usable record")
                .arg(elements));
}

UsableElement::UsableElement(const json::KeyPlan &plan, const QStringList &keys, bool every)
    : m_every(every)
{
    for (const QString &key : keys) {
        const int slot = plan.slotOf(key);
        // The assertion is active in debug builds only. Otherwise a slot below 0 is kept and
        // operator() counts that field as not carried.
        Q_ASSERT_X(slot >= 0, "UsableElement", "a key field the record does not read");
        m_slots.push_back(slot);
    }
}

bool UsableElement::operator()(const json::ObjectView &object) const
{
    for (const int slot : m_slots) {
        const bool carried
            = slot >= 0 && (object.rawText(slot).present || !value::isNull(object.value(slot)));
        // One test serves both modes. When every key is needed, the first missing one settles the
        // answer as false; when any field will do, the first one carried settles it as true.
        if (carried != m_every)
            return carried;
    }
    // Getting here means all keys were carried (true) or no field was (false). An empty slot list
    // accepts nothing.
    return m_every && !m_slots.empty();
}

qsizetype forEachUsableElement(const QByteArray &list, const json::KeyPlan &plan,
    const UsableElement &usable,
    const std::function<void(qsizetype, const json::ObjectView &)> &visit, const QString &what,
    const std::function<void(qsizetype)> &progress, const json::NonObject &nonObject)
{
    qsizetype records = 0;
    qsizetype noObject = 0;
    qsizetype noRecord = 0;
    const qsizetype elements = json::readObjects(
        list, plan,
        [&](qsizetype i, const json::ObjectView &object) {
            if (!usable(object)) {
                ++noRecord;
                return;
            }
            // Counted after the visit, so an object that throws while being read ends the walk and
            // is never taken as a record.
            visit(i, object);
            ++records;
        },
        progress,
        [&](qsizetype i, const QVariant &element) {
            if (nonObject)
                nonObject(i, element);
            ++noObject;
        });
    if (noObject + noRecord > 0)
        // One line for the list: a large list of notices would flood the log.
        qCWarning(lcTableDownload).noquote()
            << QStringLiteral("%1: left out %2 of %3 elements that are no record (%4 no object, "
                              "%5 without the record's key or fields)")
                   .arg(what)
                   .arg(noObject + noRecord)
                   .arg(elements)
                   .arg(noObject)
                   .arg(noRecord);
    // Comes after the warning, so the counts are in the log even when this throws.
    requireUsableElement(elements, records);
    // The number of elements, not of records: a list of three records, one {} and one number logs
    // 2 left out of 5 and gives 5.
    return elements;
}

QCoro::Task<QByteArray> fetchListBody(QUrl url, vx::http::Headers headers)
{
    FetchRule rule;
    rule.headers = std::move(headers);
    QByteArray body = co_await fetchList(std::move(url), rule);
    co_return body;
}

QCoro::Task<qsizetype> replaceRowByRow(
    QString table, QStringList columns, std::vector<TableRows> rows)
{
    sqlite::Database *db = co_await DBHelper::instance().database();
    // From here to the commit there is no co_await, so no other coroutine on this thread can run
    // inside the open transaction. Keep it that way.
    sqlite::Transaction tx(*db);
    // The table name is copied, not moved, because the error text below still needs it.
    TableRows(table, std::move(columns)).store(*db); // clears the table
    qsizetype skipped = 0;
    for (const TableRows &row : rows) {
        db->exec(QStringLiteral("SAVEPOINT vx_row"));
        try {
            // Each entry must have been built with clearNothing(), as replaceSkippingRefusedRows
            // does; otherwise storing it would clear the rows stored before it.
            row.store(*db);
        } catch (const vx::DbError &e) {
            // Throws in turn when the failure ended the whole transaction.
            db->exec(QStringLiteral("ROLLBACK TO vx_row"));
            qCWarning(lcTableDownload).noquote()
                << QStringLiteral("Error inserting individual record: ") + vx::errorDetail(e);
            ++skipped;
        }
        // Needed on both paths: in SQLite, ROLLBACK TO undoes the row but leaves the savepoint
        // open, and unreleased savepoints would nest with each refused row.
        db->exec(QStringLiteral("RELEASE vx_row"));
    }
    // With three rows, two refusals commit the third and give 2, while three refusals throw. An
    // empty input passes and commits the cleared table.
    if (!rows.empty() && skipped == qsizetype(rows.size()))
        // The transaction is rolled back: the table keeps its rows.
        throw vx::DbError(
            QStringLiteral("Không lưu được bản ghi nào vào bảng %1. Dữ liệu cũ được giữ nguyên.")
                .arg(table),
            QStringLiteral("the table refused all %1 rows").arg(rows.size()));
    tx.commit();
    co_return skipped;
}

} // namespace vx::data
