// Texts drawn whole: every character with a glyph of the installed fonts,
// and a long question in a card wide enough for it.
#include <QFontMetrics>
#include <QGlyphRun>
#include <QLabel>
#include <QMainWindow>
#include <QTest>
#include <QTextLayout>
#include <gtest/gtest.h>

#include "core/navigator.h"
#include "support/test_env.h"
#include "support/whole_texts.h"
#include "ui/barrier_dialog.h"
#include "ui/question_dialog.h"

namespace {

// The characters of `text` that no installed font draws (they show as an
// empty box): the glyph the font fallback finds for them is glyph 0.
int missingGlyphs(const QString &text, const QFont &font)
{
    QTextLayout layout(text, font);
    layout.beginLayout();
    while (layout.createLine().isValid()) {
    }
    layout.endLayout();
    int missing = 0;
    for (const QGlyphRun &run : layout.glyphRuns())
        for (quint32 glyph : run.glyphIndexes())
            missing += glyph == 0 ? 1 : 0;
    return missing;
}

TEST(WholeTextsTest, TheProgramsSignsAreDrawnByTheInstalledFonts)
{
    QFont font;
    font.setPixelSize(14);
    // The sign of a missing glyph itself is counted, so the check can fail.
    ASSERT_GT(missingGlyphs(QString::fromUcs4(U"\U000168EF"), font), 0);
    const char *texts[] = {
        "Xếp dạng ô ⊞",
        "ℹ  Để xem chi tiết từng dự án, vui lòng chọn dự án cụ thể từ danh sách trên",
        "Xác nhận đồng bộ ⚠️",
    };
    for (const char *text : texts)
        EXPECT_EQ(missingGlyphs(QString::fromUtf8(text), font), 0) << text;
}

// A long question widens its card to a few lines; nothing of it is cut.
TEST(WholeTextsTest, ALongQuestionLiesInACardWideEnoughForAFewLines)
{
    QMainWindow window;
    auto *home = new QWidget;
    auto *nav = new vx::Navigator(home);
    window.setCentralWidget(nav);
    window.resize(1100, 760);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    const struct {
        const char *title;
        const char *text;
        int lines;
    } cases[] = {
        { "Xác nhận đồng bộ ⚠️",
            "Quá trình đồng bộ mất nhiều thời gian do cần tải toàn bộ lịch sử của chi nhánh đã "
            "chọn.⚠️ Lưu ý các máy yếu/cũ rất dễ đơ, vui lòng kiên nhẫn ⚠️ Bạn có muốn tiếp tục?",
            3 },
        { "Xóa", "Bạn có chắc muốn xóa?", 1 },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.title);
        vx::ui::BarrierDialog *dialog = vx::ui::makeQuestionDialog(home, QStringLiteral("question"),
            QString::fromUtf8(c.title), QString::fromUtf8(c.text),
            { { QStringLiteral("answerYes"), QStringLiteral("Đồng bộ"), 2, QColor(), true } });
        nav->showDialog(dialog);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
        EXPECT_EQ(vx::test::cutLabels(dialog), QStringList());
        auto *body = dialog->findChild<QLabel *>(QStringLiteral("questionText"));
        ASSERT_TRUE(body);
        EXPECT_LE(body->heightForWidth(body->width()), c.lines * body->fontMetrics().lineSpacing() + 2);
        EXPECT_GE(dialog->cardRect().width(), 360);
        EXPECT_LE(dialog->cardRect().width(), 560);
        nav->pop();
        ASSERT_TRUE(vx::test::waitUntil([&] { return !nav->topDialog(); }));
    }
}

} // namespace
