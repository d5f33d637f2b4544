/*
 * Turns JSON into Qt values for the record tests and hands out one table's object from a shared
 * fixture file. Arrays and objects are converted recursively, and both public map functions end in
 * fromJson, so number kinds are treated alike everywhere.
 */
#include "fixture.h"

#include <QFile>
#include <QVariantList>
#include <stdexcept>

namespace vx::test::recc {

QVariant fromJson(const nlohmann::ordered_json &j)
{
    switch (j.type()) {
    case nlohmann::json::value_t::null:
        // A null value is a valid QVariant holding nullptr, distinct from the invalid one returned
        // by the default case.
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
        // QVariantMap sorts by key, so the order of the document ends here.
        for (const auto &[k, v] : j.items())
            out.insert(QString::fromStdString(k), fromJson(v));
        return out;
    }
    default:
        return {};
    }
}

QVariantMap mapFromJson(const char *json) { return fromJson(nlohmann::ordered_json::parse(json)).toMap(); }

QVariantMap fixtureObject(const QString &table)
{
    // Parsed once, on first use; if the initializer throws, the next call tries again.
    static const nlohmann::ordered_json all = [] {
        QFile f(QStringLiteral(VX_FIXTURES_DIR "/records_c.json"));
        if (!f.open(QIODevice::ReadOnly))
            throw std::runtime_error("records_c.json missing");
        return nlohmann::ordered_json::parse(f.readAll().toStdString());
    }();
    const std::string key = table.toStdString();
    if (!all.contains(key))
        throw std::runtime_error("no fixture object for " + key);
    return fromJson(all.at(key)).toMap();
}

} // namespace vx::test::recc
