// The shared chip field: its chips are painted in one flow that wraps, a tap
// on a chip (or a key on the current chip) removes that name, and the field
// holds the same widgets whatever the number of names.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include "support/double_click.h"
#include "support/window_input.h"
#include "ui/share_chip_dialog.h"

using vx::ui::ChipFlow;
using vx::ui::ShareChipField;

namespace {

QStringList names(int n)
{
    QStringList out;
    for (int i = 0; i < n; ++i)
        out << QStringLiteral("nhanvien%1").arg(i);
    return out;
}

struct Field {
    QWidget window;
    ShareChipField *field;
    explicit Field(int width = 360)
    {
        field = new ShareChipField(QStringLiteral("Chia sẻ với"), QStringLiteral("Chọn"),
            QStringLiteral("Xoá chia sẻ"), &window);
        window.resize(width, 400);
        field->setGeometry(0, 0, width, 400);
        window.show();
        QCoreApplication::processEvents();
    }
    ChipFlow *flow() const { return field->chips(); }
    QPoint centre(int index) const { return flow()->chipRect(index).center(); }
};

} // namespace

TEST(ShareChipField, ATapOnAPaintedChipRemovesItsNameAndTheChipsWrap)
{
    Field f;
    f.field->setSelection({ "an", "binh", "chi", "an", "dung-nguyen-van-rat-dai", "em" });
    QSignalSpy changed(f.field, &ShareChipField::selectionChanged);
    const QList<int> tops = [&] {
        QList<int> out;
        for (int i = 0; i < 6; ++i)
            out << f.flow()->chipRect(i).top();
        return out;
    }();
    // Left to right in rows that wrap at the field's width.
    EXPECT_EQ(tops.first(), 0);
    EXPECT_GT(tops.last(), tops.first());
    EXPECT_GE(f.flow()->height(), f.flow()->chipRect(5).bottom());
    for (int i = 1; i < 6; ++i)
        if (tops[i] == tops[i - 1])
            EXPECT_GT(f.flow()->chipRect(i).left(), f.flow()->chipRect(i - 1).right());

    QTest::mouseClick(f.flow(), Qt::LeftButton, {}, f.centre(1));
    EXPECT_EQ(
        f.field->selection(), QStringList({ "an", "chi", "an", "dung-nguyen-van-rat-dai", "em" }));
    // A name standing twice goes with one tap, as the field always did.
    QTest::mouseClick(f.flow(), Qt::LeftButton, {}, f.centre(2));
    EXPECT_EQ(f.field->selection(), QStringList({ "chi", "dung-nguyen-van-rat-dai", "em" }));
    ASSERT_EQ(changed.size(), 2);
    EXPECT_EQ(changed.last().first().toStringList(), f.field->selection());
    // A press on one chip released on another removes nothing; nor a tap between chips.
    QTest::mousePress(f.flow(), Qt::LeftButton, {}, f.centre(0));
    QTest::mouseRelease(f.flow(), Qt::LeftButton, {}, f.centre(2));
    QTest::mouseClick(
        f.flow(), Qt::LeftButton, {}, QPoint(f.flow()->width() - 2, f.flow()->height() - 1));
    EXPECT_EQ(f.field->selection().size(), 3);
    // The handle by name does what the tap does.
    f.field->chip("em")->click();
    EXPECT_EQ(f.field->selection(), QStringList({ "chi", "dung-nguyen-van-rat-dai" }));
    EXPECT_FALSE(f.field->chip("em"));

    QDir().mkpath(QStringLiteral(VX_BINARY_DIR "/screenshots"));
    f.field->setSelection(
        { "an", "binh", "chi", "dung", "em", "giang", "hoa", "khanh", "lan", "minh" });
    QCoreApplication::processEvents();
    f.window.grab().save(QStringLiteral(VX_BINARY_DIR "/screenshots/share_chip_field.png"));
    f.field->clearButton()->click();
    EXPECT_TRUE(f.field->selection().isEmpty());
    EXPECT_EQ(f.flow()->heightForWidth(300), 0);
}

TEST(ShareChipField, ADoubleClickRemovesOneChipOnly)
{
    Field f;
    f.field->setSelection({ "an", "binh", "chi" });
    vx::test::doubleClick(f.flow(), f.centre(0));
    EXPECT_EQ(f.field->selection(), QStringList({ "binh", "chi" }));
}

TEST(ShareChipField, TheKeysMoveAlongTheChipsAndRemoveTheCurrentOne)
{
    Field f;
    f.field->setSelection({ "an", "binh", "chi", "dung" });
    f.flow()->setFocus();
    QCoreApplication::processEvents();
    EXPECT_EQ(f.flow()->current(), 0);
    const struct {
        Qt::Key key;
        int current;
        QStringList left;
    } steps[] = {
        { Qt::Key_Right, 1, { "an", "binh", "chi", "dung" } },
        { Qt::Key_Right, 2, { "an", "binh", "chi", "dung" } },
        { Qt::Key_Delete, 2, { "an", "binh", "dung" } },
        { Qt::Key_Left, 1, { "an", "binh", "dung" } },
        { Qt::Key_Space, 1, { "an", "dung" } },
        { Qt::Key_End, 1, { "an", "dung" } },
        { Qt::Key_Backspace, 0, { "an" } },
        { Qt::Key_Home, 0, { "an" } },
        { Qt::Key_Return, -1, {} },
    };
    for (const auto &s : steps) {
        QTest::keyClick(f.flow(), s.key);
        EXPECT_EQ(f.flow()->current(), s.current) << s.key;
        EXPECT_EQ(f.field->selection(), s.left) << s.key;
    }
    // One tab stop for the whole flow: Tab leaves it.
    EXPECT_EQ(f.flow()->focusPolicy(), Qt::StrongFocus);
}

TEST(ShareChipField, HoldsTheSameWidgetsForFiveNamesAsForFiveHundred)
{
    Field f;
    f.field->setSelection(names(5));
    QCoreApplication::processEvents();
    const qsizetype few = f.field->findChildren<QWidget *>().size();
    f.field->setSelection(names(500));
    QCoreApplication::processEvents();
    EXPECT_EQ(f.field->findChildren<QWidget *>().size(), few);
    // The last of the 500 is painted where a tap reaches it.
    QTest::mouseClick(f.flow(), Qt::LeftButton, {}, f.centre(499));
    EXPECT_EQ(f.field->selection().size(), 499);
    EXPECT_FALSE(f.field->selection().contains("nhanvien499"));
}

// The list may become empty: by "Xoá chia sẻ" or by tapping the only chip
// away. Nothing is painted or hit for chips that are gone, and a tap where the
// last chip was removes nothing more.
TEST(ShareChipField, EmptyingTheChipsLeavesAnEmptyListThatPaintsAndTakesTaps)
{
    Field f;
    for (const bool byClear : { true, false }) {
        f.field->setSelection({ "an" });
        QCoreApplication::processEvents();
        const QPoint was = f.centre(0);
        f.flow()->grab();
        if (byClear)
            vx::test::windowClick(f.field->clearButton());
        else
            vx::test::windowClick(f.flow(), was);
        QCoreApplication::processEvents();
        EXPECT_TRUE(f.field->selection().isEmpty()) << byClear;
        EXPECT_EQ(f.flow()->chipAt(was), -1) << byClear;
        EXPECT_FALSE(f.flow()->grab().isNull());
        vx::test::windowClick(f.flow(), was);
        QTest::keyClick(f.flow(), Qt::Key_Delete);
        EXPECT_TRUE(f.field->selection().isEmpty());
    }
}

// The customer editor's flow, used without the field, empties the same way.
TEST(ShareChipField, ABareChipFlowEmpties)
{
    QWidget window;
    auto *flow = new ChipFlow(&window);
    flow->setGeometry(0, 0, 300, 100);
    window.resize(300, 100);
    window.show();
    QObject::connect(flow, &ChipFlow::removeRequested, flow, [flow](int index) {
        QStringList left = flow->names();
        left.removeAt(index);
        flow->setNames(left);
    });
    flow->setNames({ "an", "binh" });
    for (int i = 0; i < 2; ++i) {
        const QPoint first = flow->chipRect(0).center();
        flow->grab();
        vx::test::windowClick(flow, first);
        flow->grab();
    }
    EXPECT_TRUE(flow->names().isEmpty());
    EXPECT_EQ(flow->chipAt(QPoint(5, 5)), -1);
}
