#include "core/json_variant.h"

#include <QVariantList>
#include <QVariantMap>
#include <nlohmann/json.hpp>

#include "core/errors.h"

namespace vx::json {
namespace {

QVariant toVariant(const nlohmann::json &value)
{
    switch (value.type()) {
    case nlohmann::json::value_t::null:
    case nlohmann::json::value_t::discarded:
        return QVariant::fromValue(nullptr);
    case nlohmann::json::value_t::boolean:
        return value.get<bool>();
    case nlohmann::json::value_t::number_integer:
        return qint64(value.get<std::int64_t>());
    case nlohmann::json::value_t::number_unsigned:
        return quint64(value.get<std::uint64_t>());
    case nlohmann::json::value_t::number_float:
        return value.get<double>();
    case nlohmann::json::value_t::string:
        return QString::fromStdString(value.get_ref<const std::string &>());
    case nlohmann::json::value_t::array: {
        QVariantList list;
        list.reserve(qsizetype(value.size()));
        for (const auto &item : value)
            list.append(toVariant(item));
        return list;
    }
    case nlohmann::json::value_t::object: {
        QVariantMap map;
        for (auto it = value.begin(); it != value.end(); ++it)
            map.insert(QString::fromStdString(it.key()), toVariant(it.value()));
        return map;
    }
    case nlohmann::json::value_t::binary:
        break;
    }
    return {};
}

} // namespace

QVariant decode(const QByteArray &body)
{
    try {
        return toVariant(nlohmann::json::parse(body.constBegin(), body.constEnd()));
    } catch (const nlohmann::json::exception &e) {
        // The decoder's own English goes to the log only.
        throw vx::FormatError(QStringLiteral("Dữ liệu nhận được không phải JSON hợp lệ."),
            QString::fromUtf8(e.what()));
    }
}

} // namespace vx::json
