// The product line form's card: as tall as its form where the window has
// room, scrolling only where the window is lower.
#include <QMainWindow>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>

#include "core/navigator.h"
#include "data/models/catalogue_models.h"
#include "hotel/entry/order_goods_dialogs.h"
#include "support/test_env.h"

namespace {

using vx::hotel::entry::LineFormMode;
using vx::hotel::entry::OrderLineEditor;

// Opens the product form in a real window at several sizes and compares the scroll bar's range
// with what the window's height should require. One window and navigator serve all cases, so each
// dialog must be fully closed before the next.
TEST(LineEditorLayout, TheCardScrollsOnlyWhereTheWindowIsLowerThanTheForm)
{
    QMainWindow window;
    auto *home = new QWidget;
    auto *nav = new vx::Navigator(home);
    window.setCentralWidget(nav);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    vx::data::DSHangModel product;
    product.tenSanPham = QStringLiteral("Khăn tắm trắng");
    product.maNhapKho = QStringLiteral("7781");
    // The two tall cases cover both form modes; 420 pixels is too low for the form, so it must
    // scroll.
    const struct {
        LineFormMode mode;
        QSize window;
        bool scrolls;
    } cases[] = {
        { LineFormMode::Order, { 1400, 1100 }, false },
        { LineFormMode::ImportExport, { 1400, 1100 }, false },
        { LineFormMode::Order, { 1000, 420 }, true },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 x %2").arg(c.window.width()).arg(c.window.height()).toStdString());
        window.resize(c.window);
        // Lets the resize reach the layouts before the editor is built.
        QCoreApplication::processEvents();
        auto *editor = new OrderLineEditor(c.mode, product, { QStringLiteral("quanly2") });
        nav->showDialog(editor);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(editor));
        QCoreApplication::processEvents();
        auto *scroll = editor->findChild<QScrollArea *>();
        ASSERT_TRUE(scroll);
        EXPECT_LE(editor->cardRect().height(), c.window.height());
        // A maximum of 0 means that the whole form fits its viewport.
        EXPECT_EQ(scroll->verticalScrollBar()->maximum() > 0, c.scrolls)
            << scroll->verticalScrollBar()->maximum() << " in a card of " << editor->cardRect().height();
        nav->pop();
        // Otherwise the next case could start with the old dialog still on top.
        ASSERT_TRUE(vx::test::waitUntil([&] { return !nav->topDialog(); }));
    }
}

} // namespace
