#pragma once

#include <QVariantMap>
#include <nlohmann/json.hpp>

namespace vx::test::recc {

// JSON as the backend sends it, read with its number kinds kept (12 stays a
// whole number, 12.0 a decimal), which Qt's JSON reader does not do.
QVariant fromJson(const nlohmann::ordered_json &j);
QVariantMap mapFromJson(const char *json);

// The object of one table from tests/fixtures/records_c.json.
QVariantMap fixtureObject(const QString &table);

} // namespace vx::test::recc
