/*
 * Takes a delivery order from a scanned code to a recorded proof and checks each step: look-up,
 * result lists, confirmation dialog, upload form and local row. The fixture stores orders, lines
 * and proofs in a test database and replaces the scanner, file picker, share sheet, clock and
 * random source, so codes, photos, times and UIDs are known in advance. Most uploads go to a fake
 * backend; a raw server is used where the exact bytes matter, and a demo backend process where the
 * proof has to come back in a download. Those fakes are installed process-wide, so they must be in
 * place before a screen is opened.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QLabel>
#include <QListView>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>

#include "support/double_click.h"
#include "core/clock.h"
#include "core/errors.h"
#include "core/http.h"
#include "core/navigator.h"
#include "hotel/hub/hs_sync.h"
#include "hotel/warehouse/hs_scan.h"
#include "ui/image_loader.h"
#include "platform/linux/zxing_scanner.h"
#include "platform/registry.h"
#include "support/db_test_support.h"
#include "support/demo_backend_process.h"
#include "support/fake_backend.h"
#include "support/fake_file_picker.h"
#include "support/fake_scanner.h"
#include "support/fake_share_sheet.h"
#include "support/raw_http_server.h"
#include "session/user_credentials.h"
#include "support/window_input.h"

using namespace vx::warehouse;
using vx::platform::PickedImage;
using vx::test::Reply;
using vx::test::run;
using vx::test::waitUntil;

namespace {

// The fixed time of every test here. It turns up as the date and time fields of a sent proof and
// in the history rows.
const QDateTime ScanNow(QDate(2026, 12, 16), QTime(9, 5, 7));

// Holds the fakes, the stored test data and the steps a user would take, so that a test reads as
// scan, confirm and check. One navigator is tracked at a time, the one made by the last open().
class ScanTest : public vx::test::DbTest {
protected:
    // The settings name the fake backend and the two users who may confirm deliveries. The screen
    // reads these and the registered facilities, so all of it comes before open().
    void SetUp() override
    {
        DbTest::SetUp();
        useSettings(QJsonObject { { "backend_url", backend.baseUrl() },
            { "hotel_delivery_confirmers", QJsonArray { "kho1", "taixe1" } } });
        vx::Clock::setCurrent(std::make_shared<vx::test::FixedClock>(ScanNow));
        // Counts upwards instead of giving random bytes, which makes the first UID of a test
        // predictable.
        vx::RandomSource::setCurrent(std::make_shared<vx::test::CountingRandom>());
        auto &r = vx::platform::Registry::instance();
        scanner = std::make_shared<vx::test::FakeScanner>();
        r.add(vx::platform::channel::Scanner, scanner);
        picker = std::make_shared<vx::test::FakeFilePicker>();
        r.add(vx::platform::channel::FilePicker, picker);
        shares = std::make_shared<vx::test::FakeShareSheet>();
        r.add(vx::platform::channel::Share, shares);
    }
    // Rules tests that open no screen leave nav null, so the root is cleared only when one was
    // set; deleting a null pointer does nothing.
    void TearDown() override
    {
        if (nav)
            vx::Navigator::setRoot(nullptr);
        delete nav.data();
        QCoreApplication::processEvents();
        // Open connections are dropped while the backend still exists, as it is a member and is
        // destroyed only after this.
        vx::http::resetConnections();
        vx::Clock::setCurrent(nullptr);
        vx::RandomSource::setCurrent(nullptr);
        DbTest::TearDown();
    }

    // The default status "2" reads as an order on its way, the usual state for a delivery. A null
    // variant stores an order without a status.
    void addOrder(const QString &soPhieu, const QVariant &status = QStringLiteral("2"))
    {
        run(db().insert(QStringLiteral("donhang"),
            QVariantMap { { "soPhieu", soPhieu }, { "ngay", "2026-12-01" }, { "tenKhachHang2", "Khách sạn Hoa Sen" },
                { "nguoiTao", "quanly2" }, { "trangThai", status }, { "diaChiGiaoHang", "Số 5 Lê Lợi" } }));
    }
    void addLine(const QString &soPhieu, const QVariantMap &values)
    {
        QVariantMap row = values;
        row.insert("soPhieu", soPhieu);
        // The present number of stored lines goes into the uid, so equal lines of one order still
        // get different keys.
        row.insert("uid", QString(soPhieu + QString::number(count(QStringLiteral("chitietdon")))));
        run(db().insert(QStringLiteral("chitietdon"), row));
    }
    // The UID comes from the time alone, so two proofs in one test need different times even when
    // their orders differ.
    void addProof(const QString &soPhieu, const QString &gio, const QVariant &photo1, const QVariant &photo2)
    {
        run(db().insertGiaoHang(QVariantMap { { "UID", QString("GH-" + gio) }, { "SoPhieu", soPhieu }, { "NguoiGiao", "taixe1" },
            { "Ngay", "2026-12-10" }, { "Gio", gio }, { "HinhAnh", photo1 }, { "HinhAnh2", photo2 },
            { "GhiChu", "Đã giao" }, { "DinhVi", "0.0,0.0" } }));
    }

    // Replaces the window's central widget, so a second call drops the screen of the first. The
    // window is shown because clicks, focus and row positions need a real layout.
    HSScanScreen *open(const QString &user = QStringLiteral("kho1"))
    {
        auto *screen = new HSScanScreen(user);
        nav = new vx::Navigator(screen);
        window().setCentralWidget(nav);
        window().resize(900, 900);
        window().show();
        vx::Navigator::setRoot(nav);
        return screen;
    }
    // Opens the screen and scans `code`; waits for the look-up's result.
    HSScanScreen *scan(const QString &code, const QString &user = QStringLiteral("kho1"))
    {
        // Set before the screen opens, since the screen starts scanning at once.
        scanner->detections = { { code } };
        HSScanScreen *screen = open(user);
        // Ends on a found order or on an error, so the caller still has to check which of the two
        // it got.
        EXPECT_TRUE(waitUntil([&] { return !screen->isScanning() && (screen->foundOrder() || screen->hasError()); }));
        return screen;
    }
    // Gives null while the top route is the screen itself, so it can be polled until a dialog is
    // up.
    QDialog *topDialog() { return qobject_cast<QDialog *>(nav->widgetOf(nav->topRoute())); }
    // The painted rows of one of the result's lists, by role.
    static QStringList rowTexts(QListView *view, int role = Qt::DisplayRole)
    {
        // A list that the screen has not built gives an empty result, so a comparison fails
        // cleanly instead of crashing.
        QStringList out;
        if (!view)
            return out;
        for (int i = 0; i < view->model()->rowCount(); ++i)
            out << view->model()->data(view->model()->index(i, 0), role).toString();
        return out;
    }
    // visualRect() is in viewport coordinates, so the click goes to the viewport and not to the
    // list. The row has to be scrolled into view.
    static void tapRow(QListView *view, int row)
    {
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(view->model()->index(row, 0)).center());
    }
    // A null name matches every label below root, hidden ones included. It therefore tells what
    // texts exist, not that they can be seen.
    QStringList texts(QWidget *root, const QString &name = {})
    {
        QStringList out;
        for (QLabel *l : root->findChildren<QLabel *>(name))
            if (!l->text().isEmpty())
                out << l->text();
        return out;
    }
    // Writes a plain JPEG whatever the ending of the name says. The colour makes the bytes of two
    // photos differ.
    QString picture(const QString &name, const QColor &colour = Qt::darkGreen)
    {
        QImage image(24, 16, QImage::Format_RGB32);
        image.fill(colour);
        const QString path = QDir(root()).filePath(name);
        image.save(path, "JPG", 80);
        return path;
    }
    // Opens the confirmation of the order shown and takes the given photos.
    QDialog *openConfirmation(HSScanScreen *screen, const QStringList &photoBoxes)
    {
        screen->findChild<QPushButton *>("confirmDeliveryButton")->click();
        EXPECT_TRUE(waitUntil([&] { return topDialog() && topDialog()->objectName() == "deliveryConfirmDialog"; }));
        QDialog *dialog = topDialog();
        for (const QString &box : photoBoxes) {
            // The number of requests is noted before the click, so the wait sees this box's
            // request and not one made for an earlier box.
            const int asked = picker->imageRequests.size();
            QTest::mouseClick(dialog->findChild<QWidget *>(box), Qt::LeftButton);
            EXPECT_TRUE(waitUntil([&] { return picker->imageRequests.size() > asked; }));
            // The picked photo may be delivered through the event loop after the request was
            // counted.
            QCoreApplication::processEvents();
        }
        return dialog;
    }
    // The parts in the order sent, each with its own header lines.
    struct SentPart {
        // The name as read from the Content-Disposition line.
        QString name;
        QByteArray headers;
    };
    // Cuts the raw body at the boundary named in the Content-Type header. Only the header lines of
    // each part are kept, as the tests look at order and headers.
    static QList<SentPart> sentParts(const vx::test::RawHttpServer::Seen &r)
    {
        const QByteArray type = r.header("Content-Type");
        // Skips the 9 characters of "boundary="; in the body each boundary is preceded by two more
        // dashes.
        const QByteArray boundary = "--" + type.mid(type.indexOf("boundary=") + 9);
        QList<SentPart> out;
        QByteArray all = r.body;
        qsizetype at = all.indexOf(boundary);
        while (at >= 0) {
            // A part lies between two boundaries. The closing boundary has none after it, which
            // ends the loop.
            const qsizetype next = all.indexOf(boundary, at + boundary.size());
            if (next < 0)
                break;
            // The 2 is the line break after the boundary, so the chunk starts at the first header.
            const QByteArray chunk = all.mid(at + boundary.size() + 2, next - at - boundary.size() - 2);
            const QByteArray head = chunk.left(chunk.indexOf("\r\n\r\n"));
            // Finds the first name=", which is the field's own because it stands before filename="
            // in the line; 6 is the length of the search text.
            const qsizetype n = head.indexOf("name=\"") + 6;
            out.append({ QString::fromUtf8(head.mid(n, head.indexOf('"', n) - n)), head });
            at = next;
        }
        return out;
    }
    // Gives the names in the order of the fake backend, not in the order sent; use sentParts() for
    // that.
    static QStringList partNames(const vx::test::RecordedRequest &r)
    {
        QStringList out;
        for (const auto &p : r.parts)
            out << p.name;
        return out;
    }
    // A missing part marks the test as failed but does not stop it; the caller goes on with an
    // empty part.
    static vx::test::RecordedRequest::Part part(const vx::test::RecordedRequest &r, const QString &name)
    {
        for (const auto &p : r.parts)
            if (p.name == name)
                return p;
        ADD_FAILURE() << "no part " << name.toStdString();
        return {};
    }

    vx::test::FakeBackend backend;
    // The registry shares the next three fakes, so what a test sets or reads here is what the
    // screen uses.
    std::shared_ptr<vx::test::FakeScanner> scanner;
    std::shared_ptr<vx::test::FakeFilePicker> picker;
    std::shared_ptr<vx::test::FakeShareSheet> shares;
    // A guarded pointer, because the window owns the navigator and deletes it when another central
    // widget is set.
    QPointer<vx::Navigator> nav;
};

TEST(ScanRules, StatusTextsAndPhotoAddresses)
{
    // Only the exact texts "0" to "4" are translated. "5", "03" and an empty status are shown as
    // stored, and only a missing one reads "Không xác định".
    const std::pair<std::optional<QString>, QString> statuses[] = {
        { std::nullopt, "Không xác định" }, { "0", "Đang xử lý" }, { "1", "Đã duyệt" }, { "2", "Đang giao hàng" },
        { "3", "Hoàn thành" }, { "4", "Đã hủy" }, { "5", "5" }, { "Duyệt", "Duyệt" }, { "03", "03" }, { "", "" },
    };
    for (const auto &[stored, shown] : statuses)
        EXPECT_EQ(scanStatusText(stored), shown) << stored.value_or("none").toStdString();

    const std::pair<QVariant, bool> photos[] = {
        { "http://127.0.0.1/bucket/a.jpg", true }, { "https://cdn.example.vn/b.png", true },
        { "uploaded", false }, { "", false }, { QVariant(), false },
        // Begins with "http" but is no web address: nothing is fetched.
        { "httpfile:///etc/passwd", false }, { "file:///tmp/a.jpg", false }, { "HTTP://x/a.jpg", false },
    };
    for (const auto &[value, shown] : photos)
        EXPECT_EQ(isDeliveryPhoto(value), shown) << value.toString().toStdString();

    EXPECT_EQ(deliveryPositionText(LocationData { 0.0, 0.0 }), "0.0,0.0");
    // Whole degrees keep one decimal, so 106 is written "106.0". If either coordinate is missing
    // the text is empty, never half a position.
    EXPECT_EQ(deliveryPositionText(LocationData { 10.5, 106.0 }), "10.5,106.0");
    EXPECT_EQ(deliveryPositionText(LocationData { 21.0285, std::nullopt }), "");
    EXPECT_EQ(deliveryPositionText(std::nullopt), "");
}

TEST_F(ScanTest, OneDetectionGivesOneLookUpOfItsFirstCode)
{
    addOrder("DH-1");
    addOrder("DH-2");
    // An empty detection and an empty first code are no scan; the second
    // code of a detection and a later detection are dropped.
    scanner->detections = { {}, { "" }, { "DH-1", "DH-2" }, { "DH-2" } };
    HSScanScreen *screen = open();
    ASSERT_TRUE(waitUntil([&] { return screen->foundOrder().has_value(); }));
    // Gives the later detection of DH-2 a chance to arrive, so that the next check would notice if
    // it replaced the result.
    QCoreApplication::processEvents();
    EXPECT_EQ(screen->foundOrder()->soPhieu, "DH-1");
    EXPECT_FALSE(screen->isScanning());

    auto *rescan = screen->findChild<QPushButton *>("rescanButton");
    EXPECT_TRUE(rescan->isEnabled());
    // Scanning again clears the old order at once, so nobody can confirm it while the next code is
    // being read.
    rescan->click();
    EXPECT_TRUE(screen->isScanning());
    EXPECT_FALSE(rescan->isEnabled());
    EXPECT_FALSE(screen->foundOrder());
    EXPECT_TRUE(screen->findChild<QPushButton *>("confirmDeliveryButton")->isHidden());
}

TEST_F(ScanTest, UnknownCodeShowsTheErrorAndNoConfirmation)
{
    addOrder("DH-1");
    // Taken unchanged: no trimming, no case change.
    HSScanScreen *screen = scan(" dh-1");
    EXPECT_TRUE(screen->hasError());
    // The two spaces are right: one belongs to the message and one is the first character of the
    // scanned code.
    EXPECT_EQ(screen->errorText(), "Không tìm thấy đơn hàng với mã:  dh-1");
    EXPECT_EQ(screen->findChild<QLabel *>("resultErrorText")->text(), screen->errorText());
    EXPECT_TRUE(screen->findChild<QPushButton *>("confirmDeliveryButton")->isHidden());
}

TEST_F(ScanTest, AFailedLookUpKeepsThePreviousResult)
{
    addOrder("DH-1");
    HSScanScreen *screen = scan("DH-1");
    ASSERT_TRUE(screen->foundOrder());
    // The order itself can still be read, but its lines cannot, so the look-up fails halfway.
    // Nothing of it may replace the result already shown.
    raw().exec(QStringLiteral("DROP TABLE chitietdon"));
    // Called directly instead of through a scan, because a rescan would clear the previous result
    // first.
    run(screen->fetchOrderDetails("DH-1"));
    EXPECT_TRUE(screen->hasError());
    EXPECT_TRUE(screen->errorText().startsWith("Lỗi khi tìm kiếm đơn hàng: ")) << screen->errorText().toStdString();
    ASSERT_TRUE(screen->foundOrder());
    EXPECT_EQ(screen->foundOrder()->soPhieu, "DH-1");
}

TEST_F(ScanTest, ResultsFollowTheStoredOrderLinesAndProofs)
{
    addOrder("DH-7", "3");
    // The second line has neither item, quantity nor unit, which covers the fallback texts checked
    // below.
    addLine("DH-7", { { "idHang", "HS001" }, { "soLuongYeuCau", 5 }, { "donViTinh", "Tuýp" } });
    addLine("DH-7", { { "idHang", QVariant() } });
    // The three proofs differ in which photo is a web address: the first, neither, and the second
    // only.
    addProof("DH-7", "08:00:00", "http://127.0.0.1:1/a.jpg", "");
    addProof("DH-7", "09:00:00", "uploaded", "uploaded");
    addProof("DH-7", "10:00:00", QVariant(), "http://127.0.0.1:1/b.jpg");
    HSScanScreen *screen = scan("DH-7");
    ASSERT_TRUE(screen->foundOrder());
    // The card is waited for on its own, as it can appear later than the order.
    ASSERT_TRUE(waitUntil([&] { return screen->findChild<QWidget *>("positionCard") != nullptr; }));

    const QStringList shown = texts(screen);
    EXPECT_TRUE(shown.contains("Hoàn thành"));
    EXPECT_TRUE(shown.contains("Khách sạn Hoa Sen"));
    EXPECT_TRUE(shown.contains("LỊCH SỬ GIAO HÀNG"));
    EXPECT_TRUE(shown.contains("Sai vi tri"));
    EXPECT_EQ(rowTexts(screen->linesView()), (QStringList { "HS001", "Sản phẩm không tên" }));
    // A stored 5 reads "5.0" while a missing quantity reads "0", and the missing unit leaves a
    // space at the end.
    EXPECT_EQ(rowTexts(screen->linesView(), ScanRowsModel::DetailRole), (QStringList { "Số lượng: 5.0 Tuýp", "Số lượng: 0 " }));
    // Newest first; the icon follows HinhAnh alone.
    QListView *history = screen->historyView();
    EXPECT_EQ(rowTexts(history), (QStringList { "2026-12-10 10:00:00", "2026-12-10 09:00:00", "2026-12-10 08:00:00" }));
    EXPECT_EQ(rowTexts(history, ScanRowsModel::DetailRole), QStringList(3, "Người giao: taixe1"));
    // The newest proof has an address in HinhAnh2 but none in HinhAnh, so it is marked false like
    // the middle one.
    EXPECT_EQ(rowTexts(history, ScanRowsModel::PhotoRole), (QStringList { "false", "false", "true" }));
    QCoreApplication::processEvents();
    screen->window()->grab().save(root() + "/scan-results.png");

    // Only the second photo: its caption alone, and its own share.
    tapRow(history, 0);
    QDialog *details = topDialog();
    ASSERT_NE(details, nullptr);
    // The caption keeps its number 2 although it is the only photo shown.
    EXPECT_EQ(texts(details, "photoCaption"), QStringList { "Hình ảnh 2:" });
    EXPECT_TRUE(texts(details).contains("0.0,0.0"));
    details->findChild<QPushButton *>("sharePhoto")->click();
    ASSERT_TRUE(waitUntil([&] { return !shares->shares.isEmpty(); }));
    // The photo is shared as its address within the text; no file is downloaded or attached.
    EXPECT_EQ(shares->shares[0].text, "Hình ảnh giao hàng: http://127.0.0.1:1/b.jpg");
    EXPECT_EQ(shares->shares[0].subject, "Chia sẻ hình ảnh giao hàng");
    EXPECT_TRUE(shares->shares[0].files.isEmpty());
    details->grab().save(root() + "/scan-details.png");

    shares->failure = QStringLiteral("không chia sẻ được");
    details->findChild<QPushButton *>("sharePhoto")->click();
    // Only the start is compared, since the rest is the text of the failure.
    EXPECT_TRUE(waitUntil([&] { return nav->lastSnackBarText().startsWith("Lỗi khi chia sẻ hình ảnh: "); }));
}

TEST_F(ScanTest, OrderWithoutLinesOrProofs)
{
    // A null status together with no lines and no proofs: each part needs its own fallback, and
    // the history heading must be absent.
    addOrder("DH-8", QVariant());
    HSScanScreen *screen = scan("DH-8");
    const QStringList shown = texts(screen);
    EXPECT_TRUE(shown.contains("Không xác định"));
    EXPECT_TRUE(shown.contains("Không có mặt hàng nào trong đơn"));
    EXPECT_FALSE(shown.contains("LỊCH SỬ GIAO HÀNG"));
}

TEST_F(ScanTest, ResultListsHoldNoWidgetPerRowAndOpenAProofByKey)
{
    // Writes the given number of lines and as many proofs for one order.
    const auto seed = [&](const QString &soPhieu, int rows) {
        addOrder(soPhieu);
        for (int i = 0; i < rows; ++i) {
            addLine(soPhieu, { { "idHang", QStringLiteral("HS%1").arg(i) }, { "soLuongYeuCau", 1 }, { "donViTinh", "Cái" } });
            // The row number is added to the time, so each proof of an order gets its own UID: row
            // 61 becomes "08:01:0061". Both photos are empty.
            addProof(soPhieu, QStringLiteral("08:%1:00").arg(i / 60 % 60, 2, 10, QChar('0')) + QString::number(i), "", "");
        }
    };
    seed("DH-FEW", 5);
    seed("DH-MANY", 500);
    HSScanScreen *few = scan("DH-FEW");
    ASSERT_TRUE(few->foundOrder());
    ASSERT_EQ(few->historyView()->model()->rowCount(), 5);
    // The card must be there before the widgets are counted, or the two counts would compare
    // different states.
    ASSERT_TRUE(waitUntil([&] { return few->findChild<QWidget *>("positionCard") != nullptr; }));
    const qsizetype widgets = few->findChildren<QWidget *>().size();
    few->resetScan();
    scanner->detections = { { "DH-MANY" } };
    // The same screen is used again and the signal is sent by hand, so only the number of rows
    // differs between the two counts.
    few->scannerView()->show();
    Q_EMIT few->scannerView()->detected({ "DH-MANY" });
    ASSERT_TRUE(waitUntil([&] { return few->orderLines().size() == 500; }));
    QCoreApplication::processEvents(); // the old content goes
    EXPECT_EQ(few->linesView()->model()->rowCount(), 500);
    EXPECT_EQ(few->historyView()->model()->rowCount(), 500);
    // With 500 rows instead of 5 the screen holds exactly as many widgets, since the views paint
    // their rows.
    EXPECT_EQ(few->findChildren<QWidget *>().size(), widgets);

    // Enter on the current proof opens it, as a tap does.
    QListView *history = few->historyView();
    // Key events go to the list through its focus, and Enter acts on the current index, so both
    // are set first.
    history->setFocus();
    history->setCurrentIndex(history->model()->index(2, 0));
    QTest::keyClick(history, Qt::Key_Return);
    QDialog *details = topDialog();
    ASSERT_NE(details, nullptr);
    EXPECT_EQ(details->objectName(), "deliveryDetailsDialog");
    // The third row must open the third proof, which its unique time proves.
    EXPECT_TRUE(texts(details).contains(few->deliveryHistory().at(2).value("Gio").toString()));
}

TEST_F(ScanTest, ConfirmerFromTheScreenNameElseTheSession)
{
    auto *credentials = run(UserCredentials::instance());
    struct Case {
        // The name given to the screen goes first; the session's name counts only when that is
        // empty.
        QString screenUser, sessionUser;
        bool allowed;
    };
    const Case cases[] = {
        { "kho1", "khach", true },
        { "", "taixe1", true },
        { "", "khach", false },
        { "Kho1", "kho1", false }, // exact comparison
    };
    for (const Case &c : cases) {
        // Stored before the screen is built, so the screen finds the user of this case.
        run(credentials->setCredentials(c.sessionUser, QStringLiteral("pw")));
        HSScanScreen screen(c.screenUser);
        // With "Kho1" on the screen and "kho1" in the session, the acting user stays "Kho1" and is
        // refused: the session does not step in for a name that is not allowed.
        EXPECT_EQ(screen.actingUser(), c.screenUser.isEmpty() ? c.sessionUser : c.screenUser);
        EXPECT_EQ(screen.isAuthorised(), c.allowed) << c.screenUser.toStdString() << "/" << c.sessionUser.toStdString();
    }
    addOrder("DH-1");
    run(credentials->setCredentials(QStringLiteral("khach"), QStringLiteral("pw")));
    HSScanScreen *screen = scan("DH-1", QString());
    // A user who may not confirm still gets the order and no error; only the button is missing.
    EXPECT_TRUE(screen->findChild<QPushButton *>("confirmDeliveryButton")->isHidden());
    EXPECT_FALSE(screen->hasError());
}

TEST_F(ScanTest, ConfirmationSendsTheFormAndRecordsTheProof)
{
    addOrder("DH-9");
    backend.on("POST", "/hotelgiaohangmoi", Reply::json(R"({"status":"success"})"));
    HSScanScreen *screen = scan("DH-9");
    // The space in the name is there to check that the file name is sent as it is.
    const QString first = picture("giao 1.jpg");
    const QString second = picture("giao-2.jpg", Qt::blue);

    // The second photo alone does not enable "Xác nhận".
    picker->queue = { second };
    QDialog *dialog = openConfirmation(screen, { "photo2Box" });
    // The first photo is required, the second is optional, so the button must wait for photo1Box.
    auto *submit = dialog->findChild<QPushButton *>("confirmSubmit");
    EXPECT_FALSE(submit->isEnabled());
    EXPECT_EQ(dialog->findChild<QLabel *>("confirmOrderText")->text(), "Đơn hàng: DH-9");
    picker->queue = { picture("cu.jpg"), first }; // taken again: the later one counts
    vx::test::windowClick(dialog->findChild<QWidget *>("photo1Box"));
    ASSERT_TRUE(waitUntil([&] { return submit->isEnabled(); }));
    vx::test::windowClick(dialog->findChild<QWidget *>("photo1Box"));
    // The button was enabled by the first picture already, so the empty queue is the sign that the
    // second one was taken.
    ASSERT_TRUE(waitUntil([&] { return picker->queue.isEmpty(); }));
    QCoreApplication::processEvents();
    EXPECT_EQ(picker->imageRequests.last().source, vx::platform::FilePicker::ImageSource::Camera);
    EXPECT_EQ(picker->imageRequests.last().quality, 80);
    dialog->findChild<QPlainTextEdit *>("confirmNotes")->setPlainText("Khách đã ký nhận");
    dialog->grab().save(root() + "/scan-confirm.png");
    // A double press sends one confirmation.
    doubleClick(submit);

    // The message comes after the sending, so the request can be counted from here on.
    ASSERT_TRUE(waitUntil([&] { return nav->lastSnackBarText() == "Xác nhận giao hàng thành công!"; }));
    const auto sent = backend.requestsTo("/hotelgiaohangmoi");
    ASSERT_EQ(sent.size(), 1);
    const auto &r = sent[0];
    EXPECT_TRUE(r.header("Content-Type").startsWith("multipart/form-data; boundary="));
    // The upload carries no Authorization header.
    EXPECT_FALSE(r.hasHeader("Authorization"));
    // Seven text fields and two photos.
    EXPECT_EQ(partNames(r).size(), 9);
    // Bytes 0..15 of the counting source, with the version and variant bits.
    EXPECT_EQ(part(r, "UID").content, "00010203-0405-4607-8809-0a0b0c0d0e0f");
    EXPECT_EQ(part(r, "SoPhieu").content, "DH-9");
    EXPECT_EQ(part(r, "NguoiGiao").content, "kho1");
    EXPECT_EQ(part(r, "Ngay").content, "2026-12-16");
    EXPECT_EQ(part(r, "Gio").content, "09:05:07");
    EXPECT_EQ(QString::fromUtf8(part(r, "GhiChu").content), "Khách đã ký nhận");
    EXPECT_EQ(part(r, "DinhVi").content, "0.0,0.0");
    // The sent bytes must equal the files, so the photos are not packed again on the way.
    QFile one(first), two(second);
    ASSERT_TRUE(one.open(QIODevice::ReadOnly) && two.open(QIODevice::ReadOnly));
    // Only the last part of the path is sent as the file name, not the folder.
    EXPECT_EQ(part(r, "HinhAnh").filename, "giao 1.jpg");
    EXPECT_EQ(part(r, "HinhAnh").content, one.readAll());
    EXPECT_EQ(part(r, "HinhAnh2").filename, "giao-2.jpg");
    EXPECT_EQ(part(r, "HinhAnh2").contentType, "application/octet-stream");
    EXPECT_EQ(part(r, "HinhAnh2").content, two.readAll());

    // The same UID is written to the local table, so the row and the sent proof belong together.
    const auto rows = select("SELECT UID, HinhAnh, HinhAnh2, GhiChu, NguoiGiao FROM giaohang");
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0]["UID"], "00010203-0405-4607-8809-0a0b0c0d0e0f");
    // The address of the photo is not known yet at this point, so the row holds a marker that
    // isDeliveryPhoto() does not take for a picture.
    EXPECT_EQ(rows[0]["HinhAnh"], "uploaded");
    EXPECT_EQ(rows[0]["HinhAnh2"], "uploaded");
    // The screen read the order again: the new proof is in its history.
    ASSERT_TRUE(waitUntil([&] { return screen->deliveryHistory().size() == 1; }));
    EXPECT_EQ(rowTexts(screen->historyView()), QStringList { "2026-12-16 09:05:07" });
    // Searched from the window down, since the busy sign need not lie within the screen.
    EXPECT_EQ(screen->window()->findChild<QWidget *>("deliveryBusy"), nullptr);
}

TEST_F(ScanTest, FormKeepsFieldOrderAndPartHeaders)
{
    // The fake backend's parser sorts the parts: the raw bytes show the order.
    vx::test::RawHttpServer raw;
    // The form is sent by calling submitDeliveryConfirmation() directly, so the settings need no
    // list of confirmers here.
    useSettings(QJsonObject { { "backend_url", raw.baseUrl() } });
    const PickedImage photo(picture("a.jpg"));
    run(submitDeliveryConfirmation({ "DH-1", "kho1", "Giao đủ", photo, photo, "0.0,0.0" }));
    run(submitDeliveryConfirmation({ "DH-1", "kho1", "", photo, std::nullopt, "" }));
    ASSERT_EQ(raw.seen().size(), 2);
    EXPECT_TRUE(raw.seen()[0].requestLine.startsWith("POST /hotelgiaohangmoi HTTP/1.1"));
    const QList<SentPart> parts = sentParts(raw.seen()[0]);
    QStringList names;
    for (const SentPart &p : parts)
        names << p.name;
    EXPECT_EQ(names, (QStringList { "UID", "SoPhieu", "NguoiGiao", "Ngay", "Gio", "GhiChu", "DinhVi", "HinhAnh", "HinhAnh2" }));
    // A plain ASCII value has no Content-Type line of its own.
    EXPECT_EQ(parts[1].headers, "Content-Disposition: form-data; name=\"SoPhieu\"");
    // A value with other letters, here "Giao đủ", is marked as UTF-8 text so the receiver can
    // decode it.
    EXPECT_EQ(parts[5].headers,
        "Content-Disposition: form-data; name=\"GhiChu\"\r\nContent-Type: text/plain; charset=utf-8");
    EXPECT_EQ(parts[8].headers,
        "Content-Disposition: form-data; name=\"HinhAnh2\"; filename=\"a.jpg\"\r\n"
        "Content-Type: application/octet-stream");
    QStringList second;
    for (const SentPart &p : sentParts(raw.seen()[1]))
        second << p.name;
    // A missing second photo drops its part altogether, while the empty note and position are
    // still sent as fields.
    EXPECT_EQ(second, (QStringList { "UID", "SoPhieu", "NguoiGiao", "Ngay", "Gio", "GhiChu", "DinhVi", "HinhAnh" }));
    EXPECT_EQ(count("giaohang"), 2);
}

// "Xác nhận giao hàng" is held from its press through its dialog and the
// send: a double click opens one dialog, and no second dialog can be
// confirmed (and dropped) while the first confirmation is being sent.
TEST_F(ScanTest, TheConfirmButtonIsHeldFromItsPressToTheSendsEnd)
{
    addOrder("DH-9");
    // Holds back the reply until it is opened, which gives the test time to look at the screen in
    // the middle of the send.
    auto gate = std::make_shared<vx::test::ReplyGate>();
    backend.on("POST", "/hotelgiaohangmoi", Reply::text("ok").heldBy(gate));
    HSScanScreen *screen = scan("DH-9");
    picker->path = picture("giao.jpg");
    auto *button = screen->findChild<QPushButton *>("confirmDeliveryButton");
    vx::test::doubleClick(button);
    ASSERT_TRUE(waitUntil([&] { return topDialog() && topDialog()->objectName() == "deliveryConfirmDialog"; }));
    for (int i = 0; i < 10; ++i)
        QCoreApplication::processEvents();
    // The rounds of events above would have let a second dialog from the double click appear.
    EXPECT_EQ(nav->dialogCount(), 1);
    EXPECT_FALSE(button->isEnabled());
    QDialog *dialog = topDialog();
    vx::test::windowClick(dialog->findChild<QWidget *>("photo1Box"));
    ASSERT_TRUE(waitUntil([&] { return dialog->findChild<QPushButton *>("confirmSubmit")->isEnabled(); }));
    auto *submit = dialog->findChild<QPushButton *>("confirmSubmit");
    vx::test::windowClick(submit);
    ASSERT_TRUE(waitUntil([&] { return backend.requestsTo("/hotelgiaohangmoi").size() == 1; }));
    // The dialog is gone while the request is still waiting, so only the disabled button keeps a
    // second confirmation from starting.
    EXPECT_EQ(nav->dialogCount(), 0);
    EXPECT_FALSE(button->isEnabled());
    gate->open();
    ASSERT_TRUE(waitUntil([&] { return count("giaohang") == 1; }));
    // The button comes back only after the row is written, not as soon as the reply arrives.
    ASSERT_TRUE(waitUntil([&] { return button->isEnabled(); }));
    EXPECT_EQ(backend.requestsTo("/hotelgiaohangmoi").size(), 1);
}

TEST_F(ScanTest, TakenPhotosGoWithTheDialogClosedUnsentOrOnceTheirUploadEnded)
{
    addOrder("DH-9");
    backend.on("POST", "/hotelgiaohangmoi", Reply::json(R"({"status":"success"})"));
    HSScanScreen *screen = scan("DH-9");
    picker->path = picture("giao.jpg");
    // Each pick then yields a file of its own, listed in copied, which the program has to remove
    // after use.
    picker->copies = true; // as the camera's pictures come
    const auto gone = [](const QString &file) {
        // Objects given to deleteLater() are not deleted by merely processing events here, so
        // their deletion is forced. The files may go only with the object that holds them.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return !QFile::exists(file);
    };

    QDialog *dialog = openConfirmation(screen, { "photo1Box", "photo2Box" });
    ASSERT_EQ(picker->copied.size(), 2);
    EXPECT_TRUE(QFile::exists(picker->copied[0]) && QFile::exists(picker->copied[1]));
    // Closing without sending must remove both copies and leave the backend without a request.
    dialog->findChild<QPushButton *>("confirmCancel")->click();
    EXPECT_TRUE(waitUntil([&] { return gone(picker->copied[0]) && gone(picker->copied[1]); }));
    EXPECT_TRUE(backend.requestsTo("/hotelgiaohangmoi").isEmpty());

    dialog = openConfirmation(screen, { "photo1Box" });
    // The list keeps growing over both dialogs, so the photo of the second one is at position 2.
    ASSERT_EQ(picker->copied.size(), 3);
    dialog->findChild<QPushButton *>("confirmSubmit")->click();
    ASSERT_TRUE(waitUntil([&] { return nav->lastSnackBarText() == "Xác nhận giao hàng thành công!"; }));
    const auto sent = backend.requestsTo("/hotelgiaohangmoi");
    ASSERT_EQ(sent.size(), 1);
    QFile original(picker->path);
    ASSERT_TRUE(original.open(QIODevice::ReadOnly));
    // The content arrived whole, so the copy was not removed before the upload had read it.
    EXPECT_EQ(part(sent[0], "HinhAnh").content, original.readAll());
    EXPECT_TRUE(waitUntil([&] { return gone(picker->copied[2]); }));
    EXPECT_TRUE(QFile::exists(picker->path)); // the user's own file stays
}

TEST_F(ScanTest, RefusedUploadWritesNothingAndReadsInLayers)
{
    addOrder("DH-9");
    // The status 500 and the text "body" both have to appear at the end of the message shown.
    backend.on("POST", "/hotelgiaohangmoi", Reply::text("body", 500));
    HSScanScreen *screen = scan("DH-9");
    picker->path = picture("giao.jpg");
    QDialog *dialog = openConfirmation(screen, { "photo1Box" });
    dialog->findChild<QPushButton *>("confirmSubmit")->click();
    ASSERT_TRUE(waitUntil([&] { return nav->lastSnackBarText().startsWith("Lỗi: "); }));
    // Each layer puts its own words before the error of the one below: the confirmation, then the
    // request, then the server's reply.
    EXPECT_EQ(nav->lastSnackBarText(),
        "Lỗi: Exception: Failed to submit delivery confirmation: Exception: Error sending request: "
        "Exception: Server error: 500 - body");
    const auto sent = backend.requestsTo("/hotelgiaohangmoi");
    ASSERT_EQ(sent.size(), 1);
    // No second photo: no HinhAnh2 part; an empty note is an empty field.
    EXPECT_FALSE(partNames(sent[0]).contains("HinhAnh2"));
    EXPECT_TRUE(partNames(sent[0]).contains("HinhAnh"));
    EXPECT_EQ(part(sent[0], "GhiChu").content, "");
    // The local row is written only after the upload succeeded, so a refused one leaves neither a
    // row nor a history entry.
    EXPECT_EQ(count("giaohang"), 0);
    EXPECT_TRUE(screen->deliveryHistory().isEmpty());
}

TEST_F(ScanTest, WithoutSecondPhotoTheRowKeepsItEmpty)
{
    // An empty JSON object is enough for success; the reply needs no status field.
    backend.on("POST", "/hotelgiaohangmoi", Reply::json("{}"));
    DeliveryConfirmation c { "DH-3", "taixe1", "", PickedImage(picture("a.jpg")), std::nullopt, "" };
    run(submitDeliveryConfirmation(c));
    const auto rows = select("SELECT HinhAnh, HinhAnh2, DinhVi FROM giaohang");
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0]["HinhAnh"], "uploaded");
    // Empty and not "uploaded", so the row does not claim a second photo that was never sent.
    EXPECT_EQ(rows[0]["HinhAnh2"], "");
    EXPECT_EQ(rows[0]["DinhVi"], "");
    // Two confirmations of one order: two rows under different UIDs.
    run(submitDeliveryConfirmation(c));
    // The UID is made anew for each call, not once per order, so sending the same confirmation
    // again adds a row.
    const auto uids = select("SELECT DISTINCT UID FROM giaohang");
    EXPECT_EQ(uids.size(), 2);
}

TEST_F(ScanTest, PhotoGoneBeforeConfirmingSendsNothing)
{
    addOrder("DH-9");
    backend.on("POST", "/hotelgiaohangmoi", Reply::json("{}"));
    HSScanScreen *screen = scan("DH-9");
    picker->path = picture("mat.jpg");
    QDialog *dialog = openConfirmation(screen, { "photo1Box" });
    // The dialog holds just the path, so a file can vanish between taking the photo and pressing
    // the button.
    ASSERT_TRUE(QFile::remove(picker->path));
    dialog->findChild<QPushButton *>("confirmSubmit")->click();
    ASSERT_TRUE(waitUntil([&] { return nav->lastSnackBarText().startsWith("Lỗi: "); }));
    EXPECT_TRUE(nav->lastSnackBarText().startsWith("Lỗi: Không đọc được ảnh ")) << nav->lastSnackBarText().toStdString();
    // Counts all requests to the backend: the photos are read before anything is sent.
    EXPECT_EQ(backend.count(), 0);
    EXPECT_EQ(count("giaohang"), 0);

    // Nor does a second photo gone before sending.
    DeliveryConfirmation c { "DH-9", "kho1", "", PickedImage(picture("ok.jpg")),
        PickedImage(QDir(root()).filePath("khong-co.jpg")), "" };
    // The first photo is readable here, so this shows that both are checked before the request
    // goes out.
    EXPECT_THROW(run(submitDeliveryConfirmation(c)), vx::Error);
    EXPECT_EQ(backend.count(), 0);
}

TEST_F(ScanTest, ScannerFailureOffersRetry)
{
    // Puts a null facility in the scanner's place, so the screen finds none when it opens.
    vx::platform::Registry::instance().add(vx::platform::channel::Scanner,
        std::shared_ptr<vx::platform::Facility>());
    HSScanScreen *screen = open();
    auto *error = screen->findChild<QLabel *>("scannerErrorText");
    EXPECT_TRUE(error->text().startsWith("Lỗi máy quét: ")) << error->text().toStdString();
    // No view exists after the failure, so code that uses scannerView() has to allow for null.
    EXPECT_EQ(screen->scannerView(), nullptr);
    // A broken scanner does not end the scanning state; the screen goes on waiting for a code and
    // offers the retry.
    EXPECT_TRUE(screen->isScanning());

    // The retry looks the scanner up anew, so one registered after the screen opened is found.
    vx::platform::Registry::instance().add(vx::platform::channel::Scanner, scanner);
    screen->findChild<QPushButton *>("scannerRetry")->click();
    EXPECT_NE(screen->scannerView(), nullptr);
    EXPECT_TRUE(screen->findChild<QWidget *>("scannerError")->isHidden());
    QCoreApplication::processEvents();
    screen->window()->grab().save(root() + "/scan-scanner.png");

    // A camera that stops while scanning offers the same retry.
    Q_EMIT screen->scannerView()->failed(QStringLiteral("Camera lost"));
    // The same label shows failures at the start and later ones, behind the same prefix.
    EXPECT_EQ(error->text(), QStringLiteral("Lỗi máy quét: Camera lost"));
    EXPECT_FALSE(screen->findChild<QWidget *>("scannerError")->isHidden());
}

TEST_F(ScanTest, ThePictureScannersTextsLieClearOfTheFrame)
{
    // Without a camera the program's scanner offers a picture file.
    vx::platform::Registry::instance().add(vx::platform::channel::Scanner,
        std::make_shared<vx::platform::ZxingScanner>(&window()));
    HSScanScreen *screen = open();
    ASSERT_NE(screen->scannerView(), nullptr);
    QCoreApplication::processEvents();
    screen->window()->grab().save(QString(VX_BINARY_DIR) + "/scan-picture-scanner.png");
    QWidget *frame = screen->findChild<QWidget *>("scanFrame");
    ASSERT_NE(frame, nullptr);
    // The labels and the frame have different parents, so their rectangles can be compared only
    // once they are all in window coordinates.
    const auto inWindow = [](QWidget *w, QRect r) { return r.translated(w->mapTo(w->window(), QPoint(0, 0))); };
    // The frame widget gives its painted square as a property in its own coordinates; the widget
    // itself may be larger.
    const QRect square = inWindow(frame, frame->property("square").toRect());
    ASSERT_TRUE(square.isValid());
    auto *caption = frame->findChild<QLabel *>("scanFrameText");
    const QRect captionAt = inWindow(caption, caption->rect());
    int texts = 0;
    for (QLabel *label : screen->scannerView()->findChildren<QLabel *>()) {
        if (label->text().isEmpty())
            continue;
        ++texts;
        SCOPED_TRACE(label->text().toStdString());
        const QRect at = inWindow(label, label->rect());
        // Within the frame, clear of its caption, whole and readable.
        EXPECT_TRUE(square.contains(at));
        EXPECT_FALSE(at.intersects(captionAt));
        // A wrapping label lower than the height its width calls for would cut off its last line.
        EXPECT_GE(label->height(), label->heightForWidth(label->width()));
        EXPECT_EQ(label->palette().color(QPalette::WindowText), QColor(Qt::white));
    }
    // Without this count the loop would also pass if the scanner showed no text at all.
    EXPECT_EQ(texts, 1);
}

TEST_F(ScanTest, TheDemoBackendKeepsTheProofForTheNextDownload)
{
    QProcess demo;
    // The process and the settings get the same key, so that requests signed by the program are
    // accepted.
    const QString base = vx::test::startDemoBackend(demo, { "--client-key", "khoa_thu_nghiem" });
    ASSERT_FALSE(base.isEmpty());
    useSettings(QJsonObject { { "backend_url", base }, { "client_signing_key", "khoa_thu_nghiem" } });
    const QString first = picture("mot.jpg", Qt::red);
    run(submitDeliveryConfirmation({ "DH2024101", "taixe1", "Giao đủ", PickedImage(first),
        PickedImage(picture("hai.png")), "0.0,0.0" }));
    // Before the download the local row holds just the marker; the address exists only on the
    // backend.
    EXPECT_EQ(select("SELECT HinhAnh FROM giaohang")[0]["HinhAnh"], "uploaded");

    // The download must bring back the proof just sent, now with the addresses of its stored
    // photos.
    run(vx::hotel::syncGiaoHang());
    const auto proofs = run(db().getGiaoHangBySoPhieu("DH2024101"));
    // Looked up by UID, as the order may have other proofs in the demo data.
    const auto mine = std::find_if(proofs.begin(), proofs.end(),
        [](const QVariantMap &p) { return p["UID"] == "00010203-0405-4607-8809-0a0b0c0d0e0f"; });
    ASSERT_NE(mine, proofs.end());
    EXPECT_EQ((*mine)["GhiChu"], "Giao đủ");
    const QString address = (*mine)["HinhAnh"].toString();
    EXPECT_TRUE(address.startsWith(base + "/bucket/giaohang/")) << address.toStdString();
    EXPECT_TRUE(isDeliveryPhoto((*mine)["HinhAnh2"]));
    const QImage image = run(vx::ui::ImageLoader::load(address));
    // JPEG does not keep colours exactly, so a strong red is enough and no exact value is asked
    // for.
    EXPECT_EQ(image.pixelColor(4, 4).red() > 200, true);

    // Connections are closed before the process is killed, so none of them is left to a server
    // that is gone.
    vx::http::resetConnections();
    demo.kill();
    // Waits for the end, because a QProcess should not be destroyed while its program still runs.
    demo.waitForFinished();
}

} // namespace
