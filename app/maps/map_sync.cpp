/*
 * Downloads the map tables one after another and replaces each local table with the reply.
 * runMapDownload() walks the steps; runMapStep() locks a table, fetches its list, turns it into
 * rows with mapStepRows() and writes them with writeMapRows(). A second pair, convertMapElements()
 * and writeMapStep(), does the same work on elements already parsed into variants. Both ways share
 * the column lists and convertMapValues(), so they accept and refuse the same field values. A step
 * index picks the matching entry from several parallel lists.
 */
#include "maps/map_sync.h"

#include <QJsonDocument>
#include <QJsonParseError>
#include <cmath>

#include "core/errors.h"
#include "data/db_helper.h"
#include "data/json_list.h"
#include "data/models/staff_models.h"
#include "data/record_rules.h"
#include "data/sqlite.h"
#include "data/table_lock.h"
#include "data/tables/list_fetch.h"
#include "data/tables/table_download.h"
#include "maps/map_backend.h"
#include "maps/maps_log.h"
#include "session/http_client.h"

namespace vx::maps {

namespace {

enum class Kind { Text, Size };
// One field of a step: the JSON key it is read from, the database column it is written to, and how
// its value is converted.
struct Column {
    QString key;
    QString column;
    Kind kind;
};

// Without a second name the column is called like the key; textColumn("UID", "uid") reads UID and
// writes uid.
Column textColumn(const char *key, const char *column = nullptr)
{
    return { QString::fromLatin1(key), QString::fromLatin1(column ? column : key), Kind::Text };
}
Column sizeColumn(const char *key)
{
    return { QString::fromLatin1(key), QString::fromLatin1(key), Kind::Size };
}

const QList<QList<Column>> &stepColumns()
{
    // Indexed like mapSyncSteps(), so a step added or moved there must change here too, and in the
    // key list of mapStepRows(). The order inside a step is also the order in which values are
    // added and bound, since rows carry them by position.
    static const QList<QList<Column>> columns {
        { textColumn("BoPhan"), textColumn("MaBP") },
        { textColumn("mapUID"), textColumn("nguoiDung"), textColumn("boPhan"),
            textColumn("tenBanDo"), textColumn("hinhAnhBanDo"), sizeColumn("chieuDaiMet"),
            sizeColumn("chieuCaoMet") },
        { textColumn("floorUID"), textColumn("mapUID"), textColumn("tenTang"),
            textColumn("hinhAnhTang"), sizeColumn("chieuDaiMet"), sizeColumn("chieuCaoMet"),
            sizeColumn("offsetX"), sizeColumn("offsetY") },
        { textColumn("zoneUID"), textColumn("floorUID"), textColumn("tenKhuVuc"),
            textColumn("cacDiemMoc"), textColumn("mauSac") },
        { textColumn("UID", "uid"), textColumn("MapProject", "mapProject"),
            textColumn("NguoiDung", "nguoiDung"), textColumn("HoTen", "hoTen"),
            textColumn("VaiTro", "vaiTro") },
        { textColumn("UID", "uid"), textColumn("MapList", "mapList"),
            textColumn("MapFloor", "mapFloor"), textColumn("MapZone", "mapZone"),
            textColumn("ViTri", "viTri") },
    };
    return columns;
}

QVariant sizeValue(const QVariant &v)
{
    if (data::value::isNull(v))
        return QVariant();
    // Goes through the text form, so a number sent as a text is accepted as well.
    const auto d = data::value::parseDecimal(data::value::textForm(v));
    // NaN and the infinities are no size: stored as null like any other non-number.
    if (!d || !std::isfinite(*d))
        return QVariant();
    return *d;
}

} // namespace

const QList<MapSyncStep> &mapSyncSteps()
{
    // The last text of a step is the start of its refusal message; runMapStep() appends the HTTP
    // status to it.
    static const QList<MapSyncStep> steps {
        { QStringLiteral("/projectlist/"), QStringLiteral("projectlist"),
            QStringLiteral("Đang lấy danh sách dự án..."),
            QStringLiteral("Failed to load projects: ") },
        { QStringLiteral("/maplist"), QStringLiteral("Map_List"),
            QStringLiteral("Đang lấy danh sách bản đồ..."),
            QStringLiteral("Failed to load map list: ") },
        { QStringLiteral("/mapfloor"), QStringLiteral("Map_Floor"),
            QStringLiteral("Đang lấy danh sách tầng..."),
            QStringLiteral("Failed to load map floors: ") },
        { QStringLiteral("/mapzone"), QStringLiteral("Map_Zone"),
            QStringLiteral("Đang lấy danh sách khu vực..."),
            QStringLiteral("Failed to load map zones: ") },
        { QStringLiteral("/mapstaff"), QStringLiteral("Map_Staff"),
            QStringLiteral("Đang lấy danh sách nhân viên bản đồ..."),
            QStringLiteral("Failed to load map staff: ") },
        { QStringLiteral("/mapposition"), QStringLiteral("Map_Position"),
            QStringLiteral("Đang lấy danh sách vị trí bản đồ..."),
            QStringLiteral("Failed to load map positions: ") },
    };
    return steps;
}

namespace {

// A column's value of one element: a text (null or missing: ""), or a size.
template <class ValueAt, class Append>
void convertMapValues(int stepIndex, const ValueAt &valueAt, const Append &append)
{
    // Appends one value per column in list order. When a field is refused, the earlier ones have
    // already been appended, so the caller must drop the unfinished row.
    const QList<Column> &columns = stepColumns().at(stepIndex);
    for (int i = 0; i < columns.size(); ++i) {
        const Column &c = columns[i];
        const QVariant v = valueAt(i);
        if (c.kind == Kind::Size) {
            append(c.column, sizeValue(v));
        } else if (data::value::isNull(v)) {
            append(c.column, QVariant(QString("")));
        } else if (data::value::isText(v)) {
            append(c.column, QVariant(v.toString()));
        } else {
            // A value that is neither null nor text is refused in a text column, not converted,
            // and that fails the whole step.
            throw FormatError(QStringLiteral("Trường %1 không phải chuỗi: %2")
                                  .arg(c.key, data::value::textForm(v)));
        }
    }
}

void logMapProblem(int stepIndex, const Error &e, const QVariantMap &element)
{
    // Just logs; the callers throw the error on afterwards.
    qCInfo(lcMaps).noquote() << QStringLiteral("Error converting ")
            + mapSyncSteps().at(stepIndex).table + QStringLiteral(" record: ") + e.message();
    qCInfo(lcMaps).noquote() << QStringLiteral("Problematic record: ")
            + QString::fromUtf8(QJsonDocument::fromVariant(element).toJson(QJsonDocument::Compact));
}

} // namespace

data::ColumnMap convertMapElement(int stepIndex, const QVariant &element)
{
    if (element.metaType().id() != QMetaType::QVariantMap)
        throw FormatError(QStringLiteral("Phần tử không phải đối tượng JSON"));
    const QVariantMap object = element.toMap();
    const QList<Column> &columns = stepColumns().at(stepIndex);
    data::ColumnMap row;
    row.reserve(size_t(columns.size()));
    // A missing key gives an invalid variant, which is handled like null. The row keeps the column
    // order that writeMapStep() binds by.
    convertMapValues(
        stepIndex, [&](int i) { return object.value(columns[i].key); },
        [&](const QString &column, const QVariant &v) { row.append(column, v); });
    return row;
}

data::TableRows mapStepRows(int stepIndex, const QByteArray &body)
{
    const MapSyncStep &step = mapSyncSteps().at(stepIndex);
    QByteArray list;
    try {
        list = data::listReply(body);
    } catch (const FormatError &e) {
        // Thrown again with the table's name in the message, keeping the original detail.
        throw FormatError(
            QStringLiteral("Dữ liệu %1 không phải danh sách JSON").arg(step.table), e.detail());
    }
    const QList<Column> &columns = stepColumns().at(stepIndex);
    QStringList names;
    data::json::KeyPlan plan;
    std::vector<int> slots;
    for (const Column &c : columns) {
        names << c.column;
        // slots[i] belongs to columns[i]; the conversion below looks values up through this
        // pairing.
        slots.push_back(plan.add(c.key));
    }
    data::TableRows rows(step.table, names);
    // The map tables take a repeated key as a failure of the step; the
    // project list replaces.
    if (stepIndex != 0)
        rows.insertPlain();
    // A record carries its table's key (the map, floor and zone UIDs); the
    // tables without one, at least one of their fields. A list without one
    // record (an error notice in a list, [{}]) keeps the table.
    const QString key = QStringList { QString(), QStringLiteral("mapUID"),
        QStringLiteral("floorUID"), QStringLiteral("zoneUID"), QString(), QString() }
                            .value(stepIndex);
    std::vector<int> recordSlots;
    // For step 1 this leaves just the slot of mapUID; for step 4, which has no key, it takes all
    // five.
    for (size_t i = 0; i < slots.size(); ++i)
        if (key.isEmpty() || columns[int(i)].key == key)
            recordSlots.push_back(slots[i]);
    qsizetype usable = 0;
    const auto visit = [&](qsizetype, const data::json::ObjectView &object) {
        // The break makes an element count once, however many of its fields are present.
        for (const int slot : recordSlots)
            if (object.rawText(slot).present || !data::value::isNull(object.value(slot))) {
                ++usable;
                break;
            }
        // Values are added without names, so they must come in the order given to TableRows above.
        // A refused field abandons the whole local row set, half-filled row included.
        try {
            convertMapValues(
                stepIndex, [&](int i) { return object.value(slots[size_t(i)]); },
                [&](const QString &, const QVariant &v) { rows.add(v); });
            rows.endRow();
        } catch (const Error &e) {
            logMapProblem(stepIndex, e, object.toMap());
            throw;
        }
    };
    const qsizetype elements = data::json::readObjects(list, plan, visit);
    // Checked before the rows are returned, so when this throws, runMapStep() never gets to the
    // write.
    data::requireUsableElement(elements, usable);
    return rows;
}

QCoro::Task<> writeMapRows(data::TableRows rows)
{
    std::vector<data::TableRows> tables;
    tables.push_back(std::move(rows));
    co_await data::replaceTables(std::move(tables));
}

// All or nothing: the first element that cannot be converted ends the call, and no shorter list is
// returned. For an element that is not an object the log shows an empty one, because toMap() then
// gives an empty map.
QList<data::ColumnMap> convertMapElements(int stepIndex, const QVariantList &elements)
{
    QList<data::ColumnMap> rows;
    rows.reserve(elements.size());
    for (const QVariant &element : elements) {
        try {
            rows.append(convertMapElement(stepIndex, element));
        } catch (const Error &e) {
            logMapProblem(stepIndex, e, element.toMap());
            throw;
        }
    }
    return rows;
}

// The rows must come from convertMapElement() with the same step index. Step 0 is read by column
// name and written through the helper; the other steps bind by position.
QCoro::Task<> writeMapStep(int stepIndex, QList<data::ColumnMap> rows)
{
    auto &db = data::DBHelper::instance();
    if (stepIndex == 0) {
        QList<data::ProjectListModel> projects;
        projects.reserve(rows.size());
        for (const data::ColumnMap &r : rows)
            projects.append({ r.value(QStringLiteral("BoPhan")).toString(),
                r.value(QStringLiteral("MaBP")).toString() });
        co_await db.replaceProjectList(std::move(projects));
        co_return;
    }
    // Table and columns are this file's constants; one prepared plain INSERT
    // per step, all rows in the transaction that clears the table.
    const QString table = mapSyncSteps().at(stepIndex).table;
    // Step 3, for example, gets five quoted names and five question marks. The values themselves
    // are bound and never become part of the SQL text.
    QStringList names, marks;
    for (const Column &c : stepColumns().at(stepIndex)) {
        names << sqlite::quoteIdentifier(c.column);
        marks << QStringLiteral("?");
    }
    const QString insert
        = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
              .arg(sqlite::quoteIdentifier(table), names.join(QStringLiteral(", ")),
                  marks.join(QStringLiteral(", ")));
    // The wait for the connection comes before the transaction opens. Nothing is awaited between
    // there and the commit, so no other coroutine of this thread can run in the middle of it.
    sqlite::Database *connection = co_await db.database();
    sqlite::Transaction tx(*connection);
    connection->execute(QStringLiteral("DELETE FROM ") + sqlite::quoteIdentifier(table));
    // Holding the shared pointer keeps the statement alive for as long as the reference below is
    // used.
    const std::shared_ptr<sqlite::Statement> held = connection->cached(insert);
    sqlite::Statement &statement = *held;
    try {
        for (const data::ColumnMap &r : rows) {
            // SQLite numbers its parameters from 1.
            int index = 1;
            for (const auto &entry : r)
                statement.bind(index++, entry.second);
            statement.run();
            statement.rewind();
        }
    } catch (...) {
        statement.reset();
        throw; // the transaction rolls back: the old rows stay
    }
    // The reset comes before the commit because SQLite refuses to commit while a writing statement
    // is unfinished.
    statement.reset();
    tx.commit();
}

QCoro::Task<> runMapStep(int stepIndex, QString username)
{
    const MapSyncStep &step = mapSyncSteps().at(stepIndex);
    // Taken before the request and kept in the coroutine's frame until the step ends, so it spans
    // both the fetch and the write.
    const data::TableLock lock = co_await data::lockTable(step.table);
    const QUrl url = stepIndex == 0
        ? backendUrl(step.path, username, QStringLiteral("tên người dùng"))
        : backendUrl(step.path);
    data::FetchRule fetch;
    fetch.only200 = true;
    // The refusal text is copied into the lambda. Status 404 on step 0 gives "Exception: Failed to
    // load projects: 404".
    fetch.refusedText = [refusal = step.refusal](const http::Response &response) -> QString {
        return QStringLiteral("Exception: ") + refusal + QString::number(response.status);
    };
    const QByteArray body = co_await data::fetchList(url, fetch);
    // Every element read before the table is touched.
    data::TableRows rows = mapStepRows(stepIndex, body);
    co_await writeMapRows(std::move(rows));
}

QCoro::Task<bool> runMapDownload(QString username, std::function<bool(const QString &)> status)
{
    for (int i = 0; i < mapSyncSteps().size(); ++i) {
        // The status callback is asked before each step, and false stops the download there. Steps
        // already finished stay written, since each one replaces its own table; the same holds
        // when a later step throws.
        if (!status(mapSyncSteps().at(i).statusText))
            co_return false;
        co_await runMapStep(i, username);
    }
    // Reached just when no step was declined and none threw.
    co_return true;
}

} // namespace vx::maps
