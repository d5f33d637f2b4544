/*
 * Checks the chat's text rules as plain functions, with no window or service. A raw reply gets
 * bold tags, the tags become runs for display, and speech gets a version of its own; entries
 * holding such texts are then written to JSON, read back and copied. The last test stands apart
 * and keeps a dropped icon on the screen.
 */
#include <gtest/gtest.h>

#include "news/chat_entry.h"
#include "news/floating_draggable_icon.h"

using namespace vx::assistant;

TEST(ChatText, BoldMarkersBecomeTagsInTwoPasses)
{
    // The pass for double stars runs first; then a star left over takes the non-space characters
    // after it. In "**a\nb**" the first pass finds no pair, so the second reads a star and then
    // "*a", which gives <b>*a</b>.
    const struct {
        QString reply, expected;
    } cases[] = {
        {"**x**", "<b>x</b>"},
        {"**Tiêu đề** rồi nội dung", "<b>Tiêu đề</b> rồi nội dung"},
        {"*word tiếp", "<b>word</b> tiếp"},
        {"* item một\n* item hai", "<b></b> item một\n<b></b> item hai"},
        {"cuối *từ", "cuối <b>từ</b>"},
        // Markers never pair across a line break.
        {"**a\nb**", "<b>*a</b>\nb<b>*</b>"},
        {"**a** và **b**", "<b>a</b> và <b>b</b>"},
        {"không có gì", "không có gì"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(processTextFormatting(c.reply), c.expected) << c.reply.toStdString();
}

TEST(ChatText, RunsArePlainTextAndOnlyBoldPairsAreCut)
{
    EXPECT_EQ(buildFormattedText("Trước <b>đậm</b> giữa <b>hai</b> sau"),
              (QList<TextRun>{{"Trước ", false}, {"đậm", true}, {" giữa ", false}, {"hai", true}, {" sau", false}}));
    // Anything else that looks like markup is shown as it is.
    EXPECT_EQ(buildFormattedText("<img src=\"/etc/x.png\"><a href=\"x\">link</a>"),
              (QList<TextRun>{{"<img src=\"/etc/x.png\"><a href=\"x\">link</a>", false}}));
    EXPECT_EQ(buildFormattedText("<b>a\nb</b>"), (QList<TextRun>{{"<b>a\nb</b>", false}}));
}

TEST(ChatText, SpokenTextLosesAngleRunsButKeepsAsterisks)
{
    // The lone < has no > after it, so it counts as text and must survive.
    EXPECT_EQ(stripFormattingForTts("**Chào** <b>bạn</b> 3 < 4"), "**Chào** bạn 3 < 4");
    EXPECT_EQ(stripFormattingForTts("a <x\ny> b"), "a  b");
}

TEST(ChatText, HistoryKeepsKeyOrderAndRefusesOtherShapes)
{
    const QList<ChatEntry> entries{ChatEntry::user("Hỏi"), ChatEntry::userWithImage("Ảnh", "/tmp/a.jpg", "Đánh giá"),
                                   ChatEntry::ai("**Đáp**")};
    const QByteArray json = encodeHistory(entries);
    // QJsonObject would sort the keys and put "image" before "user", so this order has to be kept
    // by the encoder.
    EXPECT_EQ(json, R"([{"user":"Hỏi"},{"user":"Ảnh","image":"/tmp/a.jpg","original_message":"Đánh giá"},)"
                    R"({"ai":"<b>Đáp</b>","raw_text":"**Đáp**"}])");
    EXPECT_EQ(decodeHistory(json), entries);
    EXPECT_EQ(encodeHistory({}), "[]");
    EXPECT_EQ(decodeHistory("[]"), QList<ChatEntry>());
    // Refused input gives no value at all, which differs from the empty list that "[]" decodes to.
    for (const QByteArray bad : {"", "{}", "[1]", R"([{"user":5}])", "[{\"user\":\"x\"}"})
        EXPECT_FALSE(decodeHistory(bad).has_value()) << bad.toStdString();
}

TEST(ChatText, CopyTakesTheReplyAsReceived)
{
    EXPECT_EQ(ChatEntry::ai("**a**").copyText(), "**a**");
    EXPECT_EQ((ChatEntry{{{"ai", "<b>a</b>"}}}.copyText()), "<b>a</b>");
    EXPECT_EQ(ChatEntry::userWithImage("Ảnh", "/p.jpg", "prompt").copyText(), "Ảnh");
}

TEST(FloatingIconBounds, DropsAreKeptOnTheScreen)
{
    // The badge takes up 56 × 80: 1280 − 56 = 1224 and 800 − 80 = 720. On the 40 × 60 screen the
    // bounds turn negative, 40 − 56 = −16 and 60 − 80 = −20.
    const struct {
        QPoint drop;
        QSize screen;
        QPoint expected;
    } cases[] = {
        {{1250, 300}, {1280, 800}, {1224, 300}},
        {{100, -40}, {1280, 800}, {100, 0}},
        {{-5, 790}, {1280, 800}, {0, 720}},
        {{500, 400}, {1280, 800}, {500, 400}},
        // On a screen smaller than the badge the upper bound wins.
        {{10, 10}, {40, 60}, {-16, -20}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(FloatingDraggableIcon::getPositionWithinBounds(c.drop, c.screen), c.expected)
            << c.drop.x() << "," << c.drop.y();
}
