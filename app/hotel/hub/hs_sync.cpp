/*
 * Downloads the hotel tables from the backend into the local database and reads the installed and
 * published application versions. Each sync function builds its address with downloadUrl and
 * passes it to one of four templates, replaceAll, replaceHistory, upsert or replaceWhenNotEmpty,
 * which hold the rule for writing the table. All four take the table's lock, fetch the body, check
 * that it is a list, then write, and they log a failure before throwing it on to the caller.
 * Stamps are only read here, to fill the last_sync part of an address; storing a newer one after a
 * success is left to the caller.
 */
#include "hotel/hub/hs_sync.h"
#include "data/table_lock.h"

#include <QDateTime>
#include <QLoggingCategory>
#include <algorithm>
#include <type_traits>

#include "core/backend_url.h"
#include "core/clock.h"
#include "core/errors.h"
#include "core/http.h"
#include "core/settings.h"
#include "data/db_helper.h"
#include "data/json_list.h"
#include "data/models/catalogue_models.h"
#include "data/models/hotel_orders_models.h"
#include "data/models/warehouse_models.h"
#include "data/tables/table_download.h"
#include "data/tables/table_rows.h"
#include "session/http_client.h"
#include "platform/package_info.h"
#include "platform/preferences.h"
#include "platform/registry.h"

Q_LOGGING_CATEGORY(lcHotelSync, "vx.hotel.sync")

namespace vx::hotel {

using vx::data::DBHelper;

namespace {

// The two ids of a warehouse area as their text forms (a number id reads as its digits).
struct KhuVucKhoRow {
    std::optional<QString> khuVucKhoID;
    std::optional<QString> khoHangID;

    // Each entry ties a name in the reply to the member that receives it and the rule that
    // converts the value. The table is built on the first call and lives as long as the program,
    // so returning a reference is sound.
    static const vx::data::Fields<KhuVucKhoRow> &fields()
    {
        using namespace vx::data::rules;
        static const vx::data::Fields<KhuVucKhoRow> f = {
            {"khuVucKhoID", &KhuVucKhoRow::khuVucKhoID, convertedText},
            {"khoHangID", &KhuVucKhoRow::khoHangID, convertedText},
        };
        return f;
    }
};

// A storage location: ten text forms and the capacity as a whole number.
struct KhuVucKhoChiTietRow {
    std::optional<QString> chiTietID, khuVucKhoID, tang, tangSize, phong, ke, tangKe, gio, noiDung,
        viTri;
    std::optional<qint64> dungTich;

    static const vx::data::Fields<KhuVucKhoChiTietRow> &fields()
    {
        using namespace vx::data::rules;
        using M = KhuVucKhoChiTietRow;
        // dungTich is the one entry with wholeFromText and a number member; the other ten go
        // through convertedText, so the rule and the member's type must change together.
        static const vx::data::Fields<M> f = {
            {"chiTietID", &M::chiTietID, convertedText},
            {"khuVucKhoID", &M::khuVucKhoID, convertedText},
            {"tang", &M::tang, convertedText},
            {"tangSize", &M::tangSize, convertedText},
            {"phong", &M::phong, convertedText},
            {"ke", &M::ke, convertedText},
            {"tangKe", &M::tangKe, convertedText},
            {"gio", &M::gio, convertedText},
            {"noiDung", &M::noiDung, convertedText},
            {"viTri", &M::viTri, convertedText},
            {"dungTich", &M::dungTich, wholeFromText},
        };
        return f;
    }
};

// The two texts of a goods element that its download names on the console.
struct DSHangNames {
    std::optional<QString> uid;
    std::optional<QString> tenSanPham;

    static const vx::data::Fields<DSHangNames> &fields()
    {
        using namespace vx::data::rules;
        static const vx::data::Fields<DSHangNames> f = {
            {"uid", &DSHangNames::uid, convertedText},
            {"tenSanPham", &DSHangNames::tenSanPham, convertedText},
        };
        return f;
    }
};

void log(const QString &line) { qCInfo(lcHotelSync).noquote() << line; }

// A missing text is logged as the word null, which keeps it apart from an empty one.
QString shown(const std::optional<QString> &text) { return text ? *text : QStringLiteral("null"); }

// The reply's body; any status other than 200 (a 204 or 206 too) fails with
// the download's own text, "<failure> <status>".
QCoro::Task<QByteArray> fetchBody(QUrl url, QString failure)
{
    vx::data::FetchRule rule;
    rule.only200 = true;
    // The lambda holds its own copy of the failure text, so it does not depend on how long this
    // coroutine's parameter lives. With "... Status code: " and a 404 the message ends in "Status
    // code: 404".
    rule.refusedText = [failure](const vx::http::Response &r) -> QString {
        return failure + QString::number(r.status);
    };
    QByteArray body = co_await vx::data::fetchList(std::move(url), rule);
    co_return body;
}

// The reply as a list of objects, or the download fails with the table's
// own text: a reply of another shape (an error notice sent with a 200) must
// not count as done, or the group's stamps would pass rows never read.
QByteArray listOf(const QByteArray &body, const QString &name)
{
    try {
        return vx::data::listReply(body);
    } catch (const vx::FormatError &e) {
        // The new error names the table for the user but carries over the detail of the original
        // one, so the log can still show what was wrong with the reply.
        throw vx::FormatError(
            QStringLiteral("Dữ liệu %1 tải về không phải danh sách.").arg(name), e.detail());
    }
}

QString failureText(const QString &name)
{
    // The text ends in a blank because fetchBody appends the bare status number to it.
    return QStringLiteral("Exception: Failed to sync %1 data. Status code: ").arg(name);
}

void logFailure(const QString &name, const std::exception_ptr &error)
{
    qCWarning(lcHotelSync).noquote()
        << QStringLiteral("Error syncing %1 data: ").arg(name) + vx::describeError(error);
}

// `keyFields`: what makes an element a record (none: a table without a key,
// whose elements need one field of the record); a list without one keeps the
// table.
template <class M>
QCoro::Task<> replaceAll(QString name, QString table, QUrl url, QStringList keyFields)
{
    try {
        // The lock is taken before the request, not just before the write: otherwise an older
        // reply could be stored after a newer one. It is a local of the try block, so it is held
        // until the write has finished or failed.
        vx::data::TableLock lock = co_await vx::data::lockTable(table);
        const QString failedText = failureText(name);
        const QByteArray received = co_await fetchBody(std::move(url), failedText);
        QByteArray body;
        try {
            body = listOf(received, name);
        } catch (const vx::FormatError &) {
            // This only adds a line to the log. The rethrown error still reaches the outer
            // handler, which logs it a second time and passes it to the caller.
            log(QStringLiteral("Received non-list data for %1, sync aborted for this table.").arg(name));
            throw;
        }
        // Every element is read before the table is touched.
        vx::data::TableRows rows = vx::data::tableRowsFromReply<M>(body, table, keyFields);
        // With a plain INSERT a repeated key is an error and not a silent overwrite, so a list
        // holding the same key twice fails as a whole.
        rows.insertPlain();
        // The count must be taken now, because rows is moved into the vector below and holds
        // nothing dependable afterwards.
        const qsizetype count = rows.rowCount();
        std::vector<vx::data::TableRows> tables;
        tables.push_back(std::move(rows));
        // Clearing and filling happen in this one call, so the "cleared" line that follows is
        // logged only once the new rows are in place.
        co_await vx::data::replaceTables(std::move(tables));
        log(QStringLiteral("Local %1 table cleared.").arg(name));
        // An empty list is a valid reply here and has already emptied the table by this point;
        // replaceWhenNotEmpty treats the same reply the other way and keeps the rows.
        if (count == 0) {
            log(QStringLiteral("No %1 records received from server to insert after clearing.").arg(name));
            co_return;
        }
        // Compiled only into the DSHang download; for the other tables the block does not exist.
        if constexpr (std::is_same_v<M, vx::data::DSHangModel>) {
            log(QStringLiteral("Retrieved %1 DSHang items from server").arg(count));
            // An element that is no object was left out of the table: the
            // names are read past it.
            vx::data::ListOptions objectsOnly;
            objectsOnly.nonObject = [](qsizetype, const QVariant &) {};
            // This is a second pass over the same body, made only for the log. It reads the two
            // name fields as DSHangNames and does not touch the rows already stored.
            vx::data::forEachRecord<DSHangNames>(
                body,
                [](qsizetype, DSHangNames &&item, const auto &) {
                    log(QStringLiteral("Processing DSHang item - UID: ") + shown(item.uid)
                        + QStringLiteral(", tenSanPham: ") + shown(item.tenSanPham));
                },
                objectsOnly);
        }
        log(QStringLiteral("Inserted %1 new %2 records.").arg(count).arg(name));
    } catch (...) {
        logFailure(name, std::current_exception());
        // The caller has to see the failure too, so that it does not advance the table's stamp for
        // rows that were never stored.
        throw;
    }
}

// The whole history of an order table: replaced as replaceAll does, with the
// history download's own texts.
template <class M>
QCoro::Task<> replaceHistory(QString name, QString table, QUrl url, QStringList keyFields)
{
    try {
        // The lock is keyed by the table name, so a history download and the ordinary download of
        // the same table wait for each other although they use different templates.
        vx::data::TableLock lock = co_await vx::data::lockTable(table);
        const QString failure = QStringLiteral("Exception: Failed to sync %1 history. Status code: ").arg(name);
        const QByteArray received = co_await fetchBody(std::move(url), failure);
        const QByteArray body = listOf(received, name);
        vx::data::TableRows rows = vx::data::tableRowsFromReply<M>(body, table, keyFields);
        rows.insertPlain();
        // Read before the move below, as in replaceAll.
        const qsizetype count = rows.rowCount();
        std::vector<vx::data::TableRows> tables;
        tables.push_back(std::move(rows));
        co_await vx::data::replaceTables(std::move(tables));
        log(QStringLiteral("Local %1 table cleared for full history sync.").arg(name));
        // An empty history still clears the table; only the line with the count is left out.
        if (count > 0)
            log(QStringLiteral("Synced %1 %2 records (full history).").arg(count).arg(name));
    } catch (...) {
        qCWarning(lcHotelSync).noquote()
            << QStringLiteral("Error syncing %1 history: ").arg(name) + vx::describeError(std::current_exception());
        throw;
    }
}

// The elements that read, and the failure of the first that did not (elements
// before it are still written, one by one).
template <class M> std::pair<QList<M>, std::exception_ptr> readUntilFailure(const QByteArray &body)
{
    QList<M> records;
    // Stays null when every element was read, and the caller tests it as a flag.
    std::exception_ptr failure;
    try {
        vx::data::forEachRecord<M>(
            body, [&](qsizetype, M &&r, const vx::data::json::ObjectView &) { records.append(std::move(r)); });
    } catch (...) {
        // The error is kept instead of thrown so that the records collected so far survive. If the
        // third of five elements cannot be read, the result is two records and that element's
        // error; the last two are not looked at.
        failure = std::current_exception();
    }
    return {std::move(records), failure};
}

// `key` gives a record's key or nothing, and `write` stores one record under that key. Both are
// taken by value because a coroutine keeps its own copies of value parameters across suspensions,
// while a reference could outlive what it points to.
template <class M, class Key, class Write>
QCoro::Task<> upsert(QString name, QString table, QUrl url, Key key, Write write)
{
    try {
        vx::data::TableLock lock = co_await vx::data::lockTable(table);
        const QString failedText = failureText(name);
        const QByteArray received = co_await fetchBody(std::move(url), failedText);
        const QByteArray body = listOf(received, name);
        // The whole reply is read before the first write, but a read error is held back until the
        // readable elements before it have been stored.
        std::pair<QList<M>, std::exception_ptr> read = readUntilFailure<M>(body);
        const QList<M> records = std::move(read.first);
        const std::exception_ptr failure = read.second;
        // A list of which no element carries the key ([{}], notices) writes nothing.
        const qsizetype keyed = std::count_if(
            records.cbegin(), records.cend(), [&](const M &r) { return key(r).has_value(); });
        // Only the case of no key at all is caught here, before any write. A list where some
        // elements have keys passes and is judged element by element in the loop.
        vx::data::requireUsableElement(records.size(), keyed);
        // There is no transaction around this loop, so each write stands by itself. With the keys
        // A, none, C the record A is stored, the second element throws and C is never reached.
        for (const M &record : records) {
            const std::optional<QString> id = key(record);
            if (!id)
                throw vx::FormatError(QStringLiteral("%1 element without its key").arg(name));
            // `write` takes the record and the key by value, so its coroutine works on copies and
            // may move them on to the database call.
            QCoro::Task<> written = write(record, *id);
            co_await std::move(written);
        }
        // The held-back read error comes out only now, after the good elements are written. The
        // download then counts as failed and the success line below is not logged.
        if (failure)
            std::rethrow_exception(failure);
        log(QStringLiteral("Synced %1 %2 records.").arg(records.size()).arg(name));
    } catch (...) {
        logFailure(name, std::current_exception());
        throw;
    }
}

// Areas and locations: replaced only by a non-empty list; elements without
// both ids (or with an empty one) are skipped.
template <class M, class Valid, class Describe>
QCoro::Task<bool> replaceWhenNotEmpty(QString name, QString table, QUrl url, Valid valid, Describe describe)
{
    try {
        vx::data::TableLock lock = co_await vx::data::lockTable(table);
        const QString failedText = failureText(name);
        const QByteArray reply = co_await fetchBody(std::move(url), failedText);
        const QByteArray body = listOf(reply, name);
        // The columns come from the row type and not from the reply, so a field that M does not
        // list is not stored.
        vx::data::TableRows rows(table, vx::data::columnNames<M>());
        rows.insertPlain();
        // Lines are logged in the order the download works: the count and a
        // sample, then each element kept or skipped.
        QStringList lines;
        // The lines and the sample are gathered while reading and logged afterwards, because the
        // total has to be logged first and is known only at the end. If reading throws, none of
        // them is logged.
        QString sample;
        qsizetype received = 0;
        vx::data::forEachRecord<M>(body, [&](qsizetype, M &&r, const vx::data::json::ObjectView &object) {
            // Made from the whole object and not from the record, so a skipped element shows in
            // the log with all the fields it came with.
            const QString text = vx::data::value::textForm(QVariant(object.toMap()));
            // The increment counts every element, kept or skipped, while the comparison uses the
            // old value and so holds for the first one only.
            if (received++ == 0)
                sample = text;
            // `describe` reads the two ids without checking them, so it may run only on a record
            // that `valid` has accepted.
            if (valid(r)) {
                lines << describe(r);
                rows.addRecord(r);
            } else {
                lines << QStringLiteral("Skipping invalid %1 record: ").arg(name) + text;
            }
        });
        log(QStringLiteral("Received %1 %2 records from API").arg(received).arg(name));
        log(QStringLiteral("Sample data: ") + (received == 0 ? QStringLiteral("No data") : sample));
        // Returning here, before replaceTables, is what keeps the old rows when the server sends
        // an empty list. The caller gets false, not an error.
        if (received == 0) {
            log(QStringLiteral("No %1 data received from server or empty list").arg(name));
            co_return false;
        }
        for (const QString &line : lines)
            log(line);
        // Elements that were all skipped are no list of areas: the table keeps its rows.
        vx::data::requireUsableElement(received, rows.rowCount());
        std::vector<vx::data::TableRows> tables;
        tables.push_back(std::move(rows));
        // Reached with at least one valid row. Of three elements with one lacking an id, two
        // replace the table and the third is left only as a "Skipping" line in the log.
        const qint64 stored = co_await vx::data::replaceTables(std::move(tables));
        log(QStringLiteral("After sync: %1 %2 records in database").arg(stored).arg(name));
        co_return true;
    } catch (...) {
        logFailure(name, std::current_exception());
        throw;
    }
}

// An empty id is refused like a missing one, since it could not identify a row.
bool filled(const std::optional<QString> &s) { return s && !s->isEmpty(); }

} // namespace

QString readStamp(const char *key)
{
    const auto stored
        = vx::platform::Registry::get<vx::platform::Preferences>().getString(QString::fromLatin1(key));
    // A stamp that was never stored reads as the fixed early default, so a first download asks for
    // everything since 2023-01-01 and needs no special case.
    return stored ? *stored : QString::fromLatin1(stamp::Default);
}

// The time is written as it is given, with no change of zone, so the caller must pass local time
// to match the other stamps. HH is the 24-hour form: seven past two in the afternoon gives
// "14:07:00".
QString stampText(const QDateTime &time) { return time.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")); }

QUrl downloadUrl(
    const char *path, const std::optional<QString> &user, const std::optional<QString> &stampValue)
{
    // The parts are joined as plain bytes with no slash added, so a path that is followed by a
    // user name must end in "/" itself.
    QByteArray pathAndQuery(path);
    if (user)
        pathAndQuery += vx::http::encodeComponent(*user);
    // Only blanks need escaping, as the digits, "-" and ":" of a stamp may stand in a query.
    // "2023-01-01 00:00:00" becomes "?last_sync=2023-01-01%2000:00:00".
    if (stampValue)
        pathAndQuery += "?last_sync=" + stampValue->toUtf8().replace(" ", "%20");
    return vx::backendUrl(pathAndQuery);
}

QCoro::Task<> syncDonHang(QString user)
{
    // The stamp is read before replaceAll waits for the lock, so a download that had to wait still
    // asks from the stamp it found when it started.
    const QUrl url = downloadUrl("/hoteldonhang/", user, readStamp(stamp::DonHang));
    // An element counts as an order only through soPhieu; the detail lines below use uid for the
    // same purpose.
    const QStringList key { QStringLiteral("soPhieu") };
    co_await replaceAll<vx::data::DonHangModel>(
        QStringLiteral("DonHang"), QStringLiteral("donhang"), url, key);
}

QCoro::Task<> syncChiTietDon(QString user)
{
    const QUrl url = downloadUrl("/hotelchitietdon/", user, readStamp(stamp::ChiTietDon));
    const QStringList key { QStringLiteral("uid") };
    co_await replaceAll<vx::data::ChiTietDonModel>(
        QStringLiteral("ChiTietDon"), QStringLiteral("chitietdon"), url, key);
}

QCoro::Task<> syncDonHangHistory(QString user)
{
    // The fixed start takes the place of the stored stamp, so the request does not depend on
    // earlier downloads, and the rows go into the same table that syncDonHang fills.
    const QUrl url = downloadUrl("/hoteldonhangall/", user, QString::fromLatin1(HistoryStart));
    const QString name = QStringLiteral("DonHang"), table = QStringLiteral("donhang");
    const QStringList key { QStringLiteral("soPhieu") };
    co_await replaceHistory<vx::data::DonHangModel>(name, table, url, key);
}

QCoro::Task<> syncChiTietDonHistory(QString user)
{
    const QUrl url = downloadUrl("/hotelchitietdonall/", user, QString::fromLatin1(HistoryStart));
    const QString name = QStringLiteral("ChiTietDon"), table = QStringLiteral("chitietdon");
    const QStringList key { QStringLiteral("uid") };
    co_await replaceHistory<vx::data::ChiTietDonModel>(name, table, url, key);
}

QCoro::Task<> syncDSHang()
{
    const QUrl url = downloadUrl("/hoteldshang/", std::nullopt, readStamp(stamp::DSHang));
    // With no key field named, replaceAll accepts an element as a record when it has at least one
    // of the record's fields.
    const QStringList noKey; // the table has none
    co_await replaceAll<vx::data::DSHangModel>(
        QStringLiteral("DSHang"), QStringLiteral("dshang"), url, noKey);
}

QCoro::Task<> syncLoHang()
{
    const QUrl url = downloadUrl("/hotellohang/", std::nullopt, readStamp(stamp::LoHang));
    const QStringList noKey; // the table has none
    co_await replaceAll<vx::data::LoHangModel>(
        QStringLiteral("LoHang"), QStringLiteral("lohang"), url, noKey);
}

QCoro::Task<> syncGiaoDichKho()
{
    using M = vx::data::GiaoDichKhoModel;
    const QUrl url = downloadUrl("/hotelgiaodichkho/", std::nullopt, readStamp(stamp::GiaoDichKho));
    // The table name is also the key of the lock, so any other writer has to use exactly this
    // spelling to be kept out.
    co_await upsert<M>(
        QStringLiteral("GiaoDichKho"), QStringLiteral("giaodikhkho"), url,
        [](const M &r) { return r.giaoDichID; },
        [](M r, QString id) -> QCoro::Task<> {
            DBHelper &db = DBHelper::instance();
            // The look-up decides between update and insert, which makes a repeated download
            // harmless: a row stored last time is updated and not inserted twice. The lock held by
            // upsert covers both steps.
            const auto found = co_await db.getGiaoDichKhoById(id);
            if (found) {
                co_await db.updateGiaoDichKho(std::move(r));
            } else {
                co_await db.insertGiaoDichKho(std::move(r));
            }
        });
}

QCoro::Task<> syncGiaoHang()
{
    using M = vx::data::GiaoHangModel;
    const QUrl url = downloadUrl("/hotelgiaohang/", std::nullopt, readStamp(stamp::GiaoHang));
    co_await upsert<M>(
        QStringLiteral("GiaoHang"), QStringLiteral("giaohang"), url, [](const M &r) { return r.uid; },
        [](M r, QString id) -> QCoro::Task<> {
            DBHelper &db = DBHelper::instance();
            const auto found = co_await db.getGiaoHangByUID(id);
            if (found) {
                co_await db.updateGiaoHang(std::move(r));
            } else {
                // The insert for this table takes a column map where the update takes the record
                // itself, hence the conversion in this branch only.
                vx::data::ColumnMap values = r.toMap();
                co_await db.insertGiaoHang(std::move(values));
            }
        });
}

QCoro::Task<> syncKho()
{
    using M = vx::data::KhoModel;
    const QUrl url = downloadUrl("/hotelkho/", std::nullopt, readStamp(stamp::Kho));
    // khoHangID is the key both for the check in upsert and for the look-up below; the two must
    // name the same column, or an existing row would be inserted again.
    co_await upsert<M>(
        QStringLiteral("Kho"), QStringLiteral("kho"), url, [](const M &r) { return r.khoHangID; },
        [](M r, QString id) -> QCoro::Task<> {
            DBHelper &db = DBHelper::instance();
            const auto found = co_await db.getKhoById(id);
            if (found) {
                co_await db.updateKho(std::move(r));
            } else {
                co_await db.insertKho(std::move(r));
            }
        });
}

QCoro::Task<> syncTonKho()
{
    using M = vx::data::TonKhoModel;
    const QUrl url = downloadUrl("/hoteltonkho/", std::nullopt, readStamp(stamp::TonKho));
    co_await upsert<M>(
        QStringLiteral("TonKho"), QStringLiteral("tonkho"), url, [](const M &r) { return r.tonKhoID; },
        [](M r, QString id) -> QCoro::Task<> {
            DBHelper &db = DBHelper::instance();
            const auto found = co_await db.getTonKhoById(id);
            if (found) {
                co_await db.updateTonKho(std::move(r));
            } else {
                co_await db.insertTonKho(std::move(r));
            }
        });
}

QCoro::Task<> syncKhuVucKho()
{
    // The stamp is only written to the log here. The request below carries none, so the server is
    // asked for the full list each time.
    log(QStringLiteral("Syncing KhuVucKho data. Last sync: ") + readStamp(stamp::KhuVucKho));
    const QUrl url = downloadUrl("/hotelkhuvuckho", std::nullopt, std::nullopt);
    // The result is dropped, so the caller cannot tell an empty reply from a stored one;
    // syncKhuVucKhoChiTiet passes it on.
    co_await replaceWhenNotEmpty<KhuVucKhoRow>(QStringLiteral("KhuVucKho"), QStringLiteral("khuvuckho"),
        url, [](const KhuVucKhoRow &r) { return filled(r.khuVucKhoID) && filled(r.khoHangID); },
        [](const KhuVucKhoRow &r) -> QString {
            return QStringLiteral("Processing KhuVucKho: ") + *r.khuVucKhoID + QStringLiteral(" for warehouse ")
                + *r.khoHangID;
        });
}

QCoro::Task<bool> syncKhuVucKhoChiTiet()
{
    log(QStringLiteral("Syncing KhuVucKhoChiTiet data"));
    const QUrl url = downloadUrl("/hotelkhuvuckhochitiet", std::nullopt, std::nullopt);
    // The location's own id and its area's id are both required; the other fields may be missing
    // without the row being skipped.
    const bool stored = co_await replaceWhenNotEmpty<KhuVucKhoChiTietRow>(
        QStringLiteral("KhuVucKhoChiTiet"), QStringLiteral("khuvuckhochitiet"), url,
        [](const KhuVucKhoChiTietRow &r) { return filled(r.chiTietID) && filled(r.khuVucKhoID); },
        [](const KhuVucKhoChiTietRow &r) -> QString {
            return QStringLiteral("Processing KhuVucKhoChiTiet: ") + *r.chiTietID + QStringLiteral(" for khu vuc ")
                + *r.khuVucKhoID;
        });
    co_return stored;
}

// ---------------------------------------------------------------- version

AppVersion AppVersion::fromString(const QString &text)
{
    // The first "+" divides the text. In "2.0.1+45" it stands at index 5, so the version is
    // "2.0.1" and the build is 45.
    const qsizetype plus = text.indexOf(QLatin1Char('+'));
    if (plus < 0)
        throw vx::FormatError(QStringLiteral("FormatException: no build number in \"%1\"").arg(text));
    // The build is parsed as a number and not kept as text, so that builds compare by value: as
    // text "9" would come after "10".
    const auto build = vx::data::value::parseWholeNumber(QStringView(text).mid(plus + 1));
    if (!build)
        throw vx::FormatError(
            QStringLiteral("FormatException: the build number of \"%1\" is not a whole number").arg(text));
    return AppVersion {text.left(plus), *build};
}

// The inverse of fromString: version "2.0.1" with build 45 gives "2.0.1+45" again.
QString AppVersion::toString() const { return version + QLatin1Char('+') + QString::number(build); }

AppVersion installedVersion()
{
    const auto &package = vx::platform::Registry::get<vx::platform::PackageInfo>();
    const QString build = package.buildNumber();
    // The package supplies the build number as text, so it goes through the same parser as the
    // published one and the two can be compared.
    const auto number = vx::data::value::parseWholeNumber(build);
    if (!number)
        throw vx::FormatError(QStringLiteral("FormatException: invalid build number \"%1\"").arg(build));
    return AppVersion {package.version(), *number};
}

QCoro::Task<std::optional<AppVersion>> fetchPublishedVersion()
{
    vx::http::Request request;
    request.url = vx::http::join(
        vx::Settings::current().requireText(QString::fromLatin1(vx::setting::WebHostUrl)), VersionFilePath);
    // Asks caches on the way to check with the server first, so that a newly published version is
    // not hidden by a stored copy.
    request.headers = {{"Cache-Control", "no-cache"}};
    // Five seconds in all, not five without a byte.
    request.timeout = vx::Delay::current().scaled(std::chrono::milliseconds(5000));
    // The deadline bounds the whole exchange. It copies the scaled timeout, so both move together
    // when the delays are scaled.
    request.deadline = request.timeout;
    const vx::http::Response response = co_await vx::http::send(std::move(request));
    // A refused request gives an empty result, while a reply with status 200 and a malformed text
    // throws from fromString below.
    if (response.status != 200)
        co_return std::nullopt;
    // Trimming matters because a text file often ends in a line break, which would otherwise be
    // part of the build number.
    co_return AppVersion::fromString(QString::fromUtf8(response.body).trimmed());
}

} // namespace vx::hotel

