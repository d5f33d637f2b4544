/*
 * Turns JSON text into the QVariant trees the record tests read. Both mapFromJson and fixture
 * parse with nlohmann's reader and pass the result to fromJson, which calls itself for nested
 * arrays and objects; a top level that is no object ends as an empty map.
 */
#include "support/record_fixtures.h"

#include <QFile>
#include <QVariantList>
#include <gtest/gtest.h>

namespace vx::test {

QVariant fromJson(const nlohmann::ordered_json &j)
{
    switch (j.type()) {
    case nlohmann::json::value_t::null:
        // A valid QVariant holding nullptr, so a key with null differs from the invalid value of
        // the default case.
        return QVariant::fromValue(nullptr);
    case nlohmann::json::value_t::boolean:
        return j.get<bool>();
    case nlohmann::json::value_t::number_integer:
    case nlohmann::json::value_t::number_unsigned:
        return qlonglong(j.get<qint64>());
    case nlohmann::json::value_t::number_float:
        return j.get<double>();
    case nlohmann::json::value_t::string:
        return QString::fromStdString(j.get<std::string>());
    case nlohmann::json::value_t::array: {
        QVariantList out;
        for (const auto &item : j)
            out << fromJson(item);
        return out;
    }
    case nlohmann::json::value_t::object: {
        QVariantMap out;
        for (const auto &[k, v] : j.items())
            out.insert(QString::fromStdString(k), fromJson(v));
        return out;
    }
    default:
        return {};
    }
}

QVariantMap mapFromJson(const char *json)
{
    return fromJson(nlohmann::ordered_json::parse(json)).toMap();
}

QVariantMap fixture(const char *family, const char *table)
{
    QFile file(QStringLiteral(VX_FIXTURES_DIR "/%1.json").arg(QLatin1String(family)));
    if (!file.open(QIODevice::ReadOnly)) {
        // Marks the test failed without stopping it: the caller goes on with the empty map.
        // Malformed JSON throws from parse instead.
        ADD_FAILURE() << "missing fixture " << family;
        return {};
    }
    const auto all = nlohmann::ordered_json::parse(file.readAll().toStdString());
    if (!all.contains(table)) {
        ADD_FAILURE() << "fixture " << family << " has no " << table;
        return {};
    }
    return fromJson(all.at(table)).toMap();
}

} // namespace vx::test
