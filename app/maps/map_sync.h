#pragma once

// The download of the map tables: six authenticated GETs in a fixed order,
// each converting its whole answer before its table is touched, then
// clearing and inserting in one transaction (plain INSERT, so a repeated
// key fails the step and the old rows stay).

#include <QCoroTask>
#include <QList>
#include <QString>
#include <QVariantList>
#include <functional>

#include "data/column_map.h"
#include "data/tables/table_rows.h"

namespace vx::maps {

inline constexpr auto LastMapSyncDateKey = "last_map_sync_date";

struct MapSyncStep {
    QString path; // "/maplist"; the project list's is followed by the user name
    QString table;
    QString statusText;
    QString refusal; // "Failed to load map list: "
};
// In download order: project list, maps, floors, zones, staff, positions.
const QList<MapSyncStep> &mapSyncSteps();

// One element of a step's answer as its table's row, columns in table
// order. Throws FormatError for an element that is not an object or a text
// field holding another kind; sizes that do not read as a finite number
// become null.
data::ColumnMap convertMapElement(int stepIndex, const QVariant &element);
// Every element, or the first failure (two console lines: error, element).
QList<data::ColumnMap> convertMapElements(int stepIndex, const QVariantList &elements);

// A step's answer read straight into its table's rows, the same conversion;
// FormatError when the body is not a JSON list of objects or an element does
// not convert (the two console lines as above).
data::TableRows mapStepRows(int stepIndex, const QByteArray &body);
// Replaces the step's table by the rows in one transaction (the map tables
// by plain INSERT: a repeated key fails and the old rows stay).
QCoro::Task<> writeMapRows(data::TableRows rows);

// Writes the converted rows of a step: step 0 through the project list's
// replace, the others cleared and plainly inserted in one transaction.
QCoro::Task<> writeMapStep(int stepIndex, QList<data::ColumnMap> rows);

// Fetches, converts and writes one step.
QCoro::Task<> runMapStep(int stepIndex, QString username);

// Runs the steps in order. `status` is told each step's text before the
// step runs and answers false when the download must stop there (the
// screen closed). True when all six steps ran.
QCoro::Task<bool> runMapDownload(QString username, std::function<bool(const QString &)> status);

} // namespace vx::maps
