#include "core/json_variant.h"

#include <QVariantList>
#include <QVariantMap>
#include <nlohmann/json.hpp>

#include "core/errors.h"
#include "core/utf8_text.h"

namespace vx::json {
namespace {

[[noreturn]] void tooDeep()
{
    throw vx::FormatError(QStringLiteral("Dữ liệu tải về lồng quá sâu"),
        QStringLiteral("JSON nested deeper than %1 levels").arg(kMaxNesting));
}

// `depth`: the arrays and objects around `value`.
QVariant toVariant(const nlohmann::json &value, int depth)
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
    case nlohmann::json::value_t::string: {
        const std::string &text = value.get_ref<const std::string &>();
        return vx::utf8Text(text.data(), qsizetype(text.size()));
    }
    case nlohmann::json::value_t::array: {
        if (depth >= kMaxNesting)
            tooDeep();
        QVariantList list;
        list.reserve(qsizetype(value.size()));
        for (const auto &item : value)
            list.append(toVariant(item, depth + 1));
        return list;
    }
    case nlohmann::json::value_t::object: {
        if (depth >= kMaxNesting)
            tooDeep();
        QVariantMap map;
        for (auto it = value.begin(); it != value.end(); ++it)
            map.insert(QString::fromStdString(it.key()), toVariant(it.value(), depth + 1));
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
    // The parser ends the text at a zero byte and reads no further: no JSON
    // holds one, so a body with one is no JSON, whatever follows it.
    if (body.contains('\0'))
        throw vx::FormatError(QStringLiteral("Dữ liệu nhận được không phải JSON hợp lệ."),
            QStringLiteral("a zero byte in the JSON text"));
    try {
        return toVariant(nlohmann::json::parse(body.constBegin(), body.constEnd()), 0);
    } catch (const nlohmann::json::exception &e) {
        // The decoder's own English goes to the log only.
        throw vx::FormatError(QStringLiteral("Dữ liệu nhận được không phải JSON hợp lệ."),
            QString::fromUtf8(e.what()));
    }
}

} // namespace vx::json
