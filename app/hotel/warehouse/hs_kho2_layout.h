#pragma once

// The warehouse map's rules that need no screen: grid placement, fill
// figures and bands, the overview's grouping, the editor list, the batches a
// shelf may receive, search and highlight. The screens draw what these give.

#include <QColor>
#include <QJsonValue>
#include <QList>
#include <QPainterPath>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>
#include <vector>

#include "data/models/warehouse_models.h"
#include "data/tables/warehouse_tables.h"

namespace vx::warehouse {

using Location = vx::data::KhuVucKhoChiTietModel;
// The map's lists share their records: an edit saved through one list shows
// through every other list that holds the same location.
using LocationRef = std::shared_ptr<Location>;
using Locations = QList<LocationRef>;

// ---- fill figures

// The mean fill level of the locations, absent levels counting 0; 0 for none.
double fillPercent(const Locations &locations);
enum class Band { Green, Orange, Red };
// A percentage cut toward zero: below 50 green, up to 79 orange, else red.
Band fillBand(double percent);
// A ring's fraction (percent / 100): below 0.5 green, below 0.8 orange, else red.
Band ringBand(double fraction);
QColor bandColor(Band band);
// The whole percentage, fraction dropped, and "%".
// The whole percent a figure shows, truncated once its float error is rounded away.
qint64 wholePercent(double percent);
// A ring's figure for a fraction of 1.
QString ringPercentText(double fraction);
QString percentText(double percent);
// The part of a bar or ring drawn filled: the level kept within 0..100.
double shownFraction(double percent);

// ---- the floor

// Grid columns for a window of w × h: 12 when wider than tall or wider than 600.
int gridColumns(int width, int height);
// Room-card columns of the overview for a window of w × h.
int overviewColumns(int width, int height);
// "X-Y" with exactly two whole numbers.
std::optional<std::pair<int, int>> parsePosition(const std::optional<QString> &viTri);
// The floor size from the first location's tangSize ("10-6"); 0, 0 when unreadable.
std::pair<int, int> floorSize(const Locations &locations);
// Distinct present, non-empty rooms, ascending.
QStringList roomsAscending(const Locations &locations);
// Distinct "room-shelf" pairs over the locations that have both.
int aisleCount(const Locations &locations);
// The locations grouped by shelf name ("Unknown" for none), shelves in order of first appearance.
QList<std::pair<QString, Locations>> groupByShelf(const Locations &locations);
QString shelfName(const Location &location);

struct GridGroup {
    QString position; // the viTri text
    int column = 0;
    int row = 0;
    Locations locations;
};
struct GridLayout {
    int columns = 0;
    int rows = 0;
    std::vector<GridGroup> groups;    // order of first appearance
    std::vector<int> cells;           // columns × rows: a group index, or -1
    bool isEmpty() const { return rows == 0; }
    const GridGroup *at(int row, int column) const;
};
GridLayout layoutGrid(const Locations &locations, int columns);

// The room outline over a grid area of `size`: an open path leaving the door gap
// (0.4 w to 0.6 w) on the bottom edge.
QPainterPath roomWallPath(const QSizeF &size);

// Texts ordered Z before A (code-point order, reversed).
QStringList descendingText(QStringList texts);

struct OverviewRoom {
    QString name;
    Locations locations;
    int shelves = 0;
};
struct OverviewFloor {
    QString id;
    Locations locations;
    QList<OverviewRoom> rooms;
};
// Grouped by floor, then by room, both in descending text; locations missing either are left out.
QList<OverviewFloor> groupOverview(const Locations &locations);

// ---- editing

// Whether `user` is listed under the warehouse code in the editor setting
// (an object from code to a list of names; exact comparison).
bool userMayEdit(const QString &user, const std::optional<QString> &khoHangID, const QJsonValue &editors);
// The location's record as the backend takes it, with the new fill level.
QByteArray aisleBody(const Location &location, qint64 dungTich);
// A slider's stored value: whole, within 0..100, on the step of 5 it was moved to.
int snapToStep(int value);

// ---- batches

// The receipt date of a batch, none when absent or not a date.
std::optional<QDate> batchDate(const std::optional<QString> &text);
// Newest receipt first; batches without a readable date last, in their order.
void sortNewestFirst(QList<vx::data::LoHangModel> &batches);
QColor statusColor(const std::optional<QString> &status);
// "dd/MM/yyyy" of the text's date part; the text as stored when it is not a date.
QString dateText(const std::optional<QString> &text);
// Shortest decimal form with ".0" for whole numbers.
QString quantityText(const std::optional<double> &value);
// The shelf-life number and its unit (receipts record months).
QString shelfLifeText(qint64 months);

// The batches of the warehouse that may move onto the shelf, newest first;
// each decision is logged.
QList<vx::data::LoHangModel> movableBatches(const QList<vx::data::LoHangModel> &all, const QString &targetShelf,
    const Locations &floorDetails, QStringList *log = nullptr);
// Item code or batch id contains the text, ignoring case; an empty text lets all pass.
bool batchMatches(const vx::data::LoHangModel &batch, const QString &query);

struct TextRun {
    QString text;
    bool match = false;
    bool operator==(const TextRun &) const = default;
};
// The text cut into plain and matching runs: occurrences found case-insensitively,
// never overlapping, scanned from the start.
QList<TextRun> highlightRuns(const QString &text, const QString &query);

// ---- product search

inline constexpr auto AllBrands = "Tất cả thương hiệu";
inline constexpr auto AllProducts = "Tất cả sản phẩm";
inline constexpr auto AllStatuses = "Tất cả";
struct SearchFilters {
    QString brand = QString::fromUtf8(AllBrands);
    QString product = QString::fromUtf8(AllProducts);
    std::optional<QString> status;
    QString text;
};
// What each record's free-text search looks in: its product name, item code
// and description, lower-cased once when the records are read.
QStringList batchSearchTexts(const QList<vx::data::BatchInfo> &records);
// The records that pass the filters; the free text is found, ignoring case,
// in the name, the item code or the description. `searchTexts` are those of
// batchSearchTexts for the same records.
QList<vx::data::BatchInfo> filterBatches(const QList<vx::data::BatchInfo> &records, const QStringList &searchTexts,
    const SearchFilters &filters, QStringList *log = nullptr);
QList<vx::data::BatchInfo> filterBatches(const QList<vx::data::BatchInfo> &records, const SearchFilters &filters,
    QStringList *log = nullptr);
// The warehouse id of an area id: the part before its first "-".
QString warehouseOfArea(const QString &areaId);

} // namespace vx::warehouse
