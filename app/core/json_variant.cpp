#include "core/json_variant.h"

#include <QVariantList>
#include <QVariantMap>
#include <nlohmann/json.hpp>
#include <string_view>
#include <vector>

#include "core/errors.h"
#include "core/utf8_text.h"

namespace vx::json {
namespace {

using Json = nlohmann::json;

[[noreturn]] void tooDeep()
{
    throw vx::FormatError(QStringLiteral("Dữ liệu tải về lồng quá sâu"),
        QStringLiteral("JSON nested deeper than %1 levels").arg(kMaxNesting));
}

// Builds the values as the parser reads them, in the order of the text, so
// that of two equal keys the later counts (a tree of the parser's own would
// sort the keys first: "\uFEFFuid" after "uid" wherever it stood).
class VariantBuilder {
public:
    bool null() { return put(QVariant::fromValue(nullptr)); }
    bool boolean(bool value) { return put(value); }
    bool number_integer(Json::number_integer_t value) { return put(qint64(value)); }
    bool number_unsigned(Json::number_unsigned_t value) { return put(quint64(value)); }
    bool number_float(Json::number_float_t value, const Json::string_t &) { return put(value); }
    bool string(Json::string_t &value)
    {
        return put(vx::utf8Text(value.data(), qsizetype(value.size())));
    }
    bool binary(Json::binary_t &) { return put(QVariant()); } // not in JSON text
    bool start_object(std::size_t) { return open(true); }
    bool start_array(std::size_t) { return open(false); }
    bool key(Json::string_t &name)
    {
        if (m_beyond == 0) {
            // Leading U+FEFFs are no part of a key, however many.
            std::string_view key(name);
            while (key.starts_with("\xEF\xBB\xBF"))
                key.remove_prefix(3);
            m_levels.back().key = QString::fromUtf8(key.data(), qsizetype(key.size()));
        }
        return true;
    }
    bool end_object() { return close(); }
    bool end_array() { return close(); }
    bool parse_error(std::size_t, const std::string &, const nlohmann::detail::exception &e)
    {
        m_error = QString::fromUtf8(e.what());
        return false;
    }

    const QString &error() const { return m_error; }
    bool tooDeep() const { return m_tooDeep; }
    QVariant take() { return std::move(m_root); }

private:
    struct Level {
        bool object = false;
        QVariantList list;
        QVariantMap map;
        QString key;
    };

    // Past the nesting limit nothing is built; the parse goes on so that a
    // text that is no JSON is named as such first.
    bool open(bool object)
    {
        if (m_beyond > 0 || m_levels.size() >= size_t(kMaxNesting)) {
            m_tooDeep = true;
            ++m_beyond;
            return true;
        }
        m_levels.push_back(Level { object, {}, {}, {} });
        return true;
    }
    bool close()
    {
        if (m_beyond > 0) {
            --m_beyond;
            return true;
        }
        Level level = std::move(m_levels.back());
        m_levels.pop_back();
        return put(level.object ? QVariant(std::move(level.map)) : QVariant(std::move(level.list)));
    }
    bool put(QVariant value)
    {
        if (m_beyond > 0)
            return true;
        if (m_levels.empty()) {
            m_root = std::move(value);
            return true;
        }
        Level &level = m_levels.back();
        if (level.object)
            level.map.insert(level.key, std::move(value)); // a repeated key: the later counts
        else
            level.list.append(std::move(value));
        return true;
    }

    std::vector<Level> m_levels;
    QVariant m_root;
    QString m_error;
    int m_beyond = 0; // levels opened past the limit
    bool m_tooDeep = false;
};

} // namespace

QVariant decode(const QByteArray &body)
{
    // The parser ends the text at a zero byte and reads no further: no JSON
    // holds one, so a body with one is no JSON, whatever follows it.
    if (body.contains('\0'))
        throw vx::FormatError(QStringLiteral("Dữ liệu nhận được không phải JSON hợp lệ."),
            QStringLiteral("a zero byte in the JSON text"));
    VariantBuilder builder;
    bool parsed = false;
    try {
        parsed = Json::sax_parse(body.constBegin(), body.constEnd(), &builder);
    } catch (const Json::exception &e) {
        builder.parse_error(0, {}, e);
    }
    // The decoder's own English goes to the log only.
    if (!parsed)
        throw vx::FormatError(
            QStringLiteral("Dữ liệu nhận được không phải JSON hợp lệ."), builder.error());
    if (builder.tooDeep())
        tooDeep();
    return builder.take();
}

} // namespace vx::json
