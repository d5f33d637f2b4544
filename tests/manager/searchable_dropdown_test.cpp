/*
 * Drives a real SearchableDropdown in a shown window and checks where its panel sits, how it
 * filters, what a pick reports and when the panel goes away. Tests open the panel by clicking the
 * box, search by setting the field's text, and compare filteredItems() with what the list view's
 * model holds. Events are processed after showing and clicking, because geometry and deletion
 * depend on them. Two of the later tests work out their expectations afresh, from the lower-case
 * substring rule and from measured row heights.
 */
#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTest>
#include <QVBoxLayout>

#include "support/test_env.h"
#include "ui/searchable_dropdown.h"

using vx::ui::SearchableDropdown;

namespace {

// Reads the entries back from the view's own model, so a filter result that never reached the list
// is noticed. box.list() is used without a check, so the panel has to be open.
QStringList listed(const SearchableDropdown &box)
{
    QStringList out;
    const QAbstractItemModel *model = box.list()->model();
    for (int i = 0; i < model->rowCount(); ++i)
        out << model->index(i, 0).data().toString();
    return out;
}

// A box in the test window, under a button and above free space.
class DropdownTest : public vx::test::AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        auto *page = new QWidget;
        auto *column = new QVBoxLayout(page);
        column->setContentsMargins(30, 20, 30, 20);
        other = new QPushButton(QStringLiteral("khác"), page);
        column->addWidget(other);
        box = new SearchableDropdown(page);
        box->setHint(QStringLiteral("Chọn bộ phận"));
        box->setItems(items);
        column->addWidget(box);
        column->addStretch(1);
        window().setCentralWidget(page);
        window().resize(600, 500);
        window().show();
        QCoreApplication::processEvents();
    }

    void clickBox()
    {
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(20, box->height() / 2));
        QCoreApplication::processEvents();
    }
    int panelsInWindow()
    {
        // A widget closed through deleteLater() stays a child until its DeferredDelete event is
        // handled. Flushing those events first keeps such a panel out of the count.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return int(
            window().findChildren<QWidget *>(QStringLiteral("searchableDropdownPanel")).size());
    }

    // The mix of case and diacritics feeds the search tests, and the order matters too: "Văn
    // phòng" has to stay at row 3 for the picking test.
    const QStringList items { QStringLiteral("Tất cả"), QStringLiteral("Kho A"),
        QStringLiteral("kho b"), QStringLiteral("Văn phòng"), QStringLiteral("Hà Nội") };
    QPointer<SearchableDropdown> box;
    QPushButton *other = nullptr;
};

} // namespace

TEST_F(DropdownTest, PanelSitsUnderTheBoxAsWideAsItWithoutTakingFocus)
{
    EXPECT_EQ(box->shownText(), "Chọn bộ phận");
    clickBox();
    ASSERT_TRUE(box->isOpen());
    QWidget *panel = box->panel();
    EXPECT_EQ(panel->parentWidget(), &window());
    const QPoint boxBottomLeft = box->mapTo(&window(), QPoint(0, box->height()));
    EXPECT_EQ(panel->geometry().topLeft(), boxBottomLeft);
    EXPECT_EQ(panel->width(), box->width());
    EXPECT_GE(panel->height(), SearchableDropdown::MinPanelHeight);
    EXPECT_LE(panel->height(), SearchableDropdown::MaxPanelHeight);
    EXPECT_EQ(box->searchField()->placeholderText(), "Tìm kiếm...");
    EXPECT_FALSE(box->searchField()->hasFocus());
    EXPECT_EQ(listed(*box), items);
    window().grab().save(QDir(VX_BINARY_DIR).filePath("searchable_dropdown.png"));

    // A click elsewhere, a key press or lost focus leave it open.
    QTest::mouseClick(other, Qt::LeftButton);
    QTest::keyClick(other, Qt::Key_Escape);
    QCoreApplication::processEvents();
    EXPECT_TRUE(box->isOpen());

    // Long lists scroll inside a panel of at most 250 px.
    QStringList many;
    for (int i = 0; i < 40; ++i)
        many << QStringLiteral("Dự án %1").arg(i);
    // The panel is already open here, and the pointer taken earlier is used again: new items have
    // to resize the existing panel, not replace it.
    box->setItems(many);
    EXPECT_EQ(panel->height(), SearchableDropdown::MaxPanelHeight);
}

TEST_F(DropdownTest, SearchIsALowerCaseSubstringWithoutFoldingDiacritics)
{
    struct Case {
        QString search;
        QStringList expected;
    } cases[] = {
        { "KHO", { "Kho A", "kho b" } },
        { "ha", {} },
        { "hà", { "Hà Nội" } },
        { "", { "Tất cả", "Kho A", "kho b", "Văn phòng", "Hà Nội" } },
    };
    clickBox();
    // One panel serves the whole table, so each search starts from the result of the one before:
    // "hà" has to bring "Hà Nội" back after "ha" has emptied the list.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.search.toStdString());
        box->searchField()->setText(c.search);
        EXPECT_EQ(box->filteredItems(), c.expected);
        EXPECT_EQ(listed(*box), c.expected);
    }
    // Nothing matches: the field and an empty list, 50 px high.
    box->searchField()->setText(QStringLiteral("zzz"));
    EXPECT_EQ(box->list()->model()->rowCount(), 0);
    EXPECT_TRUE(box->searchField()->isVisible());
    EXPECT_EQ(box->panel()->height(), SearchableDropdown::MinPanelHeight);
}

TEST_F(DropdownTest, PickingReportsTheEntryClosesAndResetsTheSearch)
{
    QStringList picks;
    QObject::connect(box, &SearchableDropdown::picked, [&](const QString &s) { picks << s; });
    box->setValue(QStringLiteral("Văn phòng"));
    clickBox();
    const QModelIndexList selected = box->list()->selectionModel()->selectedIndexes();
    ASSERT_EQ(selected.size(), 1);
    EXPECT_EQ(selected[0].row(), 3);

    // "kho" leaves "Kho A" at row 0 and "kho b" at row 1. In the full list row 1 is "Kho A", so
    // looking the clicked row up there would report the wrong entry.
    box->searchField()->setText(QStringLiteral("kho"));
    QListView *list = box->list();
    const QRect line = list->visualRect(list->model()->index(1, 0));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, line.center());
    QCoreApplication::processEvents();

    EXPECT_EQ(picks, QStringList { "kho b" });
    EXPECT_FALSE(box->isOpen());
    EXPECT_EQ(panelsInWindow(), 0);
    // The owner sets the value; the box keeps the one it was given.
    EXPECT_EQ(box->value(), "Văn phòng");
    EXPECT_EQ(box->filteredItems(), items);

    clickBox();
    EXPECT_TRUE(box->searchField()->text().isEmpty());
    EXPECT_EQ(listed(*box), items);
}

TEST_F(DropdownTest, TheBoxTogglesOnePanelAndNewItemsReachAnOpenPanel)
{
    clickBox();
    box->showOverlay();
    EXPECT_EQ(panelsInWindow(), 1);
    clickBox();
    EXPECT_FALSE(box->isOpen());
    EXPECT_EQ(panelsInWindow(), 0);
    box->hideOverlay(); // closing a closed box is harmless
    EXPECT_EQ(panelsInWindow(), 0);

    clickBox();
    const QStringList fresh { QStringLiteral("Tất cả"), QStringLiteral("Kho mới") };
    box->setItems(fresh);
    EXPECT_EQ(listed(*box), fresh);
    EXPECT_EQ(panelsInWindow(), 1);
}

TEST_F(DropdownTest, RemovingTheOwnerRemovesAnOpenPanel)
{
    clickBox();
    // The panel is a child of the window, not of the page, so Qt's parent ownership alone would
    // leave it behind when the page goes; the box has to remove it as it is destroyed.
    QPointer<QWidget> panel = box->panel();
    ASSERT_TRUE(panel);
    delete box->parentWidget();
    EXPECT_TRUE(panel.isNull());
    EXPECT_EQ(panelsInWindow(), 0);
}

// The shown entries for each search are those the lower-case substring rule
// gives over the whole list, in their order, whatever was typed before.
TEST_F(DropdownTest, ShownEntriesFollowTheLowerCaseRuleForEverySearch)
{
    // "Nhé" appears twice, once as e plus a combining accent and once with a single letter. They
    // look the same but are different strings, so a search in one form must not find the other.
    const QStringList entries { QStringLiteral("Đà Nẵng"), QStringLiteral("đà lạt"),
        QStringLiteral("ĐIỆN BIÊN"), QStringLiteral("Điện Biên Phủ"), QStringLiteral("Ấp Bắc"),
        QStringLiteral("Dà"), QStringLiteral("Kho Tổng"), QStringLiteral("kho tổng 2"),
        QString::fromUtf8("Nhe\xcc\x81"), QStringLiteral("Nhé"), QString() };
    box->setItems(entries);
    clickBox();
    const QStringList searches { "đ", "Đ", "ĐÀ", "da", "điện", "ĐIỆN biên", "ấp", "ẤP BẮC", "kho t",
        "tổng 2", "é", QString::fromUtf8("e\xcc\x81"), "  ", "x", "" };
    for (const QString &search : searches) {
        SCOPED_TRACE(search.toStdString());
        QStringList expected;
        // Worked out from the full list each time, so a filter that only narrows its previous
        // result is caught: "da" matches nothing, yet "điện" right after it has two matches.
        for (const QString &e : entries)
            if (search.isEmpty() || e.toLower().contains(search.toLower()))
                expected << e;
        box->searchField()->setText(search);
        EXPECT_EQ(box->filteredItems(), expected);
        EXPECT_EQ(listed(*box), expected);
    }
}

// The panel is as tall as a measure of every shown row would make it, and a
// keystroke measures as many rows for 500 entries as for 5.
TEST_F(DropdownTest, ThePanelFitsItsRowsFromOneRowsMeasure)
{
    struct CountingDelegate final : QStyledItemDelegate {
        using QStyledItemDelegate::QStyledItemDelegate;
        QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
        {
            ++measured;
            return QStyledItemDelegate::sizeHint(option, index);
        }
        mutable int measured = 0;
    };
    const auto measuredFor = [&](int n) {
        QStringList many;
        for (int i = 0; i < n; ++i)
            many << QStringLiteral("Dự án %1").arg(i);
        box->setItems(many);
        clickBox();
        // Parented to the list because setItemDelegate() takes no ownership. Counting starts with
        // this delegate, after the panel is open, and covers the keystroke, the layout and a
        // forced repaint.
        auto *counting = new CountingDelegate(box->list());
        box->list()->setItemDelegate(counting);
        // Matches all n entries, so the filtered list keeps its length and a measure per row would
        // show as 5 against 500.
        box->searchField()->setText(QStringLiteral("Dự"));
        QCoreApplication::processEvents();
        box->panel()->repaint();
        // Read before hideOverlay(), since the delegate goes when its list does.
        const int measured = counting->measured;
        box->hideOverlay();
        return measured;
    };
    // One after the other: the order of two arguments is unspecified.
    const auto few = measuredFor(5);
    const auto many = measuredFor(500);
    EXPECT_EQ(few, many);

    // items holds five entries, so mid(0, 6) yields all five.
    for (int n : { 1, 3, 6 }) {
        SCOPED_TRACE(n);
        box->setItems(items.mid(0, n));
        clickBox();
        QListView *list = box->list();
        int content = 0;
        for (int row = 0; row < list->model()->rowCount(); ++row)
            content += list->sizeHintForRow(row);
        // Sums the panel's parts from real row measures. With a 24 px field, one 20 px row and a 1
        // px frame it is 2 + 24 + 20 + 2 + 4 = 52; the clamp then applies the panel's limits.
        const int wanted = 2 + box->searchField()->sizeHint().height() + content
            + 2 * list->frameWidth() + 4;
        EXPECT_EQ(box->panel()->height(),
            std::clamp(wanted, SearchableDropdown::MinPanelHeight, SearchableDropdown::MaxPanelHeight));
        box->hideOverlay();
    }
}
