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
    };
    return replies;
}

} // namespace vx::test
