#include "hotel/warehouse/hs_kho2_layout.h"
#include "core/number_text.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QSet>
#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>
#include <vector>

#include "core/money_text.h"

namespace vx::warehouse {

using vx::data::BatchInfo;
using vx::data::LoHangModel;

double fillPercent(const Locations &locations)
{
    if (locations.isEmpty())
        return 0;
    double sum = 0;
    for (const LocationRef &l : locations)
        sum += double(l->dungTich.value_or(0));
    return 100.0 * sum / (100.0 * double(locations.size()));
}

Band fillBand(double percent)
{
    const double p = std::trunc(percent);
    if (p < 50)
        return Band::Green;
    if (p < 80)
        return Band::Orange;
    return Band::Red;
}

Band ringBand(double fraction)
{
    if (fraction < 0.5)
        return Band::Green;
    if (fraction < 0.8)
        return Band::Orange;
    return Band::Red;
}

QColor bandColor(Band band)
{
    switch (band) {
    case Band::Green:
        return QColor(0x4C, 0xAF, 0x50);
    case Band::Orange:
        return QColor(0xFF, 0x98, 0x00);
    case Band::Red:
        break;
    }
    return QColor(0xF4, 0x43, 0x36);
}

qint64 wholePercent(double percent)
{
    // 0.29 * 100 is 28.999999999999996: round the float error away first.
    // Whole already: rounding it again only keeps a fill past any real shelf
    // (a bad capacity from the backend) from wrapping.
    return vx::numtext::roundHalfAwayFromZero(std::trunc(std::round(percent * 1e6) / 1e6));
}

QString percentText(double percent)
{
    return QString::number(wholePercent(percent)) + QLatin1Char('%');
}

QString ringPercentText(double fraction)
{
    return QString::number(wholePercent(fraction * 100.0)) + QLatin1Char('%');
}

double shownFraction(double percent)
{
    return std::clamp(percent, 0.0, 100.0) / 100.0;
}

int gridColumns(int width, int height)
{
    return (width > height || width > 600) ? 12 : 4;
}

int overviewColumns(int width, int height)
{
    if (width <= height && width <= 600)
        return 2;
    if (width > 1200)
        return 6;
    if (width > 800)
        return 4;
    return 3;
}

namespace {
std::optional<int> wholePart(const QString &text)
{
    bool ok = false;
    const int v = text.toInt(&ok);
    if (!ok)
        return std::nullopt;
    return v;
}
} // namespace

std::optional<std::pair<int, int>> parsePosition(const std::optional<QString> &viTri)
{
    if (!viTri)
        return std::nullopt;
    const QStringList parts = viTri->split(QLatin1Char('-'));
    if (parts.size() != 2)
        return std::nullopt;
    const auto x = wholePart(parts[0]);
    const auto y = wholePart(parts[1]);
    if (!x || !y)
        return std::nullopt;
    return std::pair { *x, *y };
}

std::pair<int, int> floorSize(const Locations &locations)
{
    if (locations.isEmpty() || !locations.first()->tangSize)
        return { 0, 0 };
    const QStringList parts = locations.first()->tangSize->split(QLatin1Char('-'));
    if (parts.size() != 2)
        return { 0, 0 };
    return { wholePart(parts[0]).value_or(0), wholePart(parts[1]).value_or(0) };
}

QStringList roomsAscending(const Locations &locations)
{
    QStringList rooms;
    for (const LocationRef &l : locations)
        if (l->phong && !l->phong->isEmpty() && !rooms.contains(*l->phong))
            rooms << *l->phong;
    std::sort(rooms.begin(), rooms.end());
    return rooms;
}

int aisleCount(const Locations &locations)
{
    QSet<QString> seen;
    for (const LocationRef &l : locations)
        if (l->phong && l->ke)
            seen.insert(*l->phong + QLatin1Char('-') + *l->ke);
    return int(seen.size());
}

QString shelfName(const Location &location)
{
    return location.ke.value_or(QStringLiteral("Unknown"));
}

QList<std::pair<QString, Locations>> groupByShelf(const Locations &locations)
{
    QList<std::pair<QString, Locations>> shelves;
    for (const LocationRef &l : locations) {
        const QString name = shelfName(*l);
        auto it = std::find_if(shelves.begin(), shelves.end(), [&](const auto &s) { return s.first == name; });
        if (it == shelves.end())
            shelves.append({ name, Locations { l } });
        else
            it->second.append(l);
    }
    return shelves;
}

const GridGroup *GridLayout::at(int row, int column) const
{
    if (row < 0 || row >= rows || column < 0 || column >= columns)
        return nullptr;
    const int index = cells[std::size_t(row * columns + column)];
    return index < 0 ? nullptr : &groups[std::size_t(index)];
}

GridLayout layoutGrid(const Locations &locations, int columns)
{
    GridLayout grid;
    grid.columns = columns;
    std::vector<int> xs, ys;
    struct Placed {
        int x, y;
    };
    std::vector<Placed> placed;
    QHash<QString, int> groupOf;
    for (const LocationRef &l : locations) {
        const auto xy = parsePosition(l->viTri);
        if (!xy)
            continue;
        xs.push_back(xy->first);
        ys.push_back(xy->second);
        const auto found = groupOf.constFind(*l->viTri);
        if (found == groupOf.constEnd()) {
            groupOf.insert(*l->viTri, int(grid.groups.size()));
            grid.groups.push_back(GridGroup { *l->viTri, 0, 0, Locations { l } });
            placed.push_back({ xy->first, xy->second });
        } else {
            grid.groups[std::size_t(*found)].locations.append(l);
        }
    }
    std::sort(xs.begin(), xs.end());
    xs.erase(std::unique(xs.begin(), xs.end()), xs.end());
    std::sort(ys.begin(), ys.end());
    ys.erase(std::unique(ys.begin(), ys.end()), ys.end());
    if (xs.empty() || ys.empty())
        return grid;
    const auto nX = qint64(xs.size());
    const auto nY = int(ys.size());
    grid.rows = nY;
    grid.cells.assign(std::size_t(columns * nY), -1);
    for (std::size_t g = 0; g < grid.groups.size(); ++g) {
        const auto xi = qint64(std::lower_bound(xs.begin(), xs.end(), placed[g].x) - xs.begin());
        const auto yi = int(std::lower_bound(ys.begin(), ys.end(), placed[g].y) - ys.begin());
        GridGroup &group = grid.groups[g];
        group.column = int(xi * columns / nX);
        group.row = nY - 1 - yi;
        int &cell = grid.cells[std::size_t(group.row * columns + group.column)];
        if (cell < 0)
            cell = int(g); // a shared cell shows the group that came first
    }
    return grid;
}

QPainterPath roomWallPath(const QSizeF &size)
{
    const double w = size.width();
    const double h = size.height();
    const double d = 0.2 * w;
    const double x0 = (w - d) / 2;
    QPainterPath path;
    path.moveTo(x0, h);
    path.lineTo(4, h);
    path.lineTo(4, 4);
    path.lineTo(w - 4, 4);
    path.lineTo(w - 4, h);
    path.lineTo(x0 + d, h);
    return path;
}

QStringList descendingText(QStringList texts)
{
    std::sort(texts.begin(), texts.end(), [](const QString &a, const QString &b) { return b < a; });
    return texts;
}

QList<OverviewFloor> groupOverview(const Locations &locations)
{
    QHash<QString, QHash<QString, Locations>> byFloor;
    for (const LocationRef &l : locations) {
        if (!l->khuVucKhoID || !l->phong)
            continue;
        byFloor[*l->khuVucKhoID][*l->phong].append(l);
    }
    QList<OverviewFloor> floors;
    for (const QString &floorId : descendingText(byFloor.keys())) {
        OverviewFloor floor;
        floor.id = floorId;
        const auto &rooms = byFloor[floorId];
        for (const QString &room : descendingText(rooms.keys())) {
            OverviewRoom r;
            r.name = room;
            r.locations = rooms[room];
            QSet<QString> shelves;
            for (const LocationRef &l : r.locations)
                if (l->ke)
                    shelves.insert(*l->ke);
            r.shelves = int(shelves.size());
            floor.locations += r.locations;
            floor.rooms.append(r);
        }
        floors.append(floor);
    }
    return floors;
}

bool userMayEdit(const QString &user, const std::optional<QString> &khoHangID, const QJsonValue &editors)
{
    if (user.isEmpty() || !khoHangID)
        return false;
    const QJsonValue names = editors.toObject().value(*khoHangID);
    for (const QJsonValue &name : names.toArray())
        if (name.isString() && name.toString() == user)
            return true;
    return false;
}

namespace {
nlohmann::ordered_json textOrNull(const std::optional<QString> &value)
{
    if (!value)
        return nullptr;
    return value->toStdString();
}
} // namespace

QByteArray aisleBody(const Location &l, qint64 dungTich)
{
    nlohmann::ordered_json body;
    body["chiTietID"] = textOrNull(l.chiTietID);
    body["khuVucKhoID"] = textOrNull(l.khuVucKhoID);
    body["tang"] = textOrNull(l.tang);
    body["tangSize"] = textOrNull(l.tangSize);
    body["phong"] = textOrNull(l.phong);
    body["ke"] = textOrNull(l.ke);
    body["tangKe"] = textOrNull(l.tangKe);
    body["gio"] = textOrNull(l.gio);
    body["noiDung"] = textOrNull(l.noiDung);
    body["viTri"] = textOrNull(l.viTri);
    body["dungTich"] = dungTich;
    return QByteArray::fromStdString(body.dump());
}

int snapToStep(int value)
{
    return std::clamp((value + 2) / 5 * 5, 0, 100);
}

namespace {
std::optional<QDateTime> batchMoment(const std::optional<QString> &text)
{
    if (!text || text->isEmpty())
        return std::nullopt;
    QString t = text->trimmed();
    if (t.size() > 10 && t[10] == QLatin1Char(' '))
        t[10] = QLatin1Char('T');
    QDateTime moment = QDateTime::fromString(t, Qt::ISODateWithMs);
    if (!moment.isValid()) {
        const QDate day = QDate::fromString(t, QStringLiteral("yyyy-MM-dd"));
        if (!day.isValid())
            return std::nullopt;
        moment = day.startOfDay();
    }
    return moment;
}
} // namespace

std::optional<QDate> batchDate(const std::optional<QString> &text)
{
    if (!text || text->size() < 10)
        return std::nullopt;
    const QDate day = QDate::fromString(text->left(10), QStringLiteral("yyyy-MM-dd"));
    if (!day.isValid())
        return std::nullopt;
    return day;
}

void sortNewestFirst(QList<LoHangModel> &batches)
{
    // Each receipt date is read once, not at every comparison: 5,000 batches
    // take some 120,000 comparisons, and reading a local time is slow.
    struct Keyed {
        std::optional<qint64> moment;
        qsizetype at;
    };
    std::vector<Keyed> keyed;
    keyed.reserve(size_t(batches.size()));
    for (qsizetype i = 0; i < batches.size(); ++i) {
        const std::optional<QDateTime> m = batchMoment(batches[i].ngayNhap);
        keyed.push_back({ m ? std::optional<qint64>(m->toMSecsSinceEpoch()) : std::nullopt, i });
    }
    std::stable_sort(keyed.begin(), keyed.end(), [](const Keyed &a, const Keyed &b) {
        if (!a.moment || !b.moment)
            return a.moment.has_value() && !b.moment.has_value();
        return *a.moment > *b.moment;
    });
    QList<LoHangModel> sorted;
    sorted.reserve(batches.size());
    for (const Keyed &k : keyed)
        sorted.append(std::move(batches[k.at]));
    batches = std::move(sorted);
}

QColor statusColor(const std::optional<QString> &status)
{
    if (status) {
        const QString s = status->toLower();
        if (s == QStringLiteral("còn hàng"))
            return QColor(0x4C, 0xAF, 0x50);
        if (s == QStringLiteral("sắp hết"))
            return QColor(0xFF, 0x98, 0x00);
        if (s == QStringLiteral("hết hàng"))
            return QColor(0xF4, 0x43, 0x36);
    }
    return QColor(0x9E, 0x9E, 0x9E);
}

QString dateText(const std::optional<QString> &text)
{
    if (!text)
        return QStringLiteral("N/A");
    if (const auto day = batchDate(text))
        return day->toString(QStringLiteral("dd/MM/yyyy"));
    return *text;
}

QString quantityText(const std::optional<double> &value)
{
    if (!value)
        return QStringLiteral("N/A");
    return vx::shortestDecimalText(*value);
}

QString shelfLifeText(qint64 months)
{
    return QString::number(months) + QStringLiteral(" tháng");
}

QList<LoHangModel> movableBatches(const QList<LoHangModel> &all, const QString &targetShelf,
    const Locations &floorDetails, QStringList *log)
{
    const auto note = [log](const QString &line) {
        if (log)
            log->append(line);
    };
    QList<LoHangModel> offered;
    for (const LoHangModel &b : all) {
        const QString id = b.loHangID.value_or(QString());
        if (!b.soLuongHienTai || *b.soLuongHienTai <= 0) {
            note(QStringLiteral("Excluding batch ") + id + QStringLiteral(" - zero quantity"));
            continue;
        }
        if (!b.khuVucKhoID) {
            note(QStringLiteral("Including batch ") + id + QStringLiteral(" - no location info"));
            offered.append(b);
            continue;
        }
        std::optional<QString> shelf;
        for (const LocationRef &l : floorDetails)
            if (l->chiTietID == b.khuVucKhoID) {
                shelf = l->ke;
                break;
            }
        if (shelf && *shelf == targetShelf) {
            note(QStringLiteral("Excluding batch ") + id + QStringLiteral(" - same aisle: ") + *shelf);
            continue;
        }
        note(QStringLiteral("Including batch ") + id + QStringLiteral(" - different aisle: ")
            + shelf.value_or(QStringLiteral("null")) + QStringLiteral(" vs ") + targetShelf);
        offered.append(b);
    }
    sortNewestFirst(offered);
    return offered;
}

bool batchMatches(const LoHangModel &batch, const QString &query)
{
    if (query.isEmpty())
        return true;
    const QString q = query.toLower();
    return batch.maHangID.value_or(QString()).toLower().contains(q)
        || batch.loHangID.value_or(QString()).toLower().contains(q);
}

QList<TextRun> highlightRuns(const QString &text, const QString &query)
{
    const QString lower = text.toLower();
    const QString q = query.toLower();
    if (q.isEmpty() || !lower.contains(q) || lower.size() != text.size())
        return { TextRun { text, false } };
    QList<TextRun> runs;
    qsizetype at = 0;
    while (at < text.size()) {
        const qsizetype found = lower.indexOf(q, at);
        if (found < 0)
            break;
        if (found > at)
            runs.append({ text.mid(at, found - at), false });
        runs.append({ text.mid(found, q.size()), true });
        at = found + q.size();
    }
    if (at < text.size())
        runs.append({ text.mid(at), false });
    return runs;
}

namespace {

// Ends each field of a record's search text; a query that holds it is
// looked for field by field.
constexpr char16_t BatchFieldEnd = u'\0';

QString batchProductName(const BatchInfo &r)
{
    return r.product.value(QStringLiteral("tenSanPham")).toString();
}

// Lower-casing maps each character on its own, so the fields joined and
// lowered are the fields lowered one by one and joined; a query without the
// separator is found in the joined text only inside one field.
bool batchTextHolds(const BatchInfo &r, const QString &lowered, const QString &q)
{
    if (!q.contains(QChar(BatchFieldEnd)))
        return lowered.contains(q);
    return batchProductName(r).toLower().contains(q) || r.batch.maHangID.value_or(QString()).toLower().contains(q)
        || r.product.value(QStringLiteral("moTa")).toString().toLower().contains(q);
}

} // namespace

QStringList batchSearchTexts(const QList<BatchInfo> &records)
{
    QStringList out;
    out.reserve(records.size());
    QString joined;
    for (const BatchInfo &r : records) {
        joined.clear();
        joined += batchProductName(r);
        joined += QChar(BatchFieldEnd);
        joined += r.batch.maHangID.value_or(QString());
        joined += QChar(BatchFieldEnd);
        joined += r.product.value(QStringLiteral("moTa")).toString();
        out.append(joined.toLower());
    }
    return out;
}

QList<BatchInfo> filterBatches(const QList<BatchInfo> &records, const SearchFilters &f, QStringList *log)
{
    return filterBatches(records, f.text.isEmpty() ? QStringList() : batchSearchTexts(records), f, log);
}

QList<BatchInfo> filterBatches(
    const QList<BatchInfo> &records, const QStringList &searchTexts, const SearchFilters &f, QStringList *log)
{
    const auto note = [log](const QString &line) {
        if (log)
            log->append(line);
    };
    const QString allBrands = QString::fromUtf8(AllBrands);
    const QString allProducts = QString::fromUtf8(AllProducts);
    const QString allStatuses = QString::fromUtf8(AllStatuses);
    const QString q = f.text.toLower();
    QList<BatchInfo> out;
    for (qsizetype i = 0; i < records.size(); ++i) {
        const BatchInfo &r = records[i];
        const QString brand = r.product.value(QStringLiteral("thuongHieu")).toString();
        const QString status = r.batch.trangThai.value_or(QString());
        if (f.brand != allBrands && brand != f.brand) {
            note(QStringLiteral("SKIP: Brand does not match (") + brand + QStringLiteral(" vs ") + f.brand
                + QLatin1Char(')'));
            continue;
        }
        if (f.product != allProducts) {
            const QString name = batchProductName(r);
            if (name != f.product) {
                note(QStringLiteral("SKIP: Product does not match (") + name + QStringLiteral(" vs ") + f.product
                    + QLatin1Char(')'));
                continue;
            }
        }
        if (f.status && *f.status != allStatuses && status != *f.status) {
            note(QStringLiteral("SKIP: Status does not match (") + status + QStringLiteral(" vs ") + *f.status
                + QLatin1Char(')'));
            continue;
        }
        if (!q.isEmpty() && !batchTextHolds(r, searchTexts.at(i), q)) {
            note(QStringLiteral("SKIP: Search query not found in any field"));
            continue;
        }
        note(QStringLiteral("PASSED all filters - adding to results"));
        out.append(r);
    }
    return out;
}

QString warehouseOfArea(const QString &areaId)
{
    const qsizetype dash = areaId.indexOf(QLatin1Char('-'));
    return dash < 0 ? areaId : areaId.left(dash);
}

} // namespace vx::warehouse
