/*
 * Carries map reports and work schedules from the backend to SQLite, and derives from them what
 * the report map shows: dots, dates, areas and counts. A fetch returns the raw JSON body,
 * mapReportRows() or scheduleRows() checks it and turns it into positional table rows, and a write
 * function replaces the stored rows in one transaction. Doing the conversion first means an
 * unusable reply fails before any delete. SyncPeriods decides when a half-day's download is due.
 * The statistics read the stored tables and fall back to question marks on failure, while dots
 * move by repeated calls on shared random and polygon helpers.
 */
#include "maps/map_report_logic.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QSet>
#include <QStringList>
#include <cmath>
#include <cstring>
#include <random>

#include "core/clock.h"
#include "core/errors.h"
#include "core/prefs.h"
#include "core/uuid.h"
#include "data/db_helper.h"
#include "data/json_list.h"
#include "data/record_rules.h"
#include "data/sqlite.h"
#include "data/tables/list_fetch.h"
#include "data/tables/table_download.h"
#include "maps/map_backend.h"
#include "maps/map_geometry.h"
#include "maps/maps_log.h"
#include "platform/preferences.h"
#include "session/http_client.h"

namespace vx::maps {

namespace {

// Feeds every random choice of the dots from one 64-bit engine, so a given seed replays the same
// sequence of draws. Each draw advances the engine, which makes the order of calls part of the
// result.
class SeededDotRandom final : public DotRandom {
public:
    explicit SeededDotRandom(quint64 seed)
        : m_engine(seed)
    {
    }
    double next() override { return m_uniform(m_engine); }

private:
    std::mt19937_64 m_engine;
    // Draws from the half-open range 0 to 1, which the box and corner calculations below scale to
    // their own ranges.
    std::uniform_real_distribution<double> m_uniform { 0.0, 1.0 };
};

struct ReportBox {
    double minX, maxX, minY, maxY;
};

// Starts from the first corner and widens the box with each point. `corners` must not be empty,
// because first() is read without a check; both callers return or throw earlier for fewer than
// three corners.
ReportBox reportBoundsOf(const QList<QPointF> &corners)
{
    ReportBox b { corners.first().x(), corners.first().x(), corners.first().y(),
        corners.first().y() };
    for (const QPointF &p : corners) {
        b.minX = std::min(b.minX, p.x());
        b.maxX = std::max(b.maxX, p.x());
        b.minY = std::min(b.minY, p.y());
        b.maxY = std::max(b.maxY, p.y());
    }
    return b;
}

// Takes two draws, x before y, and scales each to the box's side. With minX 2, maxX 6 and a draw
// of 0.25, x is 2 + 0.25 * 4 = 3. The point is inside the box but not necessarily inside the
// polygon, so callers test it again.
QPointF reportPointInBox(const ReportBox &b, DotRandom &random)
{
    const double x = b.minX + random.next() * (b.maxX - b.minX);
    const double y = b.minY + random.next() * (b.maxY - b.minY);
    return { x, y };
}

QString reportJsonText(const QVariant &element)
{
    // A QJsonDocument can hold only an object or an array at its top, so anything but a map is
    // wrapped in a list first: the number 5 is logged as [5].
    return QString::fromUtf8(QJsonDocument::fromVariant(
        element.metaType().id() == QMetaType::QVariantMap ? element : QVariantList { element })
                                 .toJson(QJsonDocument::Compact));
}

// One prepared INSERT OR REPLACE for rows of one column list, in batches.
void writeReportRows(sqlite::Database &connection, const QString &table,
    const QList<data::ColumnMap> &rows, const BatchProgress &progress)
{
    if (rows.isEmpty())
        return;
    QStringList names, marks;
    // The column list comes from the first row alone and the values below are bound by position,
    // so every row must hold the same columns in the same order.
    for (const auto &entry : rows.first()) {
        names << sqlite::quoteIdentifier(entry.first);
        marks << QStringLiteral("?");
    }
    const QString sql = QStringLiteral("INSERT OR REPLACE INTO %1 (%2) VALUES (%3)")
                            .arg(sqlite::quoteIdentifier(table), names.join(QStringLiteral(", ")),
                                marks.join(QStringLiteral(", ")));
    // The shared pointer keeps the cached statement alive for the whole loop. The statement
    // outlives this call in the cache, which is why both ways out reset it.
    const std::shared_ptr<sqlite::Statement> held = connection.cached(sql);
    sqlite::Statement &statement = *held;
    const int total = int(rows.size());
    try {
        for (int start = 0; start < total; start += ReportBatchSize) {
            const int end = std::min(total, start + ReportBatchSize);
            for (int i = start; i < end; ++i) {
                // SQLite numbers its bind parameters from 1, not 0.
                int index = 1;
                for (const auto &entry : rows.at(i))
                    statement.bind(index++, entry.second);
                statement.run();
                statement.rewind();
            }
            // Told once per batch with the rows written so far, the last batch being cut to the
            // total. If the batch size were 100, 250 rows would report 100, 200 and 250.
            if (progress)
                progress(end, total);
        }
    } catch (...) {
        // The reset comes before the rethrow so the cached statement is not left in the middle of
        // a run; the exception then skips the caller's commit.
        statement.reset();
        throw;
    }
    statement.reset();
}

// Runs a query whose single figure is named "n"; no row or a null figure counts as 0. The
// arguments are taken by value because a coroutine keeps its own copies while suspended, whereas
// references could outlive what they point to.
QCoro::Task<qint64> mapReportCountOf(QString sql, QVariantList args)
{
    const QList<QVariantMap> rows = co_await data::DBHelper::instance().rawQuery(sql, args);
    if (rows.isEmpty())
        co_return 0;
    const QVariant v = rows.first().value(QStringLiteral("n"));
    co_return v.isNull() ? 0 : v.toLongLong();
}

// The shared tail of the day's counting queries. It opens with a space because it is joined
// straight onto a SELECT list, and it takes two arguments in this order: the report kind, then the
// day. Conditions added after it bind from the third argument on. Wrapping both sides in date()
// lets a stored value with a time part still match the plain day.
const QString &todayReportsWhere()
{
    static const QString where
        = QStringLiteral(" FROM taskhistory WHERE PhanLoai = ? AND date(Ngay) = date(?)");
    return where;
}

} // namespace

// ---------------------------------------------------------------- dots

std::unique_ptr<DotRandom> makeDotRandom()
{
    quint64 seed = 0;
    try {
        const QByteArray bytes = RandomSource::current().bytes(int(sizeof seed));
        std::memcpy(&seed, bytes.constData(), sizeof seed);
    } catch (const std::exception &) {
        // Without random bytes the clock serves as the seed: the dots need variety, not
        // unpredictability, so a failing source does not stop the map.
        seed = quint64(QDateTime::currentMSecsSinceEpoch());
    }
    return std::make_unique<SeededDotRandom>(seed);
}

// The name outranks the flag, and "Máy" is tested before "Robot", so a name holding both gets
// IceSkate. `machine` only decides for names with neither word. The match is case-sensitive.
DotIcon dotIconFor(const QString &positionName, bool machine)
{
    if (positionName.contains(QStringLiteral("Máy")))
        return DotIcon::IceSkate;
    if (positionName.contains(QStringLiteral("Robot")))
        return DotIcon::Sparkles;
    return machine ? DotIcon::IceSkate : DotIcon::Person;
}

bool isMachinePosition(const QString &positionName, bool hasMachineReport, bool machineMap)
{
    return hasMachineReport || machineMap || positionName.contains(QStringLiteral("Máy"))
        || positionName.contains(QStringLiteral("Robot"));
}

// Start and target are the same point, so the dot stands still until setNewTarget() gives it
// somewhere to go. The icon is worked out from m_name because `name` has already been moved from;
// this needs m_name to be declared before m_icon in the class, as members are initialised in
// declaration order.
PositionDot::PositionDot(
    QString floor, bool reportedToday, bool machine, QPointF start, QString name)
    : m_name(std::move(name))
    , m_floor(std::move(floor))
    , m_current(start)
    , m_target(start)
    , m_reportedToday(reportedToday)
    , m_machine(machine)
    , m_icon(dotIconFor(m_name, machine))
{
}

QColor PositionDot::color() const
{
    return m_reportedToday ? QColor(0x43, 0xA0, 0x47) : QColor(0xE5, 0x39, 0x35);
}

// Picks a random point of the zone for the dot to drift to, by drawing from the bounding box until
// a point falls inside the polygon. With two corners or fewer the old target stays.
void PositionDot::setNewTarget(const QList<QPointF> &corners, DotRandom &random)
{
    if (corners.size() <= 2)
        return;
    const ReportBox box = reportBoundsOf(corners);
    for (int attempt = 0; attempt < 10; ++attempt) {
        const QPointF p = reportPointInBox(box, random);
        if (evenOddContains(p, corners)) {
            m_target = p;
            return;
        }
    }
    // After ten misses, likely only in a thin or very concave zone, the dot rests where it is
    // instead of heading for a point outside.
    m_target = m_current;
}

void PositionDot::updatePosition()
{
    // Covers 5% of the remaining way per call, so the dot slows as it nears the target: from 0
    // towards 100 it goes to 5, then 9.75. The speed therefore depends on how often this is
    // called.
    m_current += (m_target - m_current) * 0.05;
}

// Reads a zone's corners from a JSON list of objects with numeric x and y. An absent value gives
// an empty list, but text that is not a JSON array throws, and so does a single bad point: no
// partial outline is returned. A number written as a string, such as "3", is refused too.
QList<QPointF> readZoneMetres(const std::optional<QString> &cacDiemMoc)
{
    const QString text = cacDiemMoc.value_or(QStringLiteral("[]"));
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !doc.isArray())
        throw FormatError(QStringLiteral("cacDiemMoc không phải danh sách JSON: ") + text);
    QList<QPointF> points;
    for (const QJsonValue &v : doc.array()) {
        if (!v.isObject() || !v.toObject().value(QStringLiteral("x")).isDouble()
            || !v.toObject().value(QStringLiteral("y")).isDouble())
            throw FormatError(QStringLiteral("Điểm không có số x và y: ") + text);
        points.append({ v.toObject().value(QStringLiteral("x")).toDouble(),
            v.toObject().value(QStringLiteral("y")).toDouble() });
    }
    return points;
}

// Finds a random point in the polygon by up to 50 draws from its bounding box. Unlike
// setNewTarget(), which ignores too few corners, this throws for them, since it has no earlier
// position to return.
QPointF randomPointInPolygon(const QList<QPointF> &corners, DotRandom &random)
{
    if (corners.size() < 3)
        throw Error(QStringLiteral("A polygon must have at least 3 vertices"));
    const ReportBox box = reportBoundsOf(corners);
    for (int attempt = 0; attempt < 50; ++attempt) {
        const QPointF p = reportPointInBox(box, random);
        if (evenOddContains(p, corners))
            return p;
    }
    // The fallback picks a corner: with 4 corners and a draw of 0.6, int(2.4) gives index 2. The
    // min() keeps the index in range should a generator return exactly 1.
    const int index = std::min(int(corners.size()) - 1, int(random.next() * corners.size()));
    const QPointF corner = corners.at(index);
    // Moves the point up to 5 units either way on each axis, so dots falling back to the same
    // corner do not stack. A draw of 0.9 gives 0.4 * 10 = 4. The result may lie outside the
    // polygon.
    const double dx = (random.next() - 0.5) * 10.0;
    const double dy = (random.next() - 0.5) * 10.0;
    return corner + QPointF(dx, dy);
}

// ---------------------------------------------------------------- report dates

std::optional<QDate> readReportDate(const QString &ngay)
{
    // Takes the calendar day as written, without converting between time zones. Everything from
    // the first dot on is cut, so fractions of any length are accepted.
    if (ngay.contains(QLatin1Char('T'))) {
        const QString head = ngay.section(QLatin1Char('.'), 0, 0);
        const QDateTime dt = QDateTime::fromString(head, Qt::ISODate);
        if (!dt.isValid())
            return std::nullopt;
        return dt.date();
    }
    const QDate date = QDate::fromString(ngay, Qt::ISODate);
    if (date.isValid())
        return date;
    // Handles the database style "2024-05-07 08:15:00" by turning the space into the T that ISO
    // parsing expects. A text without a space gains nothing from this and stays unreadable.
    QString spaced = ngay;
    spaced.replace(QLatin1Char(' '), QLatin1Char('T'));
    const QDateTime dt = QDateTime::fromString(spaced, Qt::ISODate);
    if (dt.isValid() && ngay.contains(QLatin1Char(' ')))
        return dt.date();
    return std::nullopt;
}

// Keeps null apart from text, so callers can tell a missing value from one that is present but
// empty.
std::optional<QString> textOf(const QVariant &value)
{
    if (data::value::isNull(value))
        return std::nullopt;
    return data::value::textForm(value);
}

// Null, empty and unreadable dates all count as not being of that day, and nothing is logged for
// them, unlike in hasReportToday().
bool isReportOfDay(const QVariant &ngay, QDate day)
{
    const auto text = textOf(ngay);
    if (!text || text->isEmpty())
        return false;
    const auto date = readReportDate(*text);
    return date && *date == day;
}

// `today` must be in yyyy-MM-dd form; otherwise `day` is an invalid date that no readable report
// date equals, and the answer is false. An unreadable report is logged and passed over, so it
// cannot hide a later match.
bool hasReportToday(const QList<QVariantMap> &reports, const QString &today)
{
    const QDate day = QDate::fromString(today, QStringLiteral("yyyy-MM-dd"));
    for (const QVariantMap &r : reports) {
        const auto text = textOf(r.value(QStringLiteral("Ngay")));
        if (!text || text->isEmpty())
            continue;
        const auto date = readReportDate(*text);
        if (!date) {
            qCInfo(lcMaps).noquote()
                << QStringLiteral("Error parsing date in _hasReportToday: ") + *text;
            continue;
        }
        if (*date == day)
            return true;
    }
    return false;
}

// Builds a short label: "2024-05-07" with "08:15:30" becomes "07/05 - 08:15". A time without a
// colon is dropped and the day stands alone, while a date that cannot be read is returned as it
// came.
QString formatReportTime(const std::optional<QString> &ngay, const std::optional<QString> &gio)
{
    if (!ngay || ngay->isEmpty())
        return QStringLiteral("N/A");
    const auto date = readReportDate(*ngay);
    if (!date) {
        qCInfo(lcMaps).noquote() << QStringLiteral("Error formatting date/time: ") + *ngay;
        return *ngay;
    }
    QString text = date->toString(QStringLiteral("dd/MM"));
    if (gio && !gio->isEmpty()) {
        const QStringList parts = gio->split(QLatin1Char(':'));
        if (parts.size() >= 2)
            text += QStringLiteral(" - ") + parts.at(0) + QLatin1Char(':') + parts.at(1);
    }
    return text;
}

double polygonArea(const QList<QPointF> &corners)
{
    if (corners.size() < 3)
        return 0.0;
    // The shoelace formula: the cross products of neighbouring corners add up to twice the signed
    // area. For (0,0), (4,0), (4,3), (0,3) they are 0, 12, 12 and 0, so the area is 24 / 2 = 12.
    double twice = 0.0;
    for (int i = 0; i < corners.size(); ++i) {
        const QPointF &a = corners.at(i);
        // The remainder joins the last corner back to the first, closing the outline.
        const QPointF &b = corners.at((i + 1) % corners.size());
        twice += a.x() * b.y() - b.x() * a.y();
    }
    // The sign only tells which way round the corners run, so it is dropped.
    return std::abs(twice) / 2.0;
}

// An outline that cannot be read is logged and counts as 0, so one bad zone does not stop a caller
// that shows or adds up areas.
double zoneArea(const std::optional<QString> &cacDiemMoc)
{
    try {
        return polygonArea(readZoneMetres(cacDiemMoc));
    } catch (const Error &e) {
        qCInfo(lcMaps).noquote() << QStringLiteral("Error parsing zone points: ") + e.message();
        return 0.0;
    }
}

// Turns a backend date into the yyyy-MM-dd text that is stored, which is the day after the one
// read: "2024-05-01" gives "2024-05-02". Three forms are accepted: ISO with a T, day/month/year,
// and an ISO date with or without a time after a space. Text that cannot be read is logged and
// returned unchanged, so callers may get back something that is not a date.
QString normalizeDateString(const QString &text, const QDateTime &now)
{
    if (text.isEmpty())
        return text;
    const auto fail = [&](const QString &why) {
        qCInfo(lcMaps).noquote() << QStringLiteral("Error normalizing date: ") + why
                + QStringLiteral(" for date string: ") + text;
        return text;
    };
    QDateTime value;
    if (text.contains(QLatin1Char('T'))) {
        // Cutting at the first dot drops the fraction and whatever follows it, a zone mark
        // included, so such a text is read as local time.
        value = QDateTime::fromString(text.section(QLatin1Char('.'), 0, 0), Qt::ISODate);
        if (!value.isValid())
            return fail(QStringLiteral("không phải ngày giờ ISO-8601"));
    } else if (text.contains(QLatin1Char('/'))) {
        const QStringList parts = text.split(QLatin1Char('/'));
        if (parts.size() == 3) {
            bool okDay = false, okMonth = false, okYear = false;
            const int day = parts.at(0).trimmed().toInt(&okDay);
            const int month = parts.at(1).trimmed().toInt(&okMonth);
            const int year = parts.at(2).trimmed().toInt(&okYear);
            if (!okDay || !okMonth || !okYear)
                return fail(QStringLiteral("phần ngày không phải số"));
            // Out-of-range days and months roll over as calendar arithmetic does.
            const QDate date = QDate(year, 1, 1).addMonths(month - 1).addDays(day - 1);
            if (!date.isValid())
                return fail(QStringLiteral("ngày không hợp lệ"));
            value = QDateTime(date, QTime(0, 0));
        } else {
            // A slashed text without exactly three parts is not treated as an error: the current
            // moment stands in for it.
            value = now;
        }
    } else {
        const QDate date = QDate::fromString(text, Qt::ISODate);
        if (date.isValid()) {
            value = QDateTime(date, QTime(0, 0));
        } else {
            QString spaced = text;
            spaced.replace(QLatin1Char(' '), QLatin1Char('T'));
            value = QDateTime::fromString(spaced, Qt::ISODate);
            if (!value.isValid() || !text.contains(QLatin1Char(' ')))
                return fail(QStringLiteral("không phải ngày ISO-8601"));
        }
    }
    // A value with its own zone is moved to UTC before its day is taken.
    // "2024-05-02T00:00:00+07:00" becomes 17:00 on 1 May, and the 24 hours added below bring it to
    // 2 May.
    if (value.timeSpec() != Qt::LocalTime)
        value = value.toUTC();
    return value.addSecs(24 * 3600).date().toString(QStringLiteral("yyyy-MM-dd"));
}

// ---------------------------------------------------------------- half-day rule

void SyncPeriods::update(const std::optional<QDateTime> &lastSync, const QDateTime &now)
{
    if (!lastSync)
        return;
    if (lastSync->date() == now.date()) {
        if (lastSync->time().hour() >= 12)
            afternoon = true;
        else
            morning = true;
    } else {
        morning = false;
        afternoon = false;
    }
}

// Asks only about the half of the day `now` falls in. After a sync at 09:00 nothing is due at
// 11:00, but from 12:00 on the afternoon's sync is.
bool SyncPeriods::due(const QDateTime &now) const
{
    return now.time().hour() < 12 ? !morning : !afternoon;
}

// Marks the half-day whatever the attempt led to, so due() stops asking for it. A later update()
// with another day's sync time clears the mark again.
void SyncPeriods::markAttempted(const QDateTime &now)
{
    if (now.time().hour() < 12)
        morning = true;
    else
        afternoon = true;
}

// A missing entry, an unreadable one and failing preferences all come back as no sync time, which
// SyncPeriods::update() takes as nothing to learn from.
std::optional<QDateTime> readLastSyncTime()
{
    try {
        const auto text = prefs::store().getString(QString::fromLatin1(LastMapReportSyncTimeKey));
        if (!text)
            return std::nullopt;
        const QDateTime when = QDateTime::fromString(*text, Qt::ISODateWithMs);
        if (!when.isValid()) {
            qCInfo(lcMaps).noquote()
                << QStringLiteral("Error loading last sync time: không đọc được ") + *text;
            return std::nullopt;
        }
        return when;
    } catch (const std::exception &e) {
        qCInfo(lcMaps).noquote() << QStringLiteral("Error loading last sync time: ")
                + QString::fromUtf8(e.what());
        return std::nullopt;
    }
}

QDateTime saveLastSyncTime(const QDateTime &now)
{
    // The text carries no zone offset, so readLastSyncTime() reads it back as local time. The
    // format has to stay one that Qt::ISODateWithMs accepts.
    prefs::setString(QString::fromLatin1(LastMapReportSyncTimeKey),
        now.toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss.zzz")));
    return now;
}

// ---------------------------------------------------------------- downloads

namespace {

// The 13 columns in the order MapReportReader::read() hands over its values. Values are matched to
// columns by position alone, so a change here needs the same change there.
const QStringList &mapReportColumns()
{
    static const QStringList columns { QStringLiteral("UID"), QStringLiteral("NguoiDung"),
        QStringLiteral("TaskID"), QStringLiteral("KetQua"), QStringLiteral("Ngay"),
        QStringLiteral("Gio"), QStringLiteral("ChiTiet"), QStringLiteral("ChiTiet2"),
        QStringLiteral("ViTri"), QStringLiteral("BoPhan"), QStringLiteral("PhanLoai"),
        QStringLiteral("HinhAnh"), QStringLiteral("GiaiPhap") };
    return columns;
}

// Reads the map reports one element at a time, whatever holds them: first
// UID wins, an element without a UID is left out, one that does not read is
// logged and left out.
class MapReportReader {
public:
    explicit MapReportReader(const QDateTime &now)
        : m_now(now)
        , m_today(now.date().toString(QStringLiteral("yyyy-MM-dd")))
    {
    }

    // `value(key)` gives the element's value (invalid when missing);
    // `append(value)` takes the row's values in mapReportColumns() order.
    template <class Value, class Append> bool read(const Value &value, const Append &append)
    {
        static const QString plainKeys[]
            = { QStringLiteral("NguoiDung"), QStringLiteral("TaskID"), QStringLiteral("KetQua") };
        static const QString laterKeys[] = { QStringLiteral("ChiTiet"), QStringLiteral("ChiTiet2"),
            QStringLiteral("ViTri"), QStringLiteral("BoPhan") };
        static const QString photoKey = QStringLiteral("HinhAnh");
        static const QString solutionKey = QStringLiteral("GiaiPhap");
        // Gives a missing or null value a text fallback, so these columns are not handed a null.
        const auto valueOr = [&value](const QString &key) {
            const QVariant v = value(key);
            return data::value::isNull(v) ? QVariant(QString("")) : v;
        };
        const QVariant uidValue = value(QStringLiteral("UID"));
        const QString uid
            = data::value::isNull(uidValue) ? QString() : data::value::textForm(uidValue);
        if (uid.isEmpty() || m_taken.contains(uid))
            return false;
        // The UID is claimed before the date is checked, so a later element with the same UID is
        // left out even when this one throws.
        m_taken.insert(uid);
        const QVariant ngayValue = value(QStringLiteral("Ngay"));
        QString ngay = m_today;
        if (!data::value::isNull(ngayValue)) {
            if (!data::value::isText(ngayValue))
                throw FormatError(QStringLiteral("Ngay không phải chuỗi"));
            ngay = ngayValue.toString();
        }
        const QVariant gioValue = value(QStringLiteral("Gio"));
        // Check every value before the first is handed over.
        QVariant row[13];
        int n = 0;
        row[n++] = uid;
        for (const QString &key : plainKeys)
            row[n++] = valueOr(key);
        // The cache is keyed by the text as received. It is sound because m_now is fixed for the
        // reader's lifetime, so equal texts give equal results; it also logs an unreadable date
        // once rather than for each report.
        auto stored = m_normalised.constFind(ngay);
        if (stored == m_normalised.constEnd())
            stored = m_normalised.insert(ngay, normalizeDateString(ngay, m_now));
        row[n++] = *stored;
        row[n++] = data::value::isNull(gioValue)
            ? QVariant(m_now.time().toString(QStringLiteral("HH:mm:ss")))
            : gioValue;
        for (const QString &key : laterKeys)
            row[n++] = valueOr(key);
        row[n++] = MapReportKind;
        row[n++] = valueOr(photoKey);
        row[n++] = valueOr(solutionKey);
        for (const QVariant &v : row)
            append(v);
        return true;
    }

private:
    // One moment for the whole reply, so every row that lacks a date or time is filled from the
    // same clock reading.
    QDateTime m_now;
    QString m_today;
    QSet<QString> m_taken;
    // Replies repeat a few dates many times: each is read once.
    QHash<QString, QString> m_normalised;
};

void logMapReportProblem(const QString &error, const QString &data)
{
    qCInfo(lcMaps).noquote() << QStringLiteral("Error processing map report: ") + error;
    qCInfo(lcMaps).noquote() << QStringLiteral("Problematic data: ") + data;
}

// The schedule fields after TASKID, in column order. readScheduleRow() and scheduleRows() both
// walk this list, which keeps values and columns aligned.
const char *const ScheduleKeys[]
    = { "DUAN", "VITRI", "WEEKDAY", "START", "END", "TASK", "TUAN", "THANG", "NGAYBC" };

// Hands over TASKID first, then the fields in ScheduleKeys order. A row without a TASKID gets a
// fresh UUID, so converting the same reply twice gives such a row two different identifiers.
template <class Value, class Append> void readScheduleRow(const Value &value, const Append &append)
{
    const QVariant taskId = value(QStringLiteral("TASKID"));
    append(QStringLiteral("TASKID"), data::value::isNull(taskId) ? QVariant(newUuid()) : taskId);
    for (const char *key : ScheduleKeys) {
        const QString name = QString::fromLatin1(key);
        const QVariant v = value(name);
        append(name, data::value::isNull(v) ? QVariant(QString("")) : v);
    }
}

// Parses the body only for the error it may raise and drops the result. The error is thrown again
// with the name of the data in its message and the original detail kept.
void requireReportList(const QByteArray &body, const QString &what)
{
    try {
        data::listReply(body);
    } catch (const FormatError &e) {
        throw FormatError(
            QStringLiteral("Dữ liệu %1 không phải danh sách JSON").arg(what), e.detail());
    }
}

// A 200 of `url`; another status fails as "Exception: " and `refusal` with it.
QCoro::Task<QByteArray> fetchReportList(QUrl url, QString refusal)
{
    data::FetchRule fetch;
    fetch.only200 = true;
    // The text is captured by value because the rule is used while the download is suspended. With
    // a 500 reply it reads "Exception: Failed to load map reports: 500".
    fetch.refusedText = [refusal](const http::Response &response) -> QString {
        return QStringLiteral("Exception: ") + refusal + QString::number(response.status);
    };
    QByteArray body = co_await data::fetchList(std::move(url), fetch);
    co_return body;
}

} // namespace

// Converts elements that are already parsed. Each failure is caught inside the loop, so one bad
// element costs only its own row; the half-filled row is local and goes with it.
QList<data::ColumnMap> convertMapReports(const QVariantList &elements, const QDateTime &now)
{
    QList<data::ColumnMap> rows;
    rows.reserve(elements.size());
    MapReportReader reader(now);
    const QStringList &columns = mapReportColumns();
    for (const QVariant &element : elements) {
        try {
            if (element.metaType().id() != QMetaType::QVariantMap)
                throw FormatError(QStringLiteral("phần tử không phải đối tượng JSON"));
            const QVariantMap object = element.toMap();
            data::ColumnMap row;
            row.reserve(size_t(columns.size()));
            int column = 0;
            if (reader.read([&object](const QString &key) { return object.value(key); },
                    [&](const QVariant &v) { row.append(columns[column++], v); }))
                rows.append(std::move(row));
        } catch (const Error &e) {
            logMapReportProblem(e.message(), reportJsonText(element));
        }
    }
    return rows;
}

data::TableRows mapReportRows(const QByteArray &body, const QDateTime &now)
{
    requireReportList(body, QStringLiteral("báo cáo bản đồ"));
    data::TableRows rows(QStringLiteral("taskhistory"), mapReportColumns());
    data::json::KeyPlan plan;
    QHash<QString, int> slots;
    // PhanLoai is not looked up in the reply, because the reader writes MapReportKind there
    // itself. Every other key the reader asks for must be added here: an unknown one would fall
    // back to slot 0 and read the wrong field.
    for (const QString &key : mapReportColumns())
        if (key != QLatin1String("PhanLoai"))
            slots.insert(key, plan.add(key));
    MapReportReader reader(now);
    qsizetype elements = 0;
    data::json::readObjectsSkipping(
        body, plan,
        [&](qsizetype, const data::json::ObjectView &object) {
            ++elements;
            try {
                const auto value
                    = [&](const QString &key) { return object.value(slots.value(key)); };
                // False means a repeated or missing UID, with nothing added, so the row is closed
                // only on true.
                if (reader.read(value, [&rows](const QVariant &v) { rows.add(v); }))
                    rows.endRow();
            } catch (const Error &e) {
                logMapReportProblem(e.message(), reportJsonText(object.toMap()));
            }
        },
        [&elements](qsizetype i) {
            // Elements that are not objects count too, so a list made up only of them is not
            // mistaken for an empty one in the check below.
            ++elements;
            logMapReportProblem(QStringLiteral("phần tử không phải đối tượng JSON"),
                QStringLiteral("(phần tử %1)").arg(i));
        });
    // Nothing usable: the stored reports stay.
    data::requireUsableElement(elements, rows.rowCount());
    return rows;
}

// Stricter than convertMapReports(): the first element that is not an object throws and the whole
// list is refused, rather than a schedule with gaps being returned.
QList<data::ColumnMap> convertScheduleRows(const QVariantList &elements)
{
    QList<data::ColumnMap> rows;
    rows.reserve(elements.size());
    for (const QVariant &element : elements) {
        if (element.metaType().id() != QMetaType::QVariantMap)
            throw FormatError(QStringLiteral("Lịch công việc: phần tử không phải đối tượng JSON"));
        const QVariantMap object = element.toMap();
        data::ColumnMap row;
        // TASKID and the nine ScheduleKeys.
        row.reserve(10);
        readScheduleRow([&object](const QString &key) { return object.value(key); },
            [&row](const QString &key, const QVariant &v) { row.append(key, v); });
        rows.append(std::move(row));
    }
    return rows;
}

data::TableRows scheduleRows(const QByteArray &body)
{
    requireReportList(body, QStringLiteral("lịch công việc"));
    QStringList columns { QStringLiteral("TASKID") };
    data::json::KeyPlan plan;
    plan.add(columns.first());
    // Keys are added to the plan in column order because the check below uses the column index as
    // the slot.
    for (const char *key : ScheduleKeys) {
        columns << QString::fromLatin1(key);
        plan.add(columns.last());
    }
    data::TableRows rows(QStringLiteral("checklist"), columns);
    // A schedule row is an object with at least one of its fields: a list
    // without one (an error notice in a list, [{}]) keeps the stored schedule.
    qsizetype usable = 0;
    const auto visit = [&](qsizetype, const data::json::ObjectView &object) {
        for (int slot = 0; slot < columns.size(); ++slot)
            if (object.rawText(slot).present || !data::value::isNull(object.value(slot))) {
                // One field found is enough. This only counts towards the check on the whole list:
                // an object without fields still becomes a row when another element is usable.
                ++usable;
                break;
            }
        readScheduleRow([&object](const QString &key) { return object.value(key); },
            [&rows](const QString &, const QVariant &v) { rows.add(v); });
        rows.endRow();
    };
    const qsizetype elements = data::json::readObjects(body, plan, visit);
    data::requireUsableElement(elements, usable);
    return rows;
}

// Replaces the stored map reports. The connection is awaited before the transaction opens and
// nothing is awaited until the commit, so the coroutine does not suspend with a transaction open;
// keep it that way. An empty list still deletes the old reports.
QCoro::Task<> writeMapReports(QList<data::ColumnMap> rows, BatchProgress progress)
{
    sqlite::Database *connection = co_await data::DBHelper::instance().database();
    sqlite::Transaction tx(*connection);
    const QVariantList kind { MapReportKind };
    // taskhistory also has a kind column, so the delete is limited to map reports and leaves rows
    // of other kinds in place.
    const qint64 deleted
        = connection->execute(QStringLiteral("DELETE FROM taskhistory WHERE PhanLoai = ?"), kind);
    qCInfo(lcMaps).noquote() << QStringLiteral("Deleted %1 old map reports").arg(deleted);
    writeReportRows(*connection, QStringLiteral("taskhistory"), rows, progress);
    tx.commit();
}

// Works like writeMapReports(), except that the checklist table is emptied whole: it keeps no rows
// from an earlier schedule, whichever map that was for.
QCoro::Task<> writeSchedule(QList<data::ColumnMap> rows, BatchProgress progress)
{
    sqlite::Database *connection = co_await data::DBHelper::instance().database();
    sqlite::Transaction tx(*connection);
    connection->execute(QStringLiteral("DELETE FROM checklist"));
    writeReportRows(*connection, QStringLiteral("checklist"), rows, progress);
    tx.commit();
}

namespace {

// Stores the rows inside the caller's transaction, telling every batch
// written and the last, partial one.
void storeReportRows(
    sqlite::Database &connection, const data::TableRows &rows, const BatchProgress &progress)
{
    const int total = int(rows.rowCount());
    std::function<void(qsizetype)> written;
    if (progress)
        written = [&progress, total](qsizetype n) { progress(int(n), total); };
    // `written` refers to the caller's `progress`, which outlives this call.
    rows.store(connection, written, ReportBatchSize);
    // Adds the closing call when the total is not a whole number of batches. If the batch size
    // were 100, 250 rows would need it after 200, while 200 rows would already have had their last
    // call.
    if (progress && total % ReportBatchSize != 0)
        progress(total, total);
}

} // namespace

// The counterpart of writeMapReports() for rows read straight from the body by mapReportRows(),
// with the same rule of no await inside the transaction.
QCoro::Task<> writeMapReportRows(data::TableRows rows, BatchProgress progress)
{
    sqlite::Database *connection = co_await data::DBHelper::instance().database();
    sqlite::Transaction tx(*connection);
    const QVariantList kind { MapReportKind };
    const qint64 deleted
        = connection->execute(QStringLiteral("DELETE FROM taskhistory WHERE PhanLoai = ?"), kind);
    qCInfo(lcMaps).noquote() << QStringLiteral("Deleted %1 old map reports").arg(deleted);
    rows.clearNothing();
    storeReportRows(*connection, rows, progress);
    tx.commit();
}

QCoro::Task<> writeScheduleRows(data::TableRows rows, BatchProgress progress)
{
    sqlite::Database *connection = co_await data::DBHelper::instance().database();
    sqlite::Transaction tx(*connection);
    connection->execute(QStringLiteral("DELETE FROM checklist"));
    rows.clearNothing();
    storeReportRows(*connection, rows, progress);
    tx.commit();
}

QCoro::Task<QByteArray> fetchMapReportsBody()
{
    const QString path = QStringLiteral("/mapreport");
    const QUrl url = backendUrl(path);
    QByteArray body = co_await fetchReportList(url, QStringLiteral("Failed to load map reports: "));
    co_return body;
}

QCoro::Task<QByteArray> fetchScheduleBody(QString tenBanDo)
{
    const QString prefix = QStringLiteral("/maplich/");
    const QString what = QStringLiteral("tên bản đồ");
    const QUrl url = backendUrl(prefix, tenBanDo, what);
    QByteArray body = co_await fetchReportList(url, QStringLiteral("Failed to load checklist: "));
    co_return body;
}

// ---------------------------------------------------------------- statistics

QCoro::Task<QString> reportedPositionsRatio(QString today)
{
    try {
        const QString totalSql
            = QStringLiteral("SELECT COUNT(DISTINCT viTri) AS n FROM Map_Position");
        const QVariantList none;
        const qint64 total = co_await mapReportCountOf(totalSql, none);
        const QString reportedSql
            = QStringLiteral("SELECT COUNT(DISTINCT ViTri) AS n") + todayReportsWhere();
        const QVariantList args { MapReportKind, today };
        const qint64 reported = co_await mapReportCountOf(reportedSql, args);
        co_return QString::number(reported) + QLatin1Char('/') + QString::number(total);
    } catch (const std::exception &e) {
        qCInfo(lcMaps).noquote() << QStringLiteral("Error getting position ratio: ")
                + QString::fromUtf8(e.what());
    }
    co_return QStringLiteral("?/?");
}

QCoro::Task<QString> usersReportingToday(QString today)
{
    try {
        const QString sql
            = QStringLiteral("SELECT COUNT(DISTINCT NguoiDung) AS n") + todayReportsWhere();
        const QVariantList args { MapReportKind, today };
        const qint64 n = co_await mapReportCountOf(sql, args);
        co_return QString::number(n);
    } catch (const std::exception &e) {
        qCInfo(lcMaps).noquote() << QStringLiteral("Error getting users count: ")
                + QString::fromUtf8(e.what());
    }
    co_return QStringLiteral("?");
}

QCoro::Task<QString> machineReportsCount(QString today)
{
    try {
        const QString sql = QStringLiteral("SELECT COUNT(*) AS n") + todayReportsWhere()
            + QStringLiteral(" AND BoPhan = ?");
        // The order follows the placeholders: kind and day for the shared condition, then the
        // department for the one added after it.
        const QVariantList args { MapReportKind, today, MachineDepartment };
        const qint64 n = co_await mapReportCountOf(sql, args);
        co_return QString::number(n);
    } catch (const std::exception &e) {
        qCInfo(lcMaps).noquote() << QStringLiteral("Error getting machine reports: ")
                + QString::fromUtf8(e.what());
    }
    co_return QStringLiteral("?");
}

// Counts distinct hours by the first two characters of Gio: 08:15, 08:40 and 13:05 give 2. There
// is no day condition, so the same hour on different days counts once across all stored map
// reports.
QCoro::Task<QString> reportHoursCount()
{
    try {
        const QString sql = QStringLiteral(
            "SELECT COUNT(DISTINCT substr(Gio, 1, 2)) AS n FROM taskhistory WHERE PhanLoai = ?");
        const QVariantList args { MapReportKind };
        const qint64 n = co_await mapReportCountOf(sql, args);
        co_return QString::number(n);
    } catch (const std::exception &e) {
        qCInfo(lcMaps).noquote() << QStringLiteral("Error getting report hours: ")
                + QString::fromUtf8(e.what());
    }
    co_return QStringLiteral("?");
}

QCoro::Task<std::optional<StaffInfo>> staffInfo(QString username)
{
    if (username.isEmpty())
        co_return std::nullopt;
    try {
        const QString sql
            = QStringLiteral("SELECT hoTen, vaiTro FROM Map_Staff WHERE nguoiDung = ? LIMIT 1");
        const QVariantList args { username };
        const QList<QVariantMap> rows = co_await data::DBHelper::instance().rawQuery(sql, args);
        if (rows.isEmpty())
            co_return std::nullopt;
        const QVariant name = rows.first().value(QStringLiteral("hoTen"));
        const QVariant role = rows.first().value(QStringLiteral("vaiTro"));
        // A staff row without a name shows the username instead, and a missing role becomes an
        // empty text, which reporterText() leaves out.
        const StaffInfo info { name.isNull() ? username : name.toString(),
            role.isNull() ? QString() : role.toString() };
        co_return info;
    } catch (const std::exception &e) {
        qCInfo(lcMaps).noquote() << QStringLiteral("Error getting staff info: ")
                + QString::fromUtf8(e.what());
    }
    co_return std::nullopt;
}

// Appends the role in brackets when there is one, and falls back to the bare username when
// staffInfo() found nobody or failed.
QString reporterText(const std::optional<StaffInfo> &info, const QString &username)
{
    if (!info)
        return username;
    QString text = info->hoTen;
    if (!info->vaiTro.isEmpty())
        text += QStringLiteral(" (") + info->vaiTro + QLatin1Char(')');
    return text;
}

// Matches the position name exactly. Unlike the counts above it catches nothing, so a database
// error reaches the caller.
QCoro::Task<QList<QVariantMap>> checklistOfPosition(QString viTri)
{
    const QVariantList args { viTri };
    QList<QVariantMap> rows = co_await data::DBHelper::instance().rawQuery(
        QStringLiteral("SELECT * FROM checklist WHERE VITRI = ?"), args);
    co_return rows;
}

} // namespace vx::maps
