#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <optional>

namespace vx::assistant {

// One entry of the conversation: text keys to text values, in the order they
// are stored. A user entry holds "user" (and, with a picture, "image" and
// "original_message"); an assistant entry holds "ai" and "raw_text".
struct ChatEntry {
    QList<QPair<QString, QString>> fields;

    static ChatEntry user(const QString &text);
    static ChatEntry userWithImage(const QString &shown, const QString &imagePath, const QString &prompt);
    // The reply as received: "ai" gets the bold markers turned into tags.
    static ChatEntry ai(const QString &reply);

    bool isUser() const { return contains(QStringLiteral("user")); }
    bool contains(const QString &key) const;
    QString value(const QString &key) const;
    // What "Copy" and the export take: the user's text, or the reply as received.
    QString copyText() const;

    friend bool operator==(const ChatEntry &, const ChatEntry &) = default;
};

// The conversation as the preference stores it: a JSON array of objects,
// keys in entry order, every value a string.
QByteArray encodeHistory(const QList<ChatEntry> &entries);
// None when the text is not such an array.
std::optional<QList<ChatEntry>> decodeHistory(const QByteArray &json);

// "**x**" → "<b>x</b>", then "*word" → "<b>word</b>" and "* " → "<b></b> ".
QString processTextFormatting(const QString &reply);

// A piece of an assistant bubble's text.
struct TextRun {
    QString text;
    bool bold = false;
    friend bool operator==(const TextRun &, const TextRun &) = default;
};
// The "ai" text cut at every "<b>…</b>" pair on one line; nothing else in it
// is markup.
QList<TextRun> buildFormattedText(const QString &ai);
inline constexpr int PlainRunPixels = 14;
inline constexpr int BoldRunPixels = 16;

// What is read aloud: the reply with every "<…>" run removed.
QString stripFormattingForTts(const QString &reply);

} // namespace vx::assistant
