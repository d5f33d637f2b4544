// Texts from the backend, a scan or the user's typing are drawn as written by
// every label maker of the warehouse screens.
#include <gtest/gtest.h>

#include <QLabel>
#include <QTextDocument>
#include <functional>

#include "hotel/warehouse/hs_kho2_detail.h"
#include "hotel/warehouse/hs_kho_output.h"
#include "hotel/warehouse/hs_kho_ui.h"
#include "ui/plain_label.h"

using namespace vx::warehouse;

// Qt labels guess the format of a text by default and would render a string that looks like HTML,
// so each maker has to set plain text itself.
TEST(WarehousePlainText, EveryLabelMakerShowsMarkupAsWritten)
{
    // The samples include text with angle brackets that is no markup, which must not lose anything
    // either.
    const QStringList outside { "<b>x</b>", "A < B > C", "<img src=\"/etc/hostname\">", "<h1 style=\"color:red\">T</h1>" };
    const QList<std::pair<const char *, std::function<QLabel *(const QString &, QWidget *)>>> makers {
        { "heading", [](const QString &t, QWidget *p) { return kui::heading(t, p); } },
        { "text", [](const QString &t, QWidget *p) { return kui::text(t, p); } },
        { "sizedLabel", [](const QString &t, QWidget *p) { return kui::sizedLabel(t, p); } },
        { "titleBand", [](const QString &t, QWidget *p) { return kui::titleBand(t, Qt::blue, p); } },
        { "infoRow", [](const QString &t, QWidget *p) {
             // A row is made of several widgets, so the label with the value is looked up by its
             // object name.
             return kui::infoRow(QStringLiteral("Sản phẩm:"), t, 100, p)->findChild<QLabel *>("infoValue");
         } },
        { "map infoRow", [](const QString &t, QWidget *p) {
             return infoRow(QStringLiteral("Mã hàng"), t, p)->findChild<QLabel *>("infoValue");
         } },
    };
    for (const auto &[name, make] : makers)
        for (const QString &text : outside) {
            // The parent owns what the maker creates and removes it at the end of each round.
            QWidget parent;
            QLabel *label = make(text, &parent);
            ASSERT_NE(label, nullptr) << name;
            // Comparing text() alone proves little, as it returns the raw string even when the
            // label renders it as HTML.
            EXPECT_EQ(label->textFormat(), Qt::PlainText) << name << " " << text.toStdString();
            EXPECT_EQ(label->text(), text) << name;
        }
}

TEST(WarehousePlainText, ABatchTooltipShowsItsIdAsWritten)
{
    vx::data::LoHangModel batch;
    batch.loHangID = QStringLiteral("<b>LO-1</b>");
    batch.soLuongHienTai = 2;
    QTextDocument shown;
    // Tooltips have no format setting, so the text is escaped instead. Reading it as HTML and back
    // to plain text must give the tags again as visible characters.
    shown.setHtml(vx::ui::plainToolTip(batchItemTooltip(batch, std::nullopt)));
    EXPECT_TRUE(shown.toPlainText().startsWith(QStringLiteral("<b>LO-1</b>"))) << shown.toPlainText().toStdString();
}
