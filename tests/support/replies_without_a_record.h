#pragma once

#include <QByteArray>
#include <QList>

namespace vx::test {

// The 200 answers of a list download that carry no record: an object of other
// keys, a bare value, or a list whose elements are no records. Each must fail
// its download, keeping the table and its stamp.
struct ReplyWithoutARecord {
    const char *name;
    QByteArray body;
};

inline const QList<ReplyWithoutARecord> &repliesWithoutARecord()
{
    static const QList<ReplyWithoutARecord> replies {
        { "an empty object", "{}" },
        { "a notice", R"({"message":"x"})" },
        { "a text", R"("text")" },
        { "a number", "42" },
        { "a list of an empty object", "[{}]" },
        { "a list of a notice", R"([{"message":"x"}])" },
        { "a list of a number", "[42]" },
    };
    return replies;
}

// The elements of a list that are no record: objects of other keys and values
// that are no object. Beside records each is left out (and logged), never
// stored as a row of nulls; a list of nothing else is one of the replies above.
inline const QList<ReplyWithoutARecord> &elementsWithoutARecord()
{
    static const QList<ReplyWithoutARecord> elements {
        { "a notice", R"({"message":"m"})" },
        { "an empty object", "{}" },
        { "a number", "42" },
        { "a text", R"("text")" },
        { "null", "null" },
        { "a list", R"([{"message":"m"}])" },
    };
    return elements;
}

// The list of `records` (each the text of a JSON object) with `element`
// before, between and after them.
inline QByteArray recordsAround(const QList<QByteArray> &records, const QByteArray &element)
{
    QByteArray list = "[" + element;
    for (const QByteArray &record : records)
        list += "," + record + "," + element;
    return list + "]";
}

} // namespace vx::test
