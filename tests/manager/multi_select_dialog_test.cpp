#include <QCheckBox>
#include <functional>
#include <QDir>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>
#include <QVBoxLayout>

#include "support/test_env.h"
#include "support/double_click.h"
#include "ui/multi_select_dialog.h"

using vx::ui::MultiSelectDialog;
using vx::ui::TickListView;

namespace {

QStringList usersNamed(int n)
{
    QStringList out;
    for (int i = 0; i < n; ++i)
        out << QStringLiteral("Nhân viên %1").arg(i);
    return out;
}

// Where the text of a row's box begins: inside the box, as a user aims.
QPoint onText(TickListView *list, int row)
{
    const QRect r = list->rowRect(row);
    return { r.left() + 40, r.center().y() };
}

} // namespace

using MultiSelectTest = vx::test::AppTest;

// As many widgets for 5 users as for 500: the boxes are painted rows.
TEST_F(MultiSelectTest, TheOptionsArePaintedRowsWhateverTheirNumber)
{
    const auto widgetsWith = [](int n) {
        MultiSelectDialog dialog(QStringLiteral("Chia sẻ với"), usersNamed(n), {});
        dialog.show();
        dialog.repaint();
        return dialog.findChildren<QWidget *>().size();
    };
    // One after the other: the order of two arguments is unspecified.
    const auto few = widgetsWith(5);
    const auto many = widgetsWith(500);
    EXPECT_EQ(few, many);
}

// A click, a double click, Space and a click beside a box do to the choice
// what they did to a tick box of its own: each compared with a real one.
TEST_F(MultiSelectTest, GesturesTickAsATickBoxOfItsOwnDid)
{
    MultiSelectDialog dialog(QStringLiteral("Chia sẻ với"), usersNamed(6), { "Nhân viên 4" });
    dialog.show();
    QCoreApplication::processEvents();
    TickListView *list = dialog.optionList();

    QWidget column;
    auto *layout = new QVBoxLayout(&column);
    auto *box = new QCheckBox(QStringLiteral("Nhân viên 1"), &column);
    layout->addWidget(box);
    column.resize(list->viewport()->width(), 80);
    column.show();
    QCoreApplication::processEvents();
    const QPoint boxText(40, box->height() / 2), boxBeside(box->width() - 3, box->height() / 2);

    struct Case {
        const char *what;
        std::function<void(QWidget *, QPoint)> gesture;
        QPoint onBox;
        bool besideRow;
    } cases[] = {
        { "click", [](QWidget *w, QPoint p) { QTest::mouseClick(w, Qt::LeftButton, {}, p); }, boxText,
            false },
        { "double click", [](QWidget *w, QPoint p) { vx::test::doubleClick(w, p); }, boxText, false },
        { "click beside the text", [](QWidget *w, QPoint p) { QTest::mouseClick(w, Qt::LeftButton, {}, p); },
            boxBeside, true },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const bool boxBefore = box->isChecked();
        c.gesture(box, c.onBox);
        const bool boxToggled = box->isChecked() != boxBefore;

        const bool rowBefore = list->isTicked(1);
        const QRect row = list->rowRect(1);
        const QPoint at = c.besideRow ? QPoint(row.right() - 3, row.center().y()) : onText(list, 1);
        c.gesture(list->viewport(), at);
        EXPECT_EQ(list->isTicked(1) != rowBefore, boxToggled);
        EXPECT_EQ(dialog.choice().contains("Nhân viên 1"), list->isTicked(1));
    }

    // Ticking appends at the end; Space ticks the current row once.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, onText(list, 2));
    list->setFocus();
    QTest::keyClick(list, Qt::Key_Down);
    QTest::keyClick(list, Qt::Key_Space);
    EXPECT_EQ(dialog.choice(), QStringList({ "Nhân viên 4", "Nhân viên 1", "Nhân viên 2", "Nhân viên 3" }));
    EXPECT_EQ(dialog.confirmButton()->text(), "Xác nhận (4)");
    dialog.grab().save(QDir(VX_BINARY_DIR).filePath("multi_select_dialog.png"));

    // Disabled, the list takes no tick.
    list->setEnabled(false);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, onText(list, 0));
    EXPECT_FALSE(list->isTicked(0));
}

// The buttons and a box asked for by name stay in step with the painted
// rows; the confirmed choice is the working one, in its order.
TEST_F(MultiSelectTest, AllNoneAndANamedBoxShareOneChoice)
{
    MultiSelectDialog dialog(QStringLiteral("Chia sẻ với"), usersNamed(4), { "Nhân viên 3" });
    dialog.show();
    TickListView *list = dialog.optionList();
    EXPECT_EQ(dialog.optionBox("không có"), nullptr);
    QCheckBox *box = dialog.optionBox("Nhân viên 0");
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(dialog.optionBox("Nhân viên 0"), box);
    EXPECT_FALSE(box->isChecked());
    box->click();
    EXPECT_TRUE(list->isTicked(0));
    EXPECT_EQ(dialog.choice(), QStringList({ "Nhân viên 3", "Nhân viên 0" }));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, onText(list, 0));
    EXPECT_FALSE(box->isChecked());

    QPushButton *all = nullptr, *none = nullptr;
    for (QPushButton *b : dialog.findChildren<QPushButton *>()) {
        if (b->text() == "Chọn tất cả")
            all = b;
        if (b->text() == "Bỏ chọn tất cả")
            none = b;
    }
    ASSERT_TRUE(all && none);
    all->click();
    EXPECT_TRUE(box->isChecked());
    for (int row = 0; row < 4; ++row)
        EXPECT_TRUE(list->isTicked(row));
    none->click();
    EXPECT_FALSE(list->isTicked(3));
    EXPECT_EQ(dialog.confirmButton()->text(), "Xác nhận (0)");

    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, onText(list, 2));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, onText(list, 1));
    QStringList confirmed;
    QObject::connect(&dialog, &MultiSelectDialog::confirmed, [&](const QStringList &c) { confirmed = c; });
    dialog.confirmButton()->click();
    EXPECT_EQ(confirmed, QStringList({ "Nhân viên 2", "Nhân viên 1" }));
}

// The painted column looks as the column of tick boxes it replaces did.
TEST_F(MultiSelectTest, ThePaintedBoxesLookAsTheBoxColumnDid)
{
    const QStringList users = usersNamed(8);
    const QStringList current { "Nhân viên 2", "Nhân viên 5" };
    MultiSelectDialog dialog(QStringLiteral("Chia sẻ với"), users, current);
    dialog.show();
    QCoreApplication::processEvents();
    TickListView *list = dialog.optionList();

    QScrollArea old;
    old.setWidgetResizable(true);
    old.setFrameShape(QFrame::NoFrame);
    auto *content = new QWidget(&old);
    auto *column = new QVBoxLayout(content);
    column->setSpacing(2);
    for (const QString &u : users) {
        auto *box = new QCheckBox(u, content);
        box->setChecked(current.contains(u));
        column->addWidget(box);
    }
    column->addStretch(1);
    old.setWidget(content);
    old.resize(list->size());
    old.show();
    QCoreApplication::processEvents();

    const QImage painted = list->viewport()->grab().toImage();
    const QImage boxes = old.viewport()->grab().toImage();
    painted.save(QDir(VX_BINARY_DIR).filePath("multi_select_painted.png"));
    boxes.save(QDir(VX_BINARY_DIR).filePath("multi_select_boxes.png"));
    EXPECT_EQ(painted, boxes);
}

// A name from outside shows as written: an '&' in it is no shortcut mark.
TEST_F(MultiSelectTest, AnAmpersandOfANameIsPaintedAsWritten)
{
    const QStringList users { QStringLiteral("Trần & Lê"), QStringLiteral("Phòng R&D") };
    MultiSelectDialog dialog(QStringLiteral("Chia sẻ với"), users, {});
    dialog.show();
    QCoreApplication::processEvents();
    TickListView *list = dialog.optionList();

    QScrollArea written;
    written.setWidgetResizable(true);
    written.setFrameShape(QFrame::NoFrame);
    auto *content = new QWidget(&written);
    auto *column = new QVBoxLayout(content);
    column->setSpacing(2);
    for (const QString &u : users)
        column->addWidget(new QCheckBox(QString(u).replace(QLatin1Char('&'), QLatin1String("&&")), content));
    column->addStretch(1);
    written.setWidget(content);
    written.resize(list->size());
    written.show();
    QCoreApplication::processEvents();
    EXPECT_EQ(list->viewport()->grab().toImage(), written.viewport()->grab().toImage());
}
