/*
 * Builds chat entries, converts them to and from JSON, and prepares replies for display, copying
 * and speech. A reply is kept twice: with bold tags under "ai", the form buildFormattedText cuts
 * into runs, and untouched under "raw_text", which copyText prefers. Lookups walk the fields in
 * order, as an entry holds only a few.
 */
#include "news/chat_entry.h"

#include <QRegularExpression>
#include <nlohmann/json.hpp>

namespace vx::assistant {

namespace entry_keys {
const QString UserKey = QStringLiteral("user");
const QString ImageKey = QStringLiteral("image");
const QString OriginalKey = QStringLiteral("original_message");
const QString AiKey = QStringLiteral("ai");
const QString RawKey = QStringLiteral("raw_text");
} // namespace entry_keys
using namespace entry_keys;

ChatEntry ChatEntry::user(const QString &text) { return {{{UserKey, text}}}; }

ChatEntry ChatEntry::userWithImage(const QString &shown, const QString &imagePath, const QString &prompt)
{
    return {{{UserKey, shown}, {ImageKey, imagePath}, {OriginalKey, prompt}}};
}

ChatEntry ChatEntry::ai(const QString &reply)
{
    return {{{AiKey, processTextFormatting(reply)}, {RawKey, reply}}};
}

bool ChatEntry::contains(const QString &key) const
{
    for (const auto &field : fields)
        if (field.first == key)
            return true;
    return false;
}

// The first field with the key wins. A missing key gives an empty string, so only contains() tells
// it from a stored empty value.
QString ChatEntry::value(const QString &key) const
{
    for (const auto &field : fields)
        if (field.first == key)
            return field.second;
    return {};
}

QString ChatEntry::copyText() const
{
    if (isUser())
        return value(UserKey);
    // An assistant entry without "raw_text" falls back to "ai", whose text carries the <b> tags.
    return contains(RawKey) ? value(RawKey) : value(AiKey);
}

QByteArray encodeHistory(const QList<ChatEntry> &entries)
{
    // The ordered type keeps keys as inserted; the plain json type would sort them, and a decoded
    // entry would no longer equal its source, since equality compares fields in order.
    nlohmann::ordered_json array = nlohmann::ordered_json::array();
    for (const ChatEntry &entry : entries) {
        nlohmann::ordered_json object = nlohmann::ordered_json::object();
        for (const auto &[key, value] : entry.fields)
            object[key.toStdString()] = value.toStdString();
        array.push_back(std::move(object));
    }
    return QByteArray::fromStdString(array.dump());
}

std::optional<QList<ChatEntry>> decodeHistory(const QByteArray &json)
{
    // The last argument turns parse exceptions off; broken text comes back as a discarded value
    // instead.
    const auto parsed = nlohmann::ordered_json::parse(json.begin(), json.end(), nullptr, false);
    if (parsed.is_discarded() || !parsed.is_array())
        return std::nullopt;
    QList<ChatEntry> entries;
    for (const auto &object : parsed) {
        if (!object.is_object())
            return std::nullopt;
        ChatEntry entry;
        for (const auto &[key, value] : object.items()) {
            // One value that is not a string rejects the whole history; a partial list is never
            // returned.
            if (!value.is_string())
                return std::nullopt;
            entry.fields.append({QString::fromStdString(key),
                                 QString::fromStdString(value.get<std::string>())});
        }
        entries.append(std::move(entry));
    }
    return entries;
}

QString processTextFormatting(const QString &reply)
{
    // "." stops at a line break, so a marker never pairs across lines.
    static const QRegularExpression doubled(QStringLiteral("\\*\\*(.*?)\\*\\*"));
    static const QRegularExpression single(QStringLiteral("\\*(.*?)(?=\\s|\\z)"));
    QString text = reply;
    text.replace(doubled, QStringLiteral("<b>\\1</b>"));
    // Must follow the doubled markers: run first, it would turn "**x**" into "<b>*x**</b>". The
    // lookahead leaves the space in place, so "*there you" becomes "<b>there</b> you".
    text.replace(single, QStringLiteral("<b>\\1</b>"));
    return text;
}

QList<TextRun> buildFormattedText(const QString &ai)
{
    static const QRegularExpression pair(QStringLiteral("<b>(.*?)</b>"));
    QList<TextRun> runs;
    qsizetype at = 0;
    for (auto it = pair.globalMatch(ai); it.hasNext();) {
        const auto match = it.next();
        // Plain text before the pair, if there is some. "a<b>x</b>c" matches from 1 to 9: "a"
        // plain, "x" bold, then "c" plain after the loop.
        if (match.capturedStart() > at)
            runs.append({ai.mid(at, match.capturedStart() - at), false});
        runs.append({match.captured(1), true});
        at = match.capturedEnd();
    }
    if (at < ai.size())
        runs.append({ai.mid(at), false});
    return runs;
}

QString stripFormattingForTts(const QString &reply)
{
    // Unlike ".", [^>] also crosses line breaks; a "<" with no ">" after it stays.
    static const QRegularExpression tag(QStringLiteral("<[^>]*>"));
    QString text = reply;
    text.remove(tag);
    return text;
}

} // namespace vx::assistant
