// The picking slip's dialog on a machine without an icon theme: its marks
// are our own, and what it shares is named as a PDF.
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <gtest/gtest.h>

#include "entry_hs/entry_hs_fixture.h"
#include "hotel/entry/hs_ptform.h"
#include "platform/channels.h"
#include "platform/registry.h"
#include "support/fake_share_sheet.h"

using namespace vx;
using namespace vx::hotel::entry;
using namespace vx::test;

TEST_F(EntryHsTest, PickingSlipDialogDrawsItsOwnIconsAndSharesAPdf)
{
    // The test keeps its own pointer to the fake while the registry holds another, so what the
    // dialog hands over can be read here after the click.
    auto share = std::make_shared<FakeShareSheet>();
    platform::Registry::instance().add(platform::channel::Share, share);
    // Set before the dialog is built, so icons made in its constructor already come under this
    // setting.
    QIcon::setThemeName(QString());
    hotel::PTFormItem item;
    item.maHang = QStringLiteral("MH-1");
    item.tenHang = QStringLiteral("Khăn tắm");
    item.soLuongYeuCau = 3;
    item.soPhieu = QStringLiteral("SP-1");
    auto *dialog = new PTFormDialog({ item }, QStringLiteral("quanly2"), &window());
    nav->showDialog(dialog);
    ASSERT_TRUE(waitUntil([&] { return dialog->isVisible(); }));

    auto *icon = dialog->findChild<QLabel *>("ptIcon");
    ASSERT_TRUE(icon);
    EXPECT_TRUE(icon->text().isEmpty()) << "no emoji stands for the document";
    EXPECT_FALSE(icon->pixmap().isNull());
    auto *cross = dialog->findChild<QToolButton *>("ptCross");
    ASSERT_TRUE(cross);
    // An icon without an image gives a null pixmap, so a missing drawing shows up here even though
    // the button itself exists.
    for (const QIcon &i : { dialog->shareButton()->icon(), dialog->printButton()->icon(), cross->icon() })
        EXPECT_FALSE(i.pixmap(QSize(18, 18)).isNull());
    screenshot(dialog, "entry_picking_slip");

    QTest::mouseClick(dialog->shareButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return share->shares.size() == 1; }));
    EXPECT_EQ(share->shares[0].mimeType, QStringLiteral("application/pdf"));
    // value(0) gives an empty string when no file was shared, so that case fails the check instead
    // of reading past the end of the list.
    EXPECT_TRUE(share->shares[0].files.value(0).endsWith(QStringLiteral(".pdf")));
    cross->click();
    EXPECT_TRUE(waitUntil([&] { return nav->dialogCount() == 0; }));
}
