// The import and export actions: the CSV text and row count, the CSV
// import through the file picker, the export through the share sheet, and
// the actions that only report.

#include <QFile>
#include <QLineEdit>
#include <QPushButton>

#include "core/export_folder.h"
#include "hotel/trends/trend_actions.h"
#include "hotel/trends/trend_dialog_parts.h"
#include "platform/registry.h"
#include "support/fake_file_picker.h"
#include "support/fake_share_sheet.h"
#include "trends_dialog_fixture.h"

namespace vx::test::trends {
namespace {

using tr::ProductTrendResult;

// Holds the eight columns in the order the expected rows below use them. It has no line end of its
// own, because the writer is expected to put "\r\n" before each data row, not after it.
const char *const CsvHeader
    = "Mã sản phẩm,Tên sản phẩm,Danh mục,Lượng bán TB,Dự đoán,Tồn kho,Xu hướng,Khuyến nghị";

TEST(TrendCsv, ExactTextWithQuotingAndNoFinalLineEnd)
{
    // An empty result list still gives the header, so an export without products has its column
    // names.
    EXPECT_EQ(tr::trendCsvText({}), QString::fromUtf8(CsvHeader)) << "header only, no line end";

    // Row a covers both reasons for quoting seen here: the name holds quotes, which are doubled
    // inside an enclosing pair, and the recommendation holds a comma. Its numbers fix the
    // one-decimal form: 12 becomes 12.0 and 3.45 becomes 3.5, while the stock left unset comes out
    // as a plain 0.
    ProductTrendResult a;
    a.productId = "P1";
    a.productName = "Khăn \"mềm\"";
    a.category = "Đồ vải";
    a.avgQuantity = 12;
    a.forecastQuantity = 3.45;
    a.trend = "Tăng nhẹ";
    a.recommendation = "Nhập thêm, ngay";
    // Row b leaves most fields unset, giving empty text columns and plain 0 for numbers. Its line
    // break must stay inside the quotes unchanged, and 1234567.25 must become 1234567.3, with no
    // grouping and no exponent.
    ProductTrendResult b;
    b.productId = "P2";
    b.recommendation = "Dòng 1\r\nDòng 2";
    b.currentStock = 1234567.25;
    EXPECT_EQ(tr::trendCsvText({ a, b }),
        QString::fromUtf8(CsvHeader)
            + "\r\nP1,\"Khăn \"\"mềm\"\"\",Đồ vải,12.0,3.5,0,Tăng nhẹ,\"Nhập thêm, ngay\""
              "\r\nP2,,,0,0,1234567.3,,\"Dòng 1\r\nDòng 2\"");
}

TEST(TrendCsv, RowsAreCountedAtLineEndsOutsideQuotes)
{
    struct Case {
        const char *text;
        qsizetype rows;
    };
    // A row ends only at "\r\n" outside quotes, and leftover text after the last line end counts
    // as one more row. So "a,b\r\nc,d" and the same text with a final "\r\n" both give 2, a lone
    // "\n" or "\r" splits nothing, and blank lines count. In the "say" case the doubled quotes
    // leave the field open, so the line end within it is skipped and the total is 2.
    const Case cases[] = {
        { "", 0 },
        { "a,b", 1 },
        { "a,b\r\nc,d", 2 },
        { "a,b\r\nc,d\r\n", 2 },
        { "\"x\r\ny\",z\r\nw", 2 },
        { "\"say \"\"hi\r\n\"\"\",1\r\n2", 2 },
        { "a\nb\rc", 1 },
        { "\r\n\r\n", 2 },
    };
    for (const Case &c : cases)
        EXPECT_EQ(tr::csvRowCount(QString::fromUtf8(c.text)), c.rows) << c.text;
}

// Puts a fake file picker and a fake share sheet in the platform registry, so a test can set what
// the platform answers and read back what the actions asked for.
class TrendActions : public TrendDialogTest {
protected:
    void SetUp() override
    {
        // The base fixture is set up first; the fakes are then registered and also kept as
        // members, so the test and the registry hold the same objects.
        TrendDialogTest::SetUp();
        picker = std::make_shared<FakeFilePicker>();
        platform::Registry::instance().add(platform::channel::FilePicker, picker);
        share = std::make_shared<FakeShareSheet>();
        platform::Registry::instance().add(platform::channel::Share, share);
    }
    // Writes raw bytes, which lets a test store text that is not valid UTF-8. The file is closed
    // when f leaves scope, so the content is flushed before anyone gets to use the path.
    QString writeFile(const QString &name, const QByteArray &bytes)
    {
        const QString path = root() + QLatin1Char('/') + name;
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }
    // Chooses an entry of the dialog that `open` shows.
    void choose(QWidget *open, const QString &dialogName, const QString &entry,
        const QString &shot = QString())
    {
        click(open);
        ui::BarrierDialog *dialog = shownDialog(dialogName);
        // A failed assertion here leaves only this helper, not the calling test, which carries on
        // with its next line.
        ASSERT_NE(dialog, nullptr);
        if (!shot.isEmpty())
            screenshot(shot, dialog);
        click(dialog->findChild<QWidget *>(entry));
        EXPECT_FALSE(dialog->isVisible()) << "closed before the action";
    }
    QWidget *importButton(HSXuHuongScreen *screen)
    {
        return screen->body()->findChild<QPushButton *>("importButton");
    }
    // Counts the runs the screen starts from now on.
    void countRuns(HSXuHuongScreen *screen)
    {
        // Counts changes from not loading to loading, not redraws: redraws seen as false, true,
        // true, false add one. Using the screen as context drops the connection when the screen is
        // destroyed.
        QObject::connect(screen, &HSXuHuongScreen::redrawn, screen, [this, screen] {
            if (screen->state().isLoading && !loadingShown)
                ++loadingViews;
            loadingShown = screen->state().isLoading;
        });
    }

    std::shared_ptr<FakeFilePicker> picker;
    std::shared_ptr<FakeShareSheet> share;
    int loadingViews = 0;
    bool loadingShown = false;
};

TEST_F(TrendActions, CsvImportCountsRowsThenRuns)
{
    fillLines();
    HSXuHuongScreen *screen = openScreen();
    countRuns(screen);
    // Three rows with the header included and no final line end; the comma inside the quoted name
    // does not matter to the count. The message therefore says 3, while the run yields 2 products
    // from the tables filled above.
    picker->path = writeFile("nhap.csv", "ma,ten\r\n\"P1\",\"Khăn, tắm\"\r\nP2,Xà phòng");
    choose(importButton(screen), "importDialog", "importCsvEntry", "trend_import_dialog");
    ASSERT_TRUE(waitUntil([&] { return screen->state().hasResults; }));
    EXPECT_EQ(picker->fileRequests, 1);
    EXPECT_EQ(nav->lastSnackBarText(), "Đã nhập dữ liệu từ CSV thành công (3 dòng)");
    EXPECT_EQ(nav->lastSnackBarColor(), tr::TrendGreen);
    EXPECT_EQ(loadingViews, 1);
    EXPECT_EQ(screen->state().overallResults.size(), 2) << "the run reads the local tables";
}

TEST_F(TrendActions, CsvImportCancelOrBadBytesStartNoRun)
{
    HSXuHuongScreen *screen = openScreen();
    countRuns(screen);
    picker->cancel = true;
    choose(importButton(screen), "importDialog", "importCsvEntry");
    ASSERT_TRUE(waitUntil([&] { return picker->fileRequests == 1; }));
    // Lets work still queued after the picker's answer run, so that a message shown late would be
    // caught by the next check.
    QCoreApplication::processEvents();
    EXPECT_TRUE(nav->lastSnackBarText().isEmpty());

    picker->cancel = false;
    // In UTF-8 the byte E1 opens a three-byte sequence, but the letter n follows it, so decoding
    // must fail instead of replacing the character.
    picker->path = writeFile("hong.csv", QByteArray("ma,ten\r\nP1,Kh\xE1n\r\n"));
    choose(importButton(screen), "importDialog", "importCsvEntry");
    ASSERT_TRUE(waitUntil([&] { return !nav->lastSnackBarText().isEmpty(); }));
    EXPECT_TRUE(nav->lastSnackBarText().startsWith("Lỗi khi nhập dữ liệu: "))
        << nav->lastSnackBarText().toStdString();
    EXPECT_EQ(nav->lastSnackBarColor(), tr::TrendRed);

    picker->path = root() + "/khong-co.csv";
    choose(importButton(screen), "importDialog", "importCsvEntry");
    // The previous error is still the last message and shares the general prefix, so the wait
    // looks for the longer text that only the unopenable file gives.
    EXPECT_TRUE(waitUntil([&] {
        return nav->lastSnackBarText().startsWith("Lỗi khi nhập dữ liệu: không mở được tệp");
    })) << nav->lastSnackBarText().toStdString();
    // The counter was attached before the first attempt, so zero covers the cancel, the bad bytes
    // and the missing file together.
    EXPECT_EQ(loadingViews, 0);
    EXPECT_FALSE(screen->state().hasResults);
    EXPECT_THROW(tr::strictUtf8Text(QByteArray("\xC3")), vx::FormatError) << "cut sequence";
    EXPECT_EQ(tr::strictUtf8Text(QByteArray("Kh\xC4\x83n")), "Khăn");
}

TEST_F(TrendActions, SampleDataAndApiShowTheLoadingViewThenRun)
{
    fillLines();
    HSXuHuongScreen *screen = openScreen();
    countRuns(screen);
    choose(importButton(screen), "importDialog", "sampleDataEntry");
    EXPECT_EQ(screen->body()->objectName(), "trendLoadingView") << "loading from the press";
    // Both conditions are needed: results must be there and the loading state must have ended
    // before the message and the counter are final.
    ASSERT_TRUE(
        waitUntil([&] { return screen->state().hasResults && !screen->state().isLoading; }));
    EXPECT_EQ(nav->lastSnackBarText(), "Đã tải dữ liệu mẫu thành công");
    EXPECT_EQ(loadingViews, 1) << "one loading view from the press to the run's end";
    EXPECT_EQ(screen->state().overallResults.size(), 2);

    // The import button is gone with results; the API entry, reached again
    // through a fresh screen, behaves alike with or without its fields.
    for (bool filled : { false, true }) {
        HSXuHuongScreen *fresh = openScreen();
        // The counters belong to the fixture and not to a screen, so they are reset before the
        // fresh screen is connected; otherwise the count from the earlier run would carry over.
        loadingViews = 0;
        loadingShown = false;
        countRuns(fresh);
        choose(importButton(fresh), "importDialog", "importApiEntry");
        // Choosing the API entry closes the import dialog and opens a second one; loading starts
        // only from its connect button.
        ui::BarrierDialog *api = shownDialog("apiImportDialog");
        ASSERT_NE(api, nullptr);
        if (filled) {
            api->findChild<QLineEdit *>("apiUrlField")->setText("https://du-lieu.example/api");
            api->findChild<QLineEdit *>("apiKeyField")->setText("bi-mat");
        }
        EXPECT_EQ(api->findChild<QLineEdit *>("apiKeyField")->echoMode(), QLineEdit::Password);
        if (filled)
            screenshot("trend_api_dialog", api);
        click(api->findChild<QPushButton *>("connectButton"));
        EXPECT_EQ(fresh->body()->objectName(), "trendLoadingView");
        ASSERT_TRUE(
            waitUntil([&] { return fresh->state().hasResults && !fresh->state().isLoading; }));
        EXPECT_EQ(nav->lastSnackBarText(), "Đã nhập dữ liệu từ API thành công");
        EXPECT_EQ(fresh->state().overallResults.size(), 2);
        EXPECT_EQ(loadingViews, 1);
    }
}

TEST_F(TrendActions, CsvExportSharesTheTextAsAFile)
{
    HSXuHuongScreen *screen = openScreenWithResults();
    ASSERT_TRUE(screen->shareButton()->isVisible());
    choose(screen->shareButton(), "exportDialog", "exportCsvEntry", "trend_export_dialog");
    ASSERT_TRUE(waitUntil([&] { return !nav->lastSnackBarText().isEmpty(); }));
    EXPECT_EQ(nav->lastSnackBarText(), "Đã xuất dữ liệu CSV thành công");
    ASSERT_EQ(share->shares.size(), 1);
    ASSERT_EQ(share->shares[0].files.size(), 1);
    const QString path = share->shares[0].files[0];
    EXPECT_TRUE(path.startsWith(vx::exports::folder())) << path.toStdString();
    EXPECT_TRUE(path.endsWith(".csv"));
    // Opened without text mode, so the "\r\n" line ends are read back as stored and the comparison
    // with the generated text is exact.
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(f.readAll());
    EXPECT_EQ(text, tr::trendCsvText(screen->state().overallResults));
    EXPECT_TRUE(text.contains("\"Khăn tắm, loại lớn\"")) << text.toStdString();
    EXPECT_TRUE(text.contains("\"Xà phòng \"\"Hoa\"\"\""));

    // With a failure set, the fake's text must appear after the export error prefix. The wait
    // compares the whole message because the success text of the first export is still the last
    // one shown.
    share->failure = "Không mở được bảng chia sẻ";
    choose(screen->shareButton(), "exportDialog", "exportCsvEntry");
    EXPECT_TRUE(waitUntil([&] {
        return nav->lastSnackBarText() == "Lỗi khi xuất dữ liệu: Không mở được bảng chia sẻ";
    }));
    EXPECT_EQ(nav->lastSnackBarColor(), tr::TrendRed);
}

TEST_F(TrendActions, CsvExportWhoseScreenClosesDuringTheShareEndsQuietly)
{
    HSXuHuongScreen *screen = openScreenWithResults();
    QPointer<HSXuHuongScreen> watched(screen);
    // Closes the screen while the share is in progress. Popping alone may leave the deletion
    // pending, so the deferred delete events are delivered at once and the export resumes with its
    // screen already destroyed.
    share->onShare = [&] {
        nav->pop();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    };
    run(tr::exportToCSV(screen));
    // From here on the raw screen pointer dangles; only the guarded pointer may be looked at, and
    // it turns null when the object dies. The shared file must outlive the screen, and no message
    // may be shown.
    EXPECT_FALSE(watched);
    ASSERT_EQ(share->shares.size(), 1);
    EXPECT_TRUE(QFile::exists(share->shares[0].files.value(0)));
    EXPECT_TRUE(nav->lastSnackBarText().isEmpty());
}

TEST_F(TrendActions, PdfAndShareOnlyReport)
{
    HSXuHuongScreen *screen = openScreenWithResults();
    choose(screen->shareButton(), "exportDialog", "exportPdfEntry");
    // Each wait names its own full message, so the PDF text left on display cannot satisfy the
    // later wait for the share text.
    EXPECT_TRUE(
        waitUntil([&] { return nav->lastSnackBarText() == "Đã xuất báo cáo PDF thành công"; }));
    choose(screen->shareButton(), "exportDialog", "shareResultsEntry");
    EXPECT_TRUE(
        waitUntil([&] { return nav->lastSnackBarText() == "Đã chia sẻ kết quả thành công"; }));
    // Neither entry may reach the share sheet, even the one that reports a successful share.
    EXPECT_TRUE(share->shares.isEmpty());
    EXPECT_FALSE(screen->state().isLoading);
}

} // namespace
} // namespace vx::test::trends
