// The issue dialog's order lines: one painted list, a tap or Enter chooses.
#include <QListView>
#include <QPushButton>
#include <QTest>

#include "output_fixture.h"

namespace vx::test {
namespace {

using warehouse::OrderLinesModel;
using warehouse::WarehouseOutputDialog;

class OutputLinesTest : public IssueTest {
protected:
    // Texts are read from the model by role because the lines are painted and have no labels to
    // look up.
    static QString roleText(QListView *view, int row, int role)
    {
        return view->model()->data(view->model()->index(row, 0), role).toString();
    }
    static bool chosen(QListView *view, int row)
    {
        return view->model()->data(view->model()->index(row, 0), OrderLinesModel::ChosenRole).toBool();
    }
    // Every widget the dialog holds, at any depth.
    static qsizetype widgetsOf(QWidget *w) { return w->findChildren<QWidget *>().size(); }
};

// Compares the number of widgets in a dialog with 3 lines to one with 500. Equal numbers prove
// that the cost in widgets does not grow with the order.
TEST_F(OutputLinesTest, LinesShowTheirTextsAndHoldNoWidgetPerLine)
{
    // The second case has neither code nor name nor unit and shows the replacement texts; the
    // third lacks a quantity and shows a plain 0, not 0.0.
    struct Case {
        QVariant item;
        const char *name;
        QVariant quantity;
        const char *unit;
        const char *shownName, *shownCode, *shownQuantity;
    } cases[] = {
        { "HS001", "Khăn tắm", 10, "cái", "Khăn tắm", "Mã: HS001", "SL: 10.0 cái" },
        { QVariant(), "", 2.5, "", "Sản phẩm không tên", "Mã: N/A", "SL: 2.5" },
        { "HS002", "Dầu gội", QVariant(), "chai", "Dầu gội", "Mã: HS002", "SL: 0 chai" },
    };
    for (const Case &c : cases)
        addLine("SP1", c.item, QString::fromUtf8(c.name), c.quantity, QString::fromUtf8(c.unit));
    WarehouseOutputDialog *d = open("SP1", { "HN" }, "HN");
    QListView *view = d->lineList();
    ASSERT_EQ(view->model()->rowCount(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(roleText(view, i, Qt::DisplayRole), QString::fromUtf8(cases[i].shownName));
        EXPECT_EQ(roleText(view, i, OrderLinesModel::CodeRole), QString::fromUtf8(cases[i].shownCode));
        EXPECT_EQ(roleText(view, i, OrderLinesModel::QuantityRole), QString::fromUtf8(cases[i].shownQuantity));
        // Opening the dialog chooses nothing by itself.
        EXPECT_FALSE(chosen(view, i));
    }
    shoot(d, QStringLiteral("output-lines"));
    // Taken after the screenshot has run the event loop, and before the first dialog is closed.
    const qsizetype few = widgetsOf(d);
    d->done(0);

    // 497 plain lines plus the 3 special ones make 500, so the large order contains the same odd
    // lines as the small one.
    for (int i = 0; i < 497; ++i)
        addLine("SP2", QStringLiteral("HS%1").arg(i), QStringLiteral("Hàng %1").arg(i), 1);
    for (const Case &c : cases)
        addLine("SP2", c.item, QString::fromUtf8(c.name), c.quantity, QString::fromUtf8(c.unit));
    WarehouseOutputDialog *many = open("SP2", { "HN" }, "HN");
    ASSERT_EQ(many->lines().size(), 500);
    EXPECT_EQ(widgetsOf(many), few);
}

TEST_F(OutputLinesTest, ATapOrEnterOnAPaintedLineChoosesItAlone)
{
    // One batch per item makes it visible from the batch list which line was taken.
    addBatch("B-TOWEL", "HS001", "HN", 4, 6, "2026-01-10");
    addBatch("B-SOAP", "HS002", "HN", 9, 6, "2026-01-10");
    addLine("SP1", "HS001", "Khăn tắm", 10);
    addLine("SP1", "HS002", "Xà phòng", 3);
    WarehouseOutputDialog *d = open("SP1", { "HN" }, "HN");
    QListView *view = d->lineList();
    // The list has to be laid out before visualRect() can give the place where a line is painted.
    QCoreApplication::processEvents();

    // The rectangle is in viewport coordinates, so the click goes to the viewport and not to the
    // list itself.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(view->model()->index(1, 0)).center());
    ASSERT_TRUE(waitUntil([&] { return !d->isBusy(); }));
    EXPECT_EQ(d->chosenLine(), 1);
    EXPECT_TRUE(chosen(view, 1));
    EXPECT_FALSE(chosen(view, 0));
    ASSERT_EQ(d->batches().size(), 1);
    EXPECT_EQ(d->batches()[0].loHangID, QStringLiteral("B-SOAP"));
    // The line asks for 3 of the 9 in the batch, so 3 is preset.
    EXPECT_EQ(d->quantityField()->text(), QStringLiteral("3.0"));
    shoot(d, QStringLiteral("output-line-chosen"));

    // The keyboard: the current line and Enter.
    view->setFocus();
    // Making a line current does not yet count as choosing it; the Enter that follows does.
    view->setCurrentIndex(view->model()->index(0, 0));
    QTest::keyClick(view, Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return !d->isBusy(); }));
    EXPECT_EQ(d->chosenLine(), 0);
    EXPECT_TRUE(chosen(view, 0));
    EXPECT_FALSE(chosen(view, 1));
    EXPECT_EQ(d->batches()[0].loHangID, QStringLiteral("B-TOWEL"));

    // "Làm mới" unmarks it.
    d->resetButton()->click();
    EXPECT_FALSE(d->chosenLine());
    EXPECT_FALSE(chosen(view, 0));
}

} // namespace
} // namespace vx::test
