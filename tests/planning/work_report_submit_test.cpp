/*
 * Exercises the work report dialog end to end: filling the form, posting it, storing the reply as
 * a row and emptying the draft. The shared fixture opens the screen with a project and topic
 * chosen, and tests then open the dialog, set its boxes and either await _submitReport() or click
 * the send button when they must act while the answer is pending. The draft belongs to the screen
 * rather than to the dialog, so several tests close one dialog and check the draft or a later
 * dialog. A controllable clock and a counting random source make uids and times exact. A raw
 * server shows the order on the wire, and a second fixture repeats the flow against a separate
 * demo process.
 */
#include <QCheckBox>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QTableView>
#include <QThread>
#include <QToolButton>
#include <atomic>
#include <gtest/gtest.h>

#include "core/crypto.h"
#include "core/detach.h"
#include "data/table_lock.h"
#include "projects/planning/work_report_dialog.h"
#include "projects/planning/work_report_topics.h"
#include "support/demo_backend_process.h"
#include "support/raw_http_server.h"
#include "planning/work_report_support.h"
#include "ui/bottom_sheet.h"
#include "ui/remote_image.h"
#include "ui/searchable_dropdown.h"
#include "ui/share_chip_dialog.h"
#include "support/window_input.h"

using namespace vx::test;
using vx::planning::WorkReportDialog;

namespace {

// The first two ids the counting source gives (bytes 0-15, then, after the
// 12 bytes of the form boundary, bytes 28-43), with the version and variant bits set.
const QString ReportUid = QStringLiteral("00010203-0405-4607-8809-0a0b0c0d0e0f");
// Counting on from 0x1c, byte 34 (0x22) turns into 0x42 for the version and byte 36 (0x24) into
// 0xa4 for the variant. The value holds only while the report draws its uid and one form boundary
// before the appointment draws its own; another draw in between shifts it.
const QString AppointmentUid = QStringLiteral("1c1d1e1f-2021-4223-a425-262728292a2b");

// The 22 text fields in the order they must leave the client; the optional "image" part follows
// them. The twelve names from moTaChung to giaiPhapMayMoc match dialog boxes 0 to 11, so box 3 is
// giaiPhapNS.
const QStringList FieldOrder { "uid", "ngay", "gio", "nguoiDung", "boPhan", "chiaSe", "phanLoai",
    "moTaChung", "giaiPhapChung", "danhGiaNS", "giaiPhapNS", "danhGiaCL", "giaiPhapCL",
    "danhGiaVT", "giaiPhapVT", "danhGiaYKienKhachHang", "giaiPhapYKienKhachHang", "danhGiaMayMoc",
    "giaiPhapMayMoc", "nhom", "phatSinh", "xetDuyet" };

// The stored row the backend answers with, from the fields it received.
Reply storedReport(const RecordedRequest &request)
{
    // The photo is left out because its bytes are not text for a column; the row carries a link to
    // it instead.
    QJsonObject row;
    for (const RecordedRequest::Part &part : request.parts) {
        if (part.name == "image")
            continue;
        // Column names are the form names with a capital first letter, so moTaChung gives
        // MoTaChung. The same step would turn uid into Uid, hence the exception for UID below.
        QString column = part.name;
        column[0] = column[0].toUpper();
        if (part.name == "uid")
            column = "UID";
        row[column] = QString::fromUtf8(part.content);
    }
    // The link is the same whether or not a photo came in, so finding it in the table shows that
    // the row was taken from the reply and not from the form.
    row["HinhAnh"] = "http://127.0.0.1:9/photo.png";
    return Reply::json(QJsonDocument(row).toJson(QJsonDocument::Compact));
}

// Brings the screen to the point where a report can be written: routes answer with success, one
// project and one topic are chosen, and no request has been counted yet. Tests that need a refusal
// or a delay replace a route afterwards.
class WorkReportSubmitTest : public WorkReportTest {
protected:
    void SetUp() override
    {
        WorkReportTest::SetUp();
        seedProjects({ "P1" });
        prefs().setStringList("userList", { "a", "b", "c" });
        // Both routes are registered before the screen opens; a later backend.on() for the same
        // path takes the place of the answer given here.
        backend.on("POST", "/baocaocongviec", [](const RecordedRequest &r) { return storedReport(r); });
        backend.on("POST", "/submitplan", Reply::json(R"({"status":"ok"})"));
        open("VX-DV");
        screen->selectProject("P1");
        screen->selectTopic("Kiểm tra dự án");
        // Reset after the screen has opened, so that bytes drawn while opening do not shift the
        // uids expected by the tests.
        random->next = 0;
        // Drops the requests made while opening, which leaves request counts to start at zero for
        // the test itself.
        backend.clearRequests();
    }
    WorkReportDialog *openDialog()
    {
        // Pending events are handled before returning so that show and layout have taken effect
        // when a test asks isVisible(). The dialog can disappear after a successful send, so
        // callers that look at it afterwards hold it in a QPointer.
        WorkReportDialog *dialog = screen->_showReportDialog();
        QCoreApplication::processEvents();
        return dialog;
    }
    QList<RecordedRequest> reports() { return backend.requestsTo("/baocaocongviec"); }
    QList<RecordedRequest> appointments() { return backend.requestsTo("/submitplan"); }
    static QMap<QString, QString> fieldsOf(const RecordedRequest &r)
    {
        // Keyed by name, so the order is lost and a repeated name would keep its last value.
        // Reading a missing field gives an empty string; to prove absence, use contains() or the
        // number of parts.
        QMap<QString, QString> out;
        for (const auto &part : r.parts)
            out[part.name] = QString::fromUtf8(part.content);
        return out;
    }
};

} // namespace

// Follows one complete report with a photo: the dialog as first shown, the parsed form, the signed
// headers, the stored row and the emptied draft. The appointment switch stays off, so nothing may
// reach the appointment route.
TEST_F(WorkReportSubmitTest, FormAsTheServerParsedItWithPhotoAndOneToken)
{
    WorkReportDialog *dialog = openDialog();
    ASSERT_TRUE(dialog);
    EXPECT_FALSE(dialog->isDismissible());
    // The preselected recipients are not among the options, which come from the stored user list.
    // The field must therefore accept a selection that its option list does not contain.
    EXPECT_EQ(dialog->shareField()->selection(), QStringList({ "dv1", "dv2" }));
    EXPECT_EQ(dialog->shareField()->options(), QStringList({ "a", "b", "c" }));
    // This topic shows all twelve boxes; the next test uses one that hides some of them.
    for (int i = 0; i < 12; ++i)
        EXPECT_TRUE(dialog->boxRow(i)->isVisible()) << i;
    EXPECT_FALSE(dialog->photoBox()->isVisible());
    EXPECT_EQ(dialog->pickPhotoButton()->text(), "Chọn ảnh");

    // The sheet, then the library.
    vx::ui::BottomSheet *sheet = dialog->_showImagePickerOptions();
    QCoreApplication::processEvents();
    auto *library = sheet->findChild<QPushButton *>("workReportFromLibrary");
    ASSERT_TRUE(library);
    EXPECT_EQ(library->text(), "Chọn từ thư viện");
    EXPECT_EQ(sheet->findChild<QPushButton *>("workReportFromCamera")->text(), "Chụp ảnh mới");
    library->click();
    // The pick finishes after the click has returned, so the photo box is waited for and not
    // checked at once.
    ASSERT_TRUE(waitUntil([&] { return dialog->photoBox()->isVisible(); }));
    ASSERT_EQ(picker->imageRequests.size(), 1);
    EXPECT_EQ(picker->imageRequests[0].source, vx::platform::FilePicker::ImageSource::PhotoLibrary);
    // No width limit or quality is passed on, which fits the byte-for-byte comparison of the
    // uploaded photo further down.
    EXPECT_FALSE(picker->imageRequests[0].maxWidth || picker->imageRequests[0].quality);
    EXPECT_EQ(dialog->pickPhotoButton()->text(), "Đổi ảnh khác");
    EXPECT_EQ(dialog->photoView()->height(), 200);
    EXPECT_TRUE(dialog->removePhotoButton()->isVisible());

    dialog->shareField()->clearButton()->click();
    dialog->shareField()->setSelection({ "a", "b" });
    // The signal is raised by hand after the assignment to stand for a user's choice; the list
    // passed here is the one expected as "a,b" in chiaSe.
    Q_EMIT dialog->shareField()->selectionChanged({ "a", "b" });
    // Covers the three outcomes for box text: outer blanks and line ends are cut, inner ones stay,
    // and a box with nothing left goes out as ".". So box 0 arrives as "Sảnh bẩn", box 2 as "."
    // and box 3 as "Thêm người".
    dialog->box(0)->setPlainText("  Sảnh bẩn \n");
    dialog->box(2)->setPlainText("   ");
    dialog->box(3)->setPlainText("\tThêm người ");
    dialog->box(11)->setPlainText("Máy chà sàn hỏng");
    grab(dialog, "work_report_dialog.png");

    // Success closes the dialog and may delete it, so the check after the await accepts either a
    // null pointer or a hidden dialog.
    QPointer<WorkReportDialog> watched(dialog);
    EXPECT_TRUE(await(dialog->_submitReport()));
    EXPECT_FALSE(watched && watched->isVisible());
    const auto sent = reports();
    ASSERT_EQ(sent.size(), 1);
    const RecordedRequest &r = sent[0];
    // The server's parser keeps the parts by name; their order on the wire
    // is checked against the raw server below.
    ASSERT_EQ(r.parts.size(), 23);
    QStringList names;
    for (const auto &part : r.parts) {
        names << part.name;
        // Compares two truth values: a part has a file name exactly when it is the image.
        EXPECT_EQ(part.filename.isEmpty(), part.name != "image") << part.name.toStdString();
    }
    names.sort();
    // Both lists are sorted, so this compares which names arrived and leaves their order aside.
    QStringList expected = FieldOrder;
    expected << "image";
    expected.sort();
    EXPECT_EQ(names, expected);
    const QMap<QString, QString> f = fieldsOf(r);
    EXPECT_EQ(f["uid"], ReportUid);
    EXPECT_EQ(f["ngay"], "2024-05-08");
    EXPECT_EQ(f["gio"], "08:05");
    EXPECT_EQ(f["nguoiDung"], "abc");
    EXPECT_EQ(f["boPhan"], "P1");
    EXPECT_EQ(f["chiaSe"], "a,b");
    EXPECT_EQ(f["phanLoai"], "Kiểm tra dự án");
    EXPECT_EQ(f["moTaChung"], "Sảnh bẩn");
    EXPECT_EQ(f["giaiPhapChung"], ".");
    EXPECT_EQ(f["danhGiaNS"], ".");
    EXPECT_EQ(f["giaiPhapNS"], "Thêm người");
    EXPECT_EQ(f["danhGiaCL"], ".");
    EXPECT_EQ(f["giaiPhapMayMoc"], "Máy chà sàn hỏng");
    EXPECT_EQ(f["nhom"], "Báo cáo");
    EXPECT_EQ(f["phatSinh"], "Không");
    EXPECT_EQ(f["xetDuyet"], "Chưa duyệt");
    RecordedRequest::Part image;
    for (const auto &part : r.parts)
        if (part.name == "image")
            image = part;
    EXPECT_EQ(image.name, "image");
    EXPECT_EQ(image.filename, "floor_plan.png");
    EXPECT_EQ(image.contentType, "application/octet-stream");
    QFile png(FakeFilePicker::fixturePng());
    ASSERT_TRUE(png.open(QIODevice::ReadOnly));
    EXPECT_EQ(image.content, png.readAll());

    // Both headers from one token: the bearer signs exactly that time stamp.
    const QByteArray stamp = r.header("X-Timestamp");
    // The clock counts milliseconds; the factor of 1000 turns them into the microseconds that
    // localIsoTimestamp() is given here.
    EXPECT_EQ(stamp, vx::localIsoTimestamp(clock->now().toMSecsSinceEpoch() * 1000).toUtf8());
    // Signs the received X-Timestamp text itself. Had the client taken the time twice, once for
    // the header and once for the signature, the two tokens could differ.
    const QByteArray token = vx::crypto::hmacSha256("khoa_thu_nghiem", stamp).toBase64();
    EXPECT_EQ(r.header("Authorization"), "Bearer " + token);
    // The token in the secure store must be the very one that was sent, not one signed anew.
    EXPECT_EQ(secure().values.value("auth_token").toUtf8(), token);
    EXPECT_TRUE(r.header("Content-Type").startsWith("multipart/form-data; boundary="));
    EXPECT_TRUE(appointments().isEmpty());

    // Stored from the reply, shown under "Của tôi"; the form starts again.
    EXPECT_EQ(nav->lastSnackBarText(), "Báo cáo đã được gửi thành công");
    EXPECT_EQ(nav->lastSnackBarColor(), vx::planning::WorkReportGreen);
    const auto rows = select("SELECT UID, HinhAnh, MoTaChung, Nhom FROM baocao");
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].value("UID").toString(), ReportUid);
    EXPECT_EQ(rows[0].value("HinhAnh").toString(), "http://127.0.0.1:9/photo.png");
    // The tab refreshes on its own after the send, so the row may appear later than the stored
    // record checked above.
    ASSERT_TRUE(waitUntil([&] { return screen->table(true)->model()->rowCount() == 1; }));
    // Project, topic and photo are optional values that must be unset, not merely blank; otherwise
    // the next dialog would start with parts of the report just sent.
    EXPECT_FALSE(screen->draft().project || screen->draft().topic || screen->draft().photo);
    EXPECT_TRUE(screen->draft().share.isEmpty());
    for (const QString &box : screen->draft().boxes)
        EXPECT_TRUE(box.isEmpty());
    EXPECT_FALSE(screen->createReportButton()->isEnabled());
    EXPECT_EQ(screen->projectBox()->value(), "");
    EXPECT_EQ(screen->topicBox()->currentIndex(), -1);
}

// Closing sends nothing but leaves text, photo and recipients in the draft, while the appointment
// switch starts off again. It then sends under a topic with fewer visible boxes to show that
// hidden text still goes out.
TEST_F(WorkReportSubmitTest, ClosedDialogKeepsItsValuesAndOtherTopicsSendEveryBox)
{
    WorkReportDialog *dialog = openDialog();
    dialog->box(0)->setPlainText("Họp đầu ca");
    dialog->box(2)->setPlainText("NS đủ");
    picker->path = FakeFilePicker::fixturePng();
    EXPECT_TRUE(await(dialog->_pickImage(vx::platform::FilePicker::ImageSource::Camera)));
    dialog->shareField()->clearButton()->click();
    dialog->appointmentSwitch()->setChecked(true);
    dialog->closeButton()->click();
    QCoreApplication::processEvents();
    EXPECT_TRUE(reports().isEmpty());

    // Cancel and failure leave the photo; removing it takes it away.
    screen->selectTopic("Họp công nhân");
    dialog = openDialog();
    EXPECT_EQ(dialog->box(0)->toPlainText(), "Họp đầu ca");
    EXPECT_EQ(dialog->box(2)->toPlainText(), "NS đủ");
    // Box 2 is hidden under this topic yet keeps its text, and that text is still expected in
    // danhGiaNS of the request below.
    EXPECT_FALSE(dialog->boxRow(2)->isVisible());
    EXPECT_TRUE(dialog->boxRow(1)->isVisible());
    EXPECT_FALSE(dialog->appointmentSwitch()->isChecked());
    EXPECT_FALSE(dialog->appointmentBox()->isVisible());
    // A list the user emptied stays empty; reopening must not bring back the default recipients.
    EXPECT_TRUE(dialog->shareField()->selection().isEmpty());
    EXPECT_TRUE(dialog->photoBox()->isVisible());
    // Cancelling and failing both yield false and keep the photo; the failure is also reported in
    // a red bar.
    picker->cancel = true;
    EXPECT_FALSE(await(dialog->_pickImage(vx::platform::FilePicker::ImageSource::PhotoLibrary)));
    picker->cancel = false;
    picker->error = "no camera";
    EXPECT_FALSE(await(dialog->_pickImage(vx::platform::FilePicker::ImageSource::Camera)));
    EXPECT_EQ(nav->lastSnackBarText(), "Error picking image: no camera");
    EXPECT_EQ(nav->lastSnackBarColor(), vx::planning::WorkReportRed);
    EXPECT_TRUE(screen->draft().photo.has_value());
    dialog->removePhotoButton()->click();
    EXPECT_FALSE(dialog->photoBox()->isVisible());
    EXPECT_EQ(dialog->pickPhotoButton()->text(), "Chọn ảnh");

    EXPECT_TRUE(await(dialog->_submitReport()));
    const auto sent = reports();
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent[0].parts.size(), 22); // no photo, no "image" part
    const QMap<QString, QString> f = fieldsOf(sent[0]);
    EXPECT_EQ(f["phanLoai"], "Họp công nhân");
    // An empty recipient list is sent as an empty string, unlike an empty box, which becomes ".".
    EXPECT_EQ(f["chiaSe"], "");
    EXPECT_EQ(f["danhGiaNS"], "NS đủ");
    EXPECT_EQ(f["giaiPhapNS"], ".");
    EXPECT_FALSE(f.contains("image"));
}

// Error labels stay hidden until a send is tried. The first attempt fails on the description, the
// second on the appointment text.
TEST_F(WorkReportSubmitTest, ValidationOnSendOnly)
{
    WorkReportDialog *dialog = openDialog();
    EXPECT_FALSE(dialog->descriptionError()->isVisible());
    EXPECT_FALSE(await(dialog->_submitReport()));
    EXPECT_TRUE(dialog->descriptionError()->isVisible());
    EXPECT_EQ(dialog->descriptionError()->text(), "Vui lòng nhập mô tả");

    dialog->box(0)->setPlainText("   "); // blanks pass the test
    dialog->appointmentSwitch()->setChecked(true);
    // Cleared after the switch is turned on, because turning it on can copy text from the form
    // into this box.
    dialog->contentEdit()->clear();
    EXPECT_FALSE(await(dialog->_submitReport()));
    EXPECT_FALSE(dialog->descriptionError()->isVisible());
    EXPECT_TRUE(dialog->contentError()->isVisible());
    EXPECT_EQ(dialog->contentError()->text(), "Vui lòng nhập nội dung hẹn xử lý");
    // The description was acceptable the second time, yet the report was not posted either: both
    // checks must come before the first request, or a report would go out without its appointment.
    EXPECT_TRUE(reports().isEmpty());
    EXPECT_TRUE(appointments().isEmpty());
}

// Covers what turning the switch on writes into the appointment text, then the day picker's range,
// its answer and its cancellation.
TEST_F(WorkReportSubmitTest, AppointmentCopyRuleAndDayPicker)
{
    WorkReportDialog *dialog = openDialog();
    // One day after the test clock's date of 8 May 2024.
    EXPECT_EQ(dialog->appointmentDate().date(), QDate(2024, 5, 9));
    struct Case {
        QString description, solution, before, after;
    };
    // The solution is copied unless it is empty or "."; then the description is tried by the same
    // test; if neither qualifies, the existing text stays. So " Mô tả" with an empty solution
    // replaces "cũ", while "." with "." leaves "cũ". Copies keep their outer blanks, as trimming
    // waits until the send.
    const Case cases[] = {
        { "Mô tả", " Giải pháp ", "", " Giải pháp " },
        { "Mô tả", ".", "", "Mô tả" },
        { " Mô tả", "", "cũ", " Mô tả" },
        { ".", ".", "cũ", "cũ" },
        { "", "", "cũ", "cũ" },
    };
    for (const Case &c : cases) {
        // The copy happens on the change from off to on. Without switching off first, the later
        // cases would cause no change and test nothing.
        dialog->appointmentSwitch()->setChecked(false);
        dialog->box(0)->setPlainText(c.description);
        dialog->box(1)->setPlainText(c.solution);
        dialog->contentEdit()->setPlainText(c.before);
        dialog->appointmentSwitch()->setChecked(true);
        EXPECT_EQ(dialog->contentEdit()->toPlainText(), c.after) << c.solution.toStdString();
    }
    EXPECT_TRUE(dialog->appointmentBox()->isVisible());
    EXPECT_EQ(dialog->dayButton()->text(), "9/5/2024");

    QDate first, last, initial;
    std::optional<QDate> answer = QDate(2024, 6, 20);
    // Answers in place of the picker and records the range it was given. The answer is captured by
    // reference, so resetting it later turns the same override into a cancelled pick.
    vx::ui::DatePickerDialog::setOverride([&](QDate f, QDate l, QDate i) {
        first = f;
        last = l;
        initial = i;
        return answer;
    });
    dialog->dayButton()->click();
    ASSERT_TRUE(waitUntil([&] { return dialog->dayButton()->text() == "20/6/2024"; }));
    // Today is the earliest day offered, and the picker starts on the day currently set.
    EXPECT_EQ(first, QDate(2024, 5, 8));
    EXPECT_EQ(last, QDate(2030, 1, 1));
    EXPECT_EQ(initial, QDate(2024, 5, 9));
    // An empty answer means no day was chosen, and the day picked before must remain.
    answer.reset();
    await(dialog->pickDay());
    EXPECT_EQ(dialog->appointmentDate().date(), QDate(2024, 6, 20));
    QCoreApplication::processEvents();
    QScrollBar *bar = dialog->findChild<QScrollArea *>()->verticalScrollBar();
    // Scrolled to the end so that the saved picture shows the lower part of the form.
    bar->setValue(bar->maximum());
    grab(dialog, "work_report_dialog_appointment.png");
}

// Report and appointment are two requests, and the first may succeed when the second fails. The
// dialog then stays open and remembers the stored report, so the next send resumes with the
// appointment and makes no second report.
TEST_F(WorkReportSubmitTest, RefusedAppointmentThenSendPostsOnlyTheAppointment)
{
    // Read by the handler at each request through the reference, so changing it later alters the
    // answer without registering the route again.
    int planStatus = 500;
    backend.on("POST", "/submitplan", [&planStatus](const RecordedRequest &) {
        return Reply::json(R"({"status":"?"})", planStatus);
    });
    WorkReportDialog *dialog = openDialog();
    dialog->box(0)->setPlainText("Sảnh bẩn");
    dialog->appointmentSwitch()->setChecked(true);
    dialog->contentEdit()->setPlainText("  Kiểm tra lại ");

    EXPECT_FALSE(await(dialog->_submitReport()));
    EXPECT_EQ(nav->lastSnackBarText(),
        "Error submitting report: Exception: Báo cáo đã gửi nhưng lỗi tạo hẹn: 500");
    EXPECT_EQ(nav->lastSnackBarColor(), vx::planning::WorkReportRed);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_TRUE(dialog->reportStored());
    EXPECT_TRUE(dialog->sendButton()->isEnabled());
    // The report's row is written before the appointment is tried, so the refusal does not undo
    // it.
    EXPECT_EQ(count("baocao"), 1);

    planStatus = 200;
    QPointer<WorkReportDialog> watched(dialog);
    EXPECT_TRUE(await(dialog->_submitReport()));
    EXPECT_FALSE(watched && watched->isVisible());
    // Two sends, but still one report posted and one row stored.
    EXPECT_EQ(reports().size(), 1);
    EXPECT_EQ(count("baocao"), 1);
    const auto sent = appointments();
    ASSERT_EQ(sent.size(), 2);
    // Compared byte for byte, which also fixes the key order. The content is trimmed, the
    // recipients are the report's defaults, and both attempts must carry the same uid, so the
    // retry names the same appointment and not a new one.
    const QByteArray body = QByteArray(R"({"uid":")") + AppointmentUid.toUtf8()
        + R"(","ngay":"2024-05-09","gio":"08:05","nguoiDung":"abc","boPhan":"P1",)"
          R"("chiaSe":"dv1,dv2","phanLoai":"Cả ngày","moTaChung":"Kiểm tra lại",)"
          R"("nhom":"Kế hoạch","phatSinh":"Có","xetDuyet":"Chưa duyệt"})";
    EXPECT_EQ(sent[0].body, body);
    EXPECT_EQ(sent[1].body, body);
    EXPECT_EQ(sent[1].header("Content-Type"), "application/json");
    EXPECT_TRUE(sent[1].header("Authorization").startsWith("Bearer "));
    EXPECT_EQ(nav->lastSnackBarText(), "Báo cáo và hẹn xử lý đã được gửi thành công");
    EXPECT_FALSE(screen->draft().project.has_value());
}

// Once the report is stored, closing counts as finishing even though the appointment was refused.
// Keeping the draft here would let the same report be sent again from a new dialog.
TEST_F(WorkReportSubmitTest, ClosingAfterAStoredReportEndsTheDraft)
{
    backend.on("POST", "/submitplan", Reply::json("{}", 503));
    WorkReportDialog *dialog = openDialog();
    dialog->box(0)->setPlainText("Sảnh bẩn");
    dialog->appointmentSwitch()->setChecked(true);
    EXPECT_FALSE(await(dialog->_submitReport()));
    ASSERT_TRUE(dialog->reportStored());
    dialog->closeButton()->click();
    // The row was stored while the dialog was still open; the tab has to show it after closing.
    ASSERT_TRUE(waitUntil([&] { return screen->table(true)->model()->rowCount() == 1; }));
    // Nothing left to send twice.
    EXPECT_FALSE(screen->draft().project.has_value());
    EXPECT_TRUE(screen->draft().boxes[0].isEmpty());
    EXPECT_EQ(reports().size(), 1);
}

// A send must run to its end without its dialog: the reply is stored, the appointment posted and
// the draft emptied. Meanwhile a second dialog on the same draft has to be refused.
TEST_F(WorkReportSubmitTest, ClosedDuringASlowSendTheReportStillEndsTheDraft)
{
    // The backend holds its answer until the test lets it go.
    std::atomic<bool> answer = false;
    backend.on("POST", "/baocaocongviec", [&answer](const RecordedRequest &r) {
        // Blocks this handler and looks at the flag every 5 ms. The limit of 20 seconds ends the
        // wait even if the flag is never set.
        QElapsedTimer held;
        held.start();
        while (!answer && held.elapsed() < 20000)
            QThread::msleep(5);
        return storedReport(r);
    });
    WorkReportDialog *dialog = openDialog();
    dialog->box(0)->setPlainText("Sảnh bẩn");
    dialog->appointmentSwitch()->setChecked(true);
    dialog->contentEdit()->setPlainText("Kiểm tra lại");
    QPointer<WorkReportDialog> watched(dialog);
    // Clicked and not awaited, since the test has to go on while the answer is held back. The
    // sending state must already be set when click() returns.
    dialog->sendButton()->click();
    ASSERT_TRUE(dialog->isSending());
    dialog->closeButton()->click();
    ASSERT_TRUE(waitUntil([&] { return !watched || !watched->isVisible(); }));

    // A dialog opened meanwhile cannot post the same draft a second time.
    WorkReportDialog *early = openDialog();
    ASSERT_TRUE(early);
    // The new dialog has sent nothing itself, so the refusal has to rest on state that outlives
    // the first dialog.
    EXPECT_FALSE(await(early->_submitReport()));
    early->closeButton()->click();
    // Released only after the second dialog was tried and closed, so that its attempt surely fell
    // within the running send.
    answer = true;

    // The reply is stored, the appointment sent, the draft emptied, the screen told.
    ASSERT_TRUE(waitUntil([&] { return appointments().size() == 1; }));
    ASSERT_TRUE(waitUntil([&] { return screen->table(true)->model()->rowCount() == 1; }));
    EXPECT_EQ(count("baocao"), 1);
    EXPECT_EQ(reports().size(), 1);
    EXPECT_EQ(nav->lastSnackBarText(), "Báo cáo và hẹn xử lý đã được gửi thành công");
    EXPECT_FALSE(screen->draft().project || screen->draft().topic);
    EXPECT_TRUE(screen->draft().boxes[0].isEmpty());
    EXPECT_FALSE(screen->createReportButton()->isEnabled());

    // Opened again for a new report: empty, and "Gửi" posts only that one.
    screen->selectProject("P1");
    screen->selectTopic("Họp GS");
    WorkReportDialog *again = openDialog();
    ASSERT_TRUE(again);
    EXPECT_TRUE(again->box(0)->toPlainText().isEmpty());
    again->box(0)->setPlainText("Báo cáo khác");
    EXPECT_TRUE(await(again->_submitReport()));
    ASSERT_EQ(reports().size(), 2);
    EXPECT_EQ(fieldsOf(reports()[1])["moTaChung"], "Báo cáo khác");
    EXPECT_EQ(count("baocao"), 2);
}

// The counterpart of the test above: when the backend refuses a send whose dialog is closed, the
// text must survive and the message must still reach the user.
TEST_F(WorkReportSubmitTest, ClosedDuringARefusedSendKeepsTheDraftAndSaysSo)
{
    backend.on("POST", "/baocaocongviec", [](const RecordedRequest &) {
        Reply reply = Reply::json("{}", 500);
        // The delay leaves time to close the dialog before the refusal arrives.
        reply.delayMs = 300;
        return reply;
    });
    WorkReportDialog *dialog = openDialog();
    dialog->box(0)->setPlainText("Sảnh bẩn");
    dialog->sendButton()->click();
    dialog->closeButton()->click();
    ASSERT_TRUE(waitUntil([&] {
        return nav->lastSnackBarText()
            == "Error submitting report: Exception: Failed to submit report: 500";
    }));
    EXPECT_EQ(count("baocao"), 0);
    EXPECT_EQ(screen->draft().project, "P1");
    EXPECT_EQ(screen->draft().boxes[0], "Sảnh bẩn");
    // The mark has to be cleared after a failure too; left set, it would block later sends of the
    // kept draft.
    EXPECT_FALSE(screen->draft().sending);
}

// The memory of a stored report holds only while the form is unchanged. After an edit the next
// send posts a new report first and then the appointment.
TEST_F(WorkReportSubmitTest, AChangeAfterTheStoredReportSendsItAgainBeforeTheAppointment)
{
    int planStatus = 500;
    backend.on("POST", "/submitplan", [&planStatus](const RecordedRequest &) {
        return Reply::json(R"({"status":"?"})", planStatus);
    });
    WorkReportDialog *dialog = openDialog();
    dialog->box(0)->setPlainText("Sảnh bẩn");
    dialog->appointmentSwitch()->setChecked(true);
    dialog->contentEdit()->setPlainText("Kiểm tra lại");
    EXPECT_FALSE(await(dialog->_submitReport()));
    ASSERT_TRUE(dialog->reportStored());

    // The solution is added after the backend took the report.
    dialog->box(1)->setPlainText("Lau lại sảnh");
    planStatus = 200;
    // Moves the clock by 120 seconds, so the second report carries 08:07 where the first had
    // 08:05.
    clock->set(clock->now().addSecs(120));
    EXPECT_TRUE(await(dialog->_submitReport()));
    const auto sent = reports();
    ASSERT_EQ(sent.size(), 2);
    EXPECT_EQ(fieldsOf(sent[0])["giaiPhapChung"], ".");
    EXPECT_EQ(fieldsOf(sent[1])["giaiPhapChung"], "Lau lại sảnh");
    // The edited report gets a uid of its own, which is why two rows are expected below and not
    // one overwritten row.
    EXPECT_NE(fieldsOf(sent[1])["uid"], fieldsOf(sent[0])["uid"]);
    EXPECT_EQ(fieldsOf(sent[1])["gio"], "08:07");
    EXPECT_EQ(count("baocao"), 2);
    const auto plans = appointments();
    ASSERT_EQ(plans.size(), 2);
    const QJsonObject last = QJsonDocument::fromJson(plans[1].body).object();
    EXPECT_EQ(last.value("gio").toString(), "08:07"); // the report it follows
    // The appointment keeps its first uid while its time moves on, because the refused attempt and
    // this one stand for the same appointment.
    EXPECT_EQ(last.value("uid").toString(),
        QJsonDocument::fromJson(plans[0].body).object().value("uid").toString());
    EXPECT_FALSE(screen->draft().project.has_value());
}

// Checks that a failed status and a body that is no usable report are treated alike: red message,
// open dialog, kept text, no row. The same dialog then shows that two sends cannot overlap.
TEST_F(WorkReportSubmitTest, RefusedOrOddReplyKeepsTheDialogAndStoresNothing)
{
    struct Case {
        Reply reply;
        QString message;
    };
    const Case cases[] = {
        { Reply::json("{}", 500),
            "Error submitting report: Exception: Failed to submit report: 500" },
        { Reply::json("[]"),
            "Error submitting report: Máy chủ trả về báo cáo không đúng định dạng." },
        // The parser's own English goes to the log, never to the bar.
        { Reply::text("ok"), "Error submitting report: Dữ liệu nhận được không phải JSON hợp lệ." },
        { Reply::text("<html>502 Bad Gateway</html>"),
            "Error submitting report: Dữ liệu nhận được không phải JSON hợp lệ." },
    };
    WorkReportDialog *dialog = openDialog();
    dialog->box(0)->setPlainText("Sảnh bẩn");
    // One dialog serves all cases in turn, so each pass also shows that the failure before it left
    // the dialog able to send.
    for (const Case &c : cases) {
        backend.on("POST", "/baocaocongviec", c.reply);
        EXPECT_FALSE(await(dialog->_submitReport()));
        EXPECT_TRUE(nav->lastSnackBarText().startsWith("Error submitting report: "));
        if (!c.message.isEmpty())
            EXPECT_EQ(nav->lastSnackBarText(), c.message);
        EXPECT_EQ(nav->lastSnackBarColor(), vx::planning::WorkReportRed);
        EXPECT_TRUE(dialog->isVisible());
        // Several of these replies fail on their content, so a report counts as stored only once
        // its reply could be read as a row.
        EXPECT_FALSE(dialog->reportStored());
        EXPECT_EQ(count("baocao"), 0);
        EXPECT_EQ(dialog->box(0)->toPlainText(), "Sảnh bẩn");
        EXPECT_EQ(screen->draft().project, "P1");
    }

    // One send at a time: "Gửi" is disabled until the answer.
    backend.on("POST", "/baocaocongviec", [](const RecordedRequest &r) {
        Reply reply = storedReport(r);
        reply.delayMs = 300;
        return reply;
    });
    // The loop above posted reports of its own; cleared here so the final count covers just the
    // overlapping sends.
    backend.clearRequests();
    dialog->sendButton()->click();
    EXPECT_TRUE(dialog->isSending());
    EXPECT_FALSE(dialog->sendButton()->isEnabled());
    // Calls the submit method directly, past the disabled button, while the first send is pending.
    // The pointer is passed as a parameter so that it lives in the coroutine's own frame; a
    // capture would belong to the temporary lambda and could be gone after a suspension.
    vx::detach([](QPointer<WorkReportDialog> d) -> QCoro::Task<> {
        if (d)
            co_await d->_submitReport();
    }(dialog));
    ASSERT_TRUE(waitUntil([&] { return count("baocao") == 1; }));
    QCoreApplication::processEvents();
    EXPECT_EQ(reports().size(), 1);
}

// Reads the bytes as sent, since the usual backend's parser does not preserve the order of the
// parts.
TEST_F(WorkReportSubmitTest, PartsGoOutInFormOrderWithThePhotoLast)
{
    RawHttpServer raw;
    raw.script({ { 200, R"({"UID":"u","NguoiDung":"abc","Nhom":"Báo cáo"})" } });
    // The screen was opened against the usual backend in SetUp; changing the settings now sends
    // the coming request to the raw server.
    useSettings(QJsonObject { { "backend_url", raw.baseUrl() },
        { "client_signing_key", "khoa_thu_nghiem" } });
    WorkReportDialog *dialog = openDialog();
    dialog->box(0)->setPlainText("Sảnh bẩn");
    EXPECT_TRUE(await(dialog->_pickImage(vx::platform::FilePicker::ImageSource::PhotoLibrary)));
    EXPECT_TRUE(await(dialog->_submitReport()));
    ASSERT_EQ(raw.seen().size(), 1);
    const RawHttpServer::Seen &seen = raw.seen().first();
    EXPECT_EQ(seen.requestLine, "POST /baocaocongviec HTTP/1.1");
    const QByteArray type = seen.header("Content-Type");
    ASSERT_TRUE(type.startsWith("multipart/form-data; boundary="));
    // Takes what follows the first equals sign of the header, which is the boundary without its
    // leading dashes.
    const QByteArray boundary = type.mid(type.indexOf('=') + 1);
    QStringList names;
    // Part names are plain ASCII, so they survive the conversion to text even where the photo's
    // bytes are not valid UTF-8.
    const QRegularExpression name(QStringLiteral("Content-Disposition: form-data; name=\"([^\"]+)\""));
    for (auto it = name.globalMatch(QString::fromUtf8(seen.body)); it.hasNext();)
        names << it.next().captured(1);
    QStringList expected = FieldOrder;
    expected << "image";
    EXPECT_EQ(names, expected);
    const QByteArray opening = "--" + boundary;
    const QByteArray closing = "\r\n--" + boundary + "--\r\n";
    EXPECT_TRUE(seen.body.startsWith(QByteArray(opening + "\r\n")));
    EXPECT_TRUE(seen.body.endsWith(closing));
    // 22 fields and the photo make 23 opening lines, and the closing line begins with the same
    // bytes, which gives 24.
    EXPECT_EQ(seen.body.count(opening), 24);
}

namespace {

// Runs the screen against a demo backend in its own process, so the requests are judged by a
// program other than the test. Unlike the other fixture it leaves opening the screen to the test.
class DemoWorkReportTest : public WorkReportTest {
protected:
    void SetUp() override
    {
        WorkReportTest::SetUp();
        // The process and the client settings below must be given the same signing key, because
        // the requests carry a signature made with it.
        base = startDemoBackend(demo, { "--client-key", "khoa_thu_nghiem" });
        // A fatal failure here skips the test body, while TearDown still runs.
        ASSERT_FALSE(base.isEmpty());
        useSettings(QJsonObject { { "backend_url", base }, { "client_signing_key", "khoa_thu_nghiem" },
            { "work_report_share_recipients", QJsonObject { { "VX-DV", "giamsat1" } } } });
        // Takes out the test clock and the counting random source; the test below therefore checks
        // contents and counts, not exact uids or times.
        vx::Clock::setCurrent(nullptr);
        vx::RandomSource::setCurrent(nullptr);
        await(UserCredentials::current()->setCredentials("quanly2", "matkhau2"));
    }
    void TearDown() override
    {
        // Connections are dropped before the process ends, so none to the dead server is left for
        // a later test. Waiting for the exit keeps the QProcess member from being destroyed while
        // its program runs.
        vx::http::resetConnections();
        demo.kill();
        demo.waitForFinished();
        WorkReportTest::TearDown();
    }
    QString base;
    QProcess demo;
};

} // namespace

// Sends a report with photo and appointment, finds it in the user's own tab, fetches the photo
// through its link and downloads the list again to see that both entries came back.
TEST_F(DemoWorkReportTest, ManagerSendsAnInspectionWithPhotoAndAppointment)
{
    // The user list is asked for by a plain request, and the demo answers it.
    EXPECT_EQ(await(vx::http::get(QUrl(base + "/userlist"))).status, 200);
    seedProjects({ "Tòa nhà Sông Hồng" });
    ProjectWorkReport *page = open("VX-DV");
    EXPECT_EQ(nav->lastSnackBarText(), "Đồng bộ thành công");
    EXPECT_TRUE(page->savedUserList().contains("giamsat1"));
    // The demo brings rows of its own, so the new report is recognised by the count growing by
    // one.
    const int mineBefore = page->table(true)->model()->rowCount();
    EXPECT_GE(mineBefore, 1);
    // Shared with "quanly2,dichvu4" shows; "giamsat1, quanly2" does not.
    QStringList sharedUids;
    for (const auto &r : page->tabRows(false))
        sharedUids << r.uid;
    EXPECT_TRUE(sharedUids.contains("BCCV-D3"));
    EXPECT_FALSE(sharedUids.contains("BCCV-D5"));

    page->selectTopic("Kiểm tra dự án");
    WorkReportDialog *dialog = page->_showReportDialog();
    ASSERT_TRUE(dialog);
    EXPECT_TRUE(await(dialog->_pickImage(vx::platform::FilePicker::ImageSource::PhotoLibrary)));
    dialog->box(0)->setPlainText("Sảnh tầng 2 còn bụi");
    dialog->box(1)->setPlainText("Lau lại trước 10 giờ");
    // Turning the switch on copies the solution from box 1, which is why the appointment is later
    // looked for under that text.
    dialog->appointmentSwitch()->setChecked(true);
    EXPECT_TRUE(await(dialog->_submitReport()));
    EXPECT_EQ(nav->lastSnackBarText(), "Báo cáo và hẹn xử lý đã được gửi thành công");
    ASSERT_TRUE(waitUntil([&] { return page->table(true)->model()->rowCount() == mineBefore + 1; }));

    // Stays default-constructed if no row matches, and the expectations below then fail on empty
    // fields.
    vx::data::BaocaoModel sent;
    for (const auto &r : page->tabRows(true))
        if (r.moTaChung == "Sảnh tầng 2 còn bụi")
            sent = r;
    EXPECT_EQ(sent.phanLoai, "Kiểm tra dự án");
    EXPECT_EQ(sent.chiaSe, "giamsat1");
    // Stops the test before a download is tried from a link that does not belong to the demo
    // backend.
    ASSERT_TRUE(sent.hinhAnh.startsWith(base + "/workreportphotos/"));
    const vx::http::Response photo = await(vx::http::get(QUrl(sent.hinhAnh)));
    EXPECT_EQ(photo.status, 200);
    QFile png(FakeFilePicker::fixturePng());
    ASSERT_TRUE(png.open(QIODevice::ReadOnly));
    EXPECT_EQ(photo.body, png.readAll());

    // A new download brings it back from the backend with the appointment.
    await(page->_syncData());
    settle();
    int found = 0;
    for (const auto &r : page->reports())
        found += r.moTaChung == "Sảnh tầng 2 còn bụi" ? 1 : 0;
    // Exactly one: the copy stored after sending and the downloaded one must merge into a single
    // row.
    EXPECT_EQ(found, 1);
    bool appointment = false;
    for (const auto &r : page->reports())
        appointment |= r.nhom == "Kế hoạch" && r.moTaChung == "Lau lại trước 10 giờ";
    EXPECT_TRUE(appointment);
}

// The report dialog lies over the whole window, without scroll bars across,
// and its share list empties without harm ("Xoá chia sẻ", then the last chip
// tapped away).
TEST_F(WorkReportSubmitTest, TheDialogFillsTheWindowAndItsShareListEmpties)
{
    WorkReportDialog *dialog = openDialog();
    ASSERT_TRUE(dialog);
    // Clicks and sizes below depend on the window being on screen, so exposure is awaited first.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
    QCoreApplication::processEvents();
    EXPECT_EQ(dialog->cardRect(), dialog->rect());
    EXPECT_EQ(dialog->size(), window().size());
    for (const QScrollArea *area : dialog->findChildren<QScrollArea *>())
        EXPECT_FALSE(area->horizontalScrollBar()->isVisible());
    // Saving an image does not create missing folders, so the path is made beforehand.
    QDir().mkpath(QStringLiteral(VX_BINARY_DIR "/screenshots"));
    dialog->grab().save(QStringLiteral(VX_BINARY_DIR "/screenshots/work_report_dialog.png"));

    vx::ui::ShareChipField *share = dialog->shareField();
    share->ensurePolished();
    vx::test::windowClick(share->clearButton());
    EXPECT_TRUE(share->selection().isEmpty());
    // Paints the field while its list is empty; the picture is thrown away, as the point is that
    // drawing without chips works.
    dialog->grab();
    share->setSelection({ "a" });
    // Lets the layout settle so that the rectangle of the new chip is right when the click is
    // aimed at its centre.
    QCoreApplication::processEvents();
    vx::test::windowClick(share->chips(), share->chips()->chipRect(0).center());
    EXPECT_TRUE(share->selection().isEmpty());
    dialog->grab();
    // With no chips left, a point near the corner must give -1 and not the index of a removed
    // chip.
    EXPECT_EQ(share->chips()->chipAt(QPoint(4, 4)), -1);

    // A larger window: the dialog still fills it.
    window().resize(window().width() + 100, window().height() + 60);
    QCoreApplication::processEvents();
    EXPECT_TRUE(waitUntil([&] { return dialog->cardRect().size() == window().size(); }));
}

// A report sent while the screen downloads the report list: the list waits
// at the backend until the report is stored there, so it carries the report;
// the report's own local write waits for that download and finds it there.
// The table holds it once.
TEST_F(WorkReportSubmitTest, AReportSentDuringTheListDownloadIsStoredOnce)
{
    auto gate = std::make_shared<ReplyGate>();
    // The held list already contains the report, under the uid that the counting source will give
    // it. Download and local write thus bring the same uid, and the table must end with one row.
    backend.on("GET", "/userbaocao/.*",
        Reply::json(QStringLiteral(R"([{"UID":"%1","NguoiDung":"abc","Ngay":"2024-05-08",)"
                                   R"("Gio":"08:05","BoPhan":"P1","MoTaChung":"Sảnh bẩn"}])")
                        .arg(ReportUid)
                        .toUtf8())
            .heldBy(gate));
    // Taken before the download starts, so the wait below ends on the new request and not on an
    // earlier one.
    const int asked = backend.requestsTo("/userbaocao/.*").size();
    vx::detach(screen->_syncData());
    ASSERT_TRUE(waitUntil([&] { return backend.requestsTo("/userbaocao/.*").size() > asked; }));

    QPointer<WorkReportDialog> dialog = openDialog();
    ASSERT_TRUE(dialog);
    dialog->box(0)->setPlainText("Sảnh bẩn");
    dialog->sendButton()->click();
    // Two states are accepted once the report is posted: its write is queued behind the download's
    // lock on the table, or the row is already there. Opening the gate earlier could let the
    // download finish before the two overlap.
    ASSERT_TRUE(waitUntil([&] {
        return reports().size() == 1
            && (vx::data::tableLocks().waiting("baocao") == 1 || count("baocao") > 0);
    }));
    gate->open();
    // Both conditions are needed, since a queued write can still hold the table after the download
    // has ended.
    ASSERT_TRUE(waitUntil([&] { return !screen->isSyncing() && !vx::data::tableLocks().isLocked("baocao"); }));
    // The dialog may already be deleted after its send, so a null pointer counts as finished.
    ASSERT_TRUE(waitUntil([&] { return count("baocao") >= 1 && (!dialog || !dialog->isSending()); }));
    QCoreApplication::processEvents();
    EXPECT_EQ(count("baocao"), 1);
    EXPECT_EQ(reports().size(), 1);
}
