// The confirmation and assignment of a waiting request, against the fake
// backend recording what it receives.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include "projects/card_list.h"
#include "projects/requests/projectmanagement4xacnhan.h"
#include "projects/requests/request_board.h"
#include "requests_fixture.h"
#include "support/double_click.h"

namespace vx::test {
namespace {

using namespace vx::requests;

// Name and group are optional so that accounts lacking either can be built.
BriskoTaiKhoanModel worker(
    std::optional<QString> name, const QString &role, std::optional<QString> group)
{
    BriskoTaiKhoanModel a;
    a.taiKhoan = std::move(name);
    a.phanLoai = role;
    a.nhom = std::move(group);
    return a;
}

// The default worker "cu" is none of the seeded accounts, so a job that was reassigned can be told
// from one left alone.
BriskoCongViecModel job(std::optional<QString> id, const QString &request, std::optional<QDate> day,
    const QString &who = QStringLiteral("cu"))
{
    BriskoCongViecModel j;
    j.lichLamViecID = std::move(id);
    j.giaoViecID = request;
    if (day)
        j.ngay = data::DateTime::localMidnight(*day);
    j.nguoiThucHien = who;
    j.thucHienDanhGia = 0;
    return j;
}

// Drives the chain of dialogs as a user would: confirmRequestDialog, instructionsDialog,
// modeDialog, then groupDialog, or workersDialog and, for several workers, assignDialog. Outcomes
// are read from the snack bar, from the requests the fake backend recorded and from the local
// tables.
class ConfirmationTest : public RequestsTest {
protected:
    void SetUp() override
    {
        RequestsTest::SetUp();
        // Both updates succeed by default; a test that needs a failure registers another reply for
        // the same path.
        backend.on("POST", "/cleanyeucauupdate", Reply::json("{}"));
        backend.on("POST", "/cleancongviecupdate", Reply::json("{}"));
        showHome(new QLabel(QStringLiteral("dashboard")));
        pending.giaoViecID = QStringLiteral("YC1");
        pending.nguoiTao = QStringLiteral("dichvu4");
        pending.moTaCongViec = QStringLiteral("Lau kính");
        pending.ngayBatDau = data::DateTime::localMidnight(QDate(2024, 5, 4));
        pending.soNguoiThucHien = 2;
        pending.xacNhan = QStringLiteral("Chờ xác nhận");
        pending.chiDinh = QStringLiteral("Tự do");
        pending.nhomThucHien = QStringLiteral("Nhóm B");
        // Empty, not null, so no worker is ticked beforehand.
        pending.caNhanThucHien = QStringLiteral("");
        // A marker: where "x" is still sent, the flow has left the list alone.
        pending.listNguoiThucHien = QStringLiteral("x");
    }

    // Waits for the named dialog to be on top. If another one is still there when the wait ends,
    // the failure names it and the result is null, so callers must check before using it.
    QDialog *dialog(const char *name)
    {
        QDialog *found = nullptr;
        waitUntil([&] {
            found = qobject_cast<QDialog *>(top());
            return found && found->objectName() == QLatin1String(name);
        });
        EXPECT_TRUE(found && found->objectName() == QLatin1String(name))
            << name << " not shown; top is " << (found ? found->objectName().toStdString() : "-");
        return found && found->objectName() == QLatin1String(name) ? found : nullptr;
    }
    // Clicks the button with exactly this text in the named dialog. An ASSERT in here ends only
    // this helper, not the test that called it.
    void press(const char *name, const QString &button)
    {
        QDialog *d = dialog(name);
        ASSERT_TRUE(d);
        // Returns right after the click, since the click may replace the dialog whose buttons are
        // being walked.
        for (QPushButton *b : d->findChildren<QPushButton *>())
            if (b->text() == button)
                return click(b);
        FAIL() << "no button " << button.toStdString();
    }
    // Selects the mode by its label and continues. A label that matches no button leaves the
    // earlier selection in place.
    void chooseMode(const QString &mode)
    {
        QDialog *d = dialog("modeDialog");
        ASSERT_TRUE(d);
        for (QRadioButton *r : d->findChildren<QRadioButton *>())
            if (r->text() == mode)
                r->setChecked(true);
        press("modeDialog", QStringLiteral("Tiếp tục"));
    }
    void throughInstructions()
    {
        press("confirmRequestDialog", QStringLiteral("Có"));
        press("instructionsDialog", QStringLiteral("Tiếp tục"));
    }
    // The bodies sent to a path, in the order received. A body that is not a JSON object comes out
    // as an empty object.
    QList<QJsonObject> bodies(const char *path)
    {
        QList<QJsonObject> out;
        for (const RecordedRequest &r : backend.requestsTo(QString::fromLatin1(path)))
            out << QJsonDocument::fromJson(r.body).object();
        return out;
    }
    // The last text stays readable, so a message left from an earlier step also satisfies this; a
    // test that repeats a flow has to clear it in between.
    bool waitForSnack(const QString &text)
    {
        return waitUntil([&] { return nav->lastSnackBarText() == text; });
    }
    // All rows of the three tables as one string. Taken before and after a flow, it shows that
    // sending a confirmation does not change the local database.
    QString localRows()
    {
        QString out;
        for (const char *table : { "Brisko_YeuCau", "Brisko_CongViec", "Brisko_TaiKhoan" })
            for (const QVariantMap &row : sql(QStringLiteral("SELECT * FROM %1").arg(table)))
                out += QString::fromUtf8(QJsonDocument(QJsonObject::fromVariantMap(row)).toJson());
        return out;
    }
    // Three accounts in Nhóm A, one of them with an empty name, and one in Nhóm B. The account ql
    // has its role in lower case, so it does not count as technical and its Nhóm C is not offered.
    void seedWorkers()
    {
        for (const auto &a :
            { worker(QStringLiteral("kt1"), QStringLiteral("Kỹ thuật"), QStringLiteral("Nhóm A")),
                worker(QStringLiteral(""), QStringLiteral("Kỹ thuật"), QStringLiteral("Nhóm A")),
                worker(QStringLiteral("ql"), QStringLiteral("kỹ thuật"), QStringLiteral("Nhóm C")),
                worker(QStringLiteral("kt2"), QStringLiteral("Kỹ thuật"), QStringLiteral("Nhóm B")),
                worker(
                    QStringLiteral("kt3"), QStringLiteral("Kỹ thuật"), QStringLiteral("Nhóm A")) })
            await(db().insertBriskoTaiKhoan(a));
    }
    // Clicks the rows in the order of the names given, not of the list; that order becomes the
    // order of the chosen workers. The line break after the name keeps "kt1" from matching "kt10".
    void tick(const QStringList &names)
    {
        QDialog *d = dialog("workersDialog");
        ASSERT_TRUE(d);
        auto *list = d->findChild<projects::PaintedRowsView *>("workerList");
        ASSERT_NE(list, nullptr);
        for (const QString &name : names)
            for (int row = 0; row < list->rowCount(); ++row)
                if (list->rowText(row).startsWith(name + '\n')) {
                    // The click goes to viewport coordinates, so the row has to be scrolled into
                    // view before its rectangle is asked for.
                    list->scrollTo(list->model()->index(row, 0));
                    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->rowRect(row).center());
                }
    }
    // The job cards' lines as shown: "ID: …", "Ngày: …", the worker or the hint.
    static QList<QStringList> jobCards(QDialog *d)
    {
        // Stays empty if the dialog has no assignList, so a request without jobs needs no special
        // case.
        QList<QStringList> out;
        if (auto *list = d->findChild<projects::PaintedRowsView *>("assignList"))
            for (int row = 0; row < list->rowCount(); ++row)
                out << list->rowText(row).split('\n');
        return out;
    }

    BriskoYeuCauModel pending;
};

// Cancelling gives two messages: a red one at once, and one of success when the backend has
// answered.
TEST_F(ConfirmationTest, CancellingSendsTheWholeRequestAsCancelledAndSaysSoAtOnce)
{
    const QString before = localRows();
    showConfirmationDialog(nav, pending);
    QDialog *d = dialog("confirmRequestDialog");
    ASSERT_TRUE(d);
    QStringList values;
    for (QLabel *l : d->findChildren<QLabel *>("detailValue"))
        values << l->text();
    // Missing fields show as N/A, and the day is written without leading zeros: 4 May 2024 becomes
    // 4/5/2024.
    EXPECT_EQ(values, (QStringList { "YC1", "Lau kính", "N/A", "N/A", "4/5/2024", "N/A - N/A" }));
    // Neither Escape nor a click beside it closes the dialog.
    QTest::keyClick(d, Qt::Key_Escape);
    // reject() is what Escape ends in, so it is also called directly; the same dialog must still
    // be on top.
    d->reject();
    EXPECT_EQ(dialog("confirmRequestDialog"), d);

    press("confirmRequestDialog", QStringLiteral("Không"));
    // Checked without waiting: this text has to be there before the reply replaces it.
    EXPECT_EQ(nav->lastSnackBarText(), "Đã huỷ yêu cầu");
    EXPECT_EQ(nav->lastSnackBarColor(), colour::Red);
    ASSERT_TRUE(waitForSnack(QStringLiteral("Đã cập nhật yêu cầu thành công")));
    const QList<RecordedRequest> sent = backend.requestsTo("/cleanyeucauupdate");
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent[0].header("Content-Type"), "application/json");
    BriskoYeuCauModel expected = pending;
    // Written with the single code point U+1EF7, because the body is compared byte by byte and a
    // decomposed spelling would differ.
    expected.xacNhan = QStringLiteral("Hu\u1EF7");
    // The whole record in its declared order, the day as a date, counts as numbers.
    EXPECT_EQ(sent[0].body, expected.toMap().toJsonBytes());
    EXPECT_TRUE(sent[0].body.startsWith(
        R"({"GiaoViecID":"YC1","NguoiTao":"dichvu4","NguoiNghiemThu":null,)"));
    // The model holds local midnight, but only the date is sent, and an absent day goes out as
    // null instead of being dropped.
    EXPECT_TRUE(sent[0].body.contains(R"("NgayBatDau":"2024-05-04","NgayKetThuc":null,)"));
    EXPECT_TRUE(sent[0].body.contains(R"("SoNguoiThucHien":2,)"));
    // Null fields count too: the backend gets every column of the record.
    EXPECT_EQ(bodies("/cleanyeucauupdate")[0].keys().size(), 27);
    // The dialog changed a copy; the caller's record is as before.
    EXPECT_EQ(pending.xacNhan, "Chờ xác nhận");
    EXPECT_EQ(localRows(), before);
}

// Tells absent instructions from empty ones: only absent ones get the default text. Each case runs
// the whole chain, once with a step back, and ends in the free mode.
TEST_F(ConfirmationTest, DefaultInstructionsOnlyWhenAbsentAndTheFreeModeSendsTheRequestAlone)
{
    // The mode also varies: an absent one preselects "Nhóm", a known one selects its own button,
    // and the unknown "Khác" selects none.
    const struct {
        std::optional<QString> given;
        std::optional<QString> mode;
        const char *field;
        const char *checked;
    } cases[] = {
        { std::nullopt, std::nullopt, "Liên hệ quản lý nếu có phát sinh", "Nhóm" },
        { QString(), QStringLiteral("Cá nhân"), "", "Cá nhân" },
        { QStringLiteral("Đi thang bộ"), QStringLiteral("Khác"), "Đi thang bộ", "" },
    };
    int n = 0;
    for (const auto &c : cases) {
        BriskoYeuCauModel r = pending;
        r.huongDan = c.given;
        r.chiDinh = c.mode;
        showConfirmationDialog(nav, r);
        press("confirmRequestDialog", QStringLiteral("Có"));
        QDialog *d = dialog("instructionsDialog");
        ASSERT_TRUE(d);
        EXPECT_EQ(d->findChild<QPlainTextEdit *>()->toPlainText(), c.field);
        // Back drops what was typed and shows the confirmed copy again.
        d->findChild<QPlainTextEdit *>()->setPlainText(QStringLiteral("bỏ"));
        press("instructionsDialog", QStringLiteral("Quay lại"));
        press("confirmRequestDialog", QStringLiteral("Có"));
        EXPECT_EQ(
            dialog("instructionsDialog")->findChild<QPlainTextEdit *>()->toPlainText(), c.field);
        press("instructionsDialog", QStringLiteral("Tiếp tục"));
        QString checked;
        for (QRadioButton *radio : dialog("modeDialog")->findChildren<QRadioButton *>())
            if (radio->isChecked())
                checked = radio->text();
        EXPECT_EQ(checked, c.checked);
        chooseMode(QStringLiteral("Tự do"));
        // The recorded requests add up over the cases, so round n waits for n + 1 of them and
        // reads the body at index n.
        ASSERT_TRUE(
            waitUntil([&] { return backend.requestsTo("/cleanyeucauupdate").size() == n + 1; }));
        const QJsonObject body = bodies("/cleanyeucauupdate")[n++];
        EXPECT_EQ(body["HuongDan"].toString(), c.field);
        EXPECT_EQ(body["XacNhan"].toString(), "Đã xác nhận");
        EXPECT_EQ(body["ChiDinh"].toString(), "Tự do");
        // The free mode names nobody, so the marker from SetUp is sent unchanged.
        EXPECT_EQ(body["ListNguoiThucHien"].toString(), "x");
        ASSERT_TRUE(waitForSnack(QStringLiteral("Đã cập nhật yêu cầu thành công")));
        // Clears the message, or the next round's wait would end on this round's success.
        nav->showSnackBar(QString());
    }
    // Holds for all three rounds: the free mode sends no jobs.
    EXPECT_TRUE(backend.requestsTo("/cleancongviecupdate").isEmpty());
}

// Choosing a group sends the names of its technical workers as one list and leaves the jobs alone.
TEST_F(ConfirmationTest, AGroupListsItsTechnicalWorkersEmptyNamesIncluded)
{
    seedWorkers();
    showConfirmationDialog(nav, pending);
    throughInstructions();
    chooseMode(QStringLiteral("Nhóm"));
    QDialog *d = dialog("groupDialog");
    ASSERT_TRUE(d);
    auto *box = d->findChild<QComboBox *>("groupChoice");
    QStringList groups;
    for (int i = 0; i < box->count(); ++i)
        groups << box->itemText(i);
    // Each group appears once, though Nhóm A has three workers. Nhóm C is left out because of ql's
    // role.
    EXPECT_EQ(groups, (QStringList { "Nhóm A", "Nhóm B" }));
    // Preselected from the request's nhomThucHien.
    EXPECT_EQ(box->currentText(), "Nhóm B");
    box->setCurrentIndex(0);
    const QString before = localRows();
    press("groupDialog", QStringLiteral("Hoàn tất"));
    ASSERT_TRUE(waitForSnack(QStringLiteral("Đã cập nhật yêu cầu thành công")));
    EXPECT_EQ(nav->dialogCount(), 0);
    const QJsonObject body = bodies("/cleanyeucauupdate").value(0);
    EXPECT_EQ(body["NhomThucHien"].toString(), "Nhóm A");
    // The account with the empty name keeps its place, hence the two commas in a row.
    EXPECT_EQ(body["ListNguoiThucHien"].toString(), "kt1,,kt3");
    EXPECT_EQ(body["CaNhanThucHien"].toString(), "");
    EXPECT_EQ(body["ChiDinh"].toString(), "Nhóm");
    EXPECT_TRUE(backend.requestsTo("/cleancongviecupdate").isEmpty());
    EXPECT_EQ(localRows(), before);
}

// The only account is no technical one, so there is no group to choose: the combo box is missing
// and the finishing button is disabled.
TEST_F(ConfirmationTest, WithoutTechnicalGroupsOnlyBackWorks)
{
    await(db().insertBriskoTaiKhoan(
        worker(QStringLiteral("a"), QStringLiteral("Admin"), QStringLiteral("Q"))));
    showConfirmationDialog(nav, pending);
    throughInstructions();
    chooseMode(QStringLiteral("Nhóm"));
    QDialog *d = dialog("groupDialog");
    ASSERT_TRUE(d);
    EXPECT_FALSE(d->findChild<QComboBox *>());
    for (QPushButton *b : d->findChildren<QPushButton *>()) {
        if (b->text() == QStringLiteral("Hoàn tất"))
            EXPECT_FALSE(b->isEnabled());
    }
    press("groupDialog", QStringLiteral("Quay lại"));
    EXPECT_TRUE(dialog("modeDialog"));
}

// With a single worker the assignment dialog is skipped, and each job of the request goes to that
// worker.
TEST_F(ConfirmationTest, OneWorkerTakesEveryJobOfTheRequest)
{
    seedWorkers();
    await(db().insertBriskoCongViec(job(QStringLiteral("J1"), "YC1", QDate(2024, 5, 4))));
    // A job with neither id nor day is still expected among those sent.
    await(db().insertBriskoCongViec(job(std::nullopt, "YC1", std::nullopt)));
    // Belongs to another request and must not be sent.
    await(db().insertBriskoCongViec(job(QStringLiteral("J9"), "YC9", QDate(2024, 5, 4))));
    const QString before = localRows();
    showConfirmationDialog(nav, pending);
    throughInstructions();
    chooseMode(QStringLiteral("Cá nhân"));
    // Nothing is ticked yet, so this press only brings up the hint and the dialog stays open for
    // the next step.
    press("workersDialog", QStringLiteral("Tiếp tục"));
    EXPECT_EQ(nav->lastSnackBarText(), "Vui lòng chọn ít nhất một nhân viên");
    tick({ QStringLiteral("kt2") });
    press("workersDialog", QStringLiteral("Tiếp tục"));
    ASSERT_TRUE(
        waitForSnack(QStringLiteral("Đã cập nhật yêu cầu và phân công công việc thành công")));
    EXPECT_EQ(nav->dialogCount(), 0);
    const QJsonObject request = bodies("/cleanyeucauupdate").value(0);
    EXPECT_EQ(request["CaNhanThucHien"].toString(), "kt2");
    EXPECT_EQ(request["ListNguoiThucHien"].toString(), "kt2");
    const QList<QJsonObject> jobs = bodies("/cleancongviecupdate");
    // J1 and the job without an id; J9 is left out.
    ASSERT_EQ(jobs.size(), 2);
    EXPECT_EQ(jobs[0]["LichLamViecID"].toString(), "J1");
    // The missing id is sent as null, not as an empty string.
    EXPECT_TRUE(jobs[1]["LichLamViecID"].isNull());
    EXPECT_EQ(jobs[0]["NguoiThucHien"].toString(), "kt2");
    EXPECT_EQ(jobs[1]["NguoiThucHien"].toString(), "kt2");
    EXPECT_EQ(jobs[0].keys().size(), 18);
    EXPECT_TRUE(backend.requestsTo("/cleancongviecupdate")[0].body.startsWith(
        R"({"LichLamViecID":"J1","GiaoViecID":"YC1","Ngay":"2024-05-04","NguoiThucHien":"kt2",)"));
    // The request went first.
    EXPECT_EQ(backend.requests().value(0).path, "/cleanyeucauupdate");
    EXPECT_EQ(localRows(), before);
}

// With two workers the assignment dialog opens with every card on the first one ticked, so unless
// the user changes a card the second worker gets no job.
TEST_F(ConfirmationTest, TwoWorkersShareTheJobsInDayOrderStartingWithTheFirst)
{
    seedWorkers();
    // Stored out of day order on purpose: 3 May, no day, 1 May, and 2 May without an id.
    await(db().insertBriskoCongViec(job(QStringLiteral("J3"), "YC1", QDate(2024, 5, 3))));
    await(db().insertBriskoCongViec(job(QStringLiteral("J0"), "YC1", std::nullopt)));
    await(db().insertBriskoCongViec(job(QStringLiteral("J1"), "YC1", QDate(2024, 5, 1))));
    await(db().insertBriskoCongViec(job(std::nullopt, "YC1", QDate(2024, 5, 2))));
    showConfirmationDialog(nav, pending);
    throughInstructions();
    chooseMode(QStringLiteral("Cá nhân"));
    // kt3 comes after kt1 in the list, so being first here shows that the order of ticking counts.
    tick({ QStringLiteral("kt3"), QStringLiteral("kt1") });
    press("workersDialog", QStringLiteral("Tiếp tục"));
    QDialog *d = dialog("assignDialog");
    ASSERT_TRUE(d);
    QStringList days, shown;
    for (const QStringList &card : jobCards(d)) {
        days << card.value(1);
        shown << card.value(2);
    }
    // Sorted by day with the undated job last. The job of 2 May has no id and gets no card.
    EXPECT_EQ(days, (QStringList { "Ngày: 1/5/2024", "Ngày: 3/5/2024", "Ngày: N/A" }));
    EXPECT_EQ(shown, (QStringList { "kt3", "kt3", "kt3" }));
    // Back and forth keeps the choice.
    press("assignDialog", QStringLiteral("Quay lại"));
    press("workersDialog", QStringLiteral("Tiếp tục"));
    press("assignDialog", QStringLiteral("Hoàn tất"));
    ASSERT_TRUE(
        waitForSnack(QStringLiteral("Đã cập nhật yêu cầu và phân công công việc thành công")));
    const QJsonObject request = bodies("/cleanyeucauupdate").value(0);
    // CaNhanThucHien keeps all the workers ticked, in that order, while ListNguoiThucHien names
    // just those who were given a job.
    EXPECT_EQ(request["CaNhanThucHien"].toString(), "kt3,kt1");
    EXPECT_EQ(request["ListNguoiThucHien"].toString(), "kt3");
    QStringList sentIds;
    for (const QJsonObject &j : bodies("/cleancongviecupdate")) {
        sentIds << j["LichLamViecID"].toString();
        EXPECT_EQ(j["NguoiThucHien"].toString(), "kt3");
    }
    // Jobs go out in the order of the cards; the one without an id is not sent here, unlike in the
    // single worker case.
    EXPECT_EQ(sentIds, (QStringList { "J1", "J3", "J0" }));
}

// Without jobs the assignment dialog still opens, empty, and finishing it updates the request
// alone.
TEST_F(ConfirmationTest, ARequestWithoutJobsIsSentAlone)
{
    seedWorkers();
    // Two names are chosen beforehand. "gone" matches no account but still counts, so the flow
    // takes the path for several workers and sends the name back unchanged.
    pending.caNhanThucHien = QStringLiteral("kt1,gone");
    showConfirmationDialog(nav, pending);
    throughInstructions();
    chooseMode(QStringLiteral("Cá nhân"));
    press("workersDialog", QStringLiteral("Tiếp tục"));
    QDialog *d = dialog("assignDialog");
    ASSERT_TRUE(d);
    EXPECT_TRUE(jobCards(d).isEmpty());
    press("assignDialog", QStringLiteral("Hoàn tất"));
    ASSERT_TRUE(
        waitForSnack(QStringLiteral("Đã cập nhật yêu cầu và phân công công việc thành công")));
    const QJsonObject request = bodies("/cleanyeucauupdate").value(0);
    EXPECT_EQ(request["CaNhanThucHien"].toString(), "kt1,gone");
    EXPECT_EQ(request["ListNguoiThucHien"].toString(), "");
    // toString() gives an empty text for null as well, so this check is what tells the two apart.
    EXPECT_FALSE(request["ListNguoiThucHien"].isNull());
    EXPECT_TRUE(backend.requestsTo("/cleancongviecupdate").isEmpty());
}

// Jobs are sent one after another and the first failure ends the run; what was sent before it, the
// request included, is not taken back.
TEST_F(ConfirmationTest, AFailingJobStopsTheRestAndNamesTheStatus)
{
    seedWorkers();
    for (const char *id : { "J1", "J2", "J3" })
        await(db().insertBriskoCongViec(job(QString::fromLatin1(id), "YC1", QDate(2024, 5, 4))));
    // Only the body naming J2 fails, so J1 goes through first and J3 must never arrive.
    backend.on("POST", "/cleancongviecupdate", [](const RecordedRequest &r) {
        return r.body.contains("\"J2\"") ? Reply::text("boom", 500) : Reply::json("{}");
    });
    const QString before = localRows();
    showConfirmationDialog(nav, pending);
    throughInstructions();
    chooseMode(QStringLiteral("Cá nhân"));
    tick({ QStringLiteral("kt1") });
    press("workersDialog", QStringLiteral("Tiếp tục"));
    // The text is built in layers: the general prefix, the step that failed, then the status and
    // the body of the reply.
    ASSERT_TRUE(waitForSnack(QStringLiteral("Lỗi cập nhật: Lỗi cập nhật công việc: 500, boom")));
    EXPECT_EQ(nav->lastSnackBarColor(), colour::Red);
    EXPECT_EQ(nav->dialogCount(), 0);
    // The request was updated before the jobs and is not sent a second time after the failure.
    EXPECT_EQ(backend.requestsTo("/cleanyeucauupdate").size(), 1);
    QStringList sentIds;
    for (const QJsonObject &j : bodies("/cleancongviecupdate"))
        sentIds << j["LichLamViecID"].toString();
    EXPECT_EQ(sentIds, (QStringList { "J1", "J2" }));
    EXPECT_EQ(localRows(), before);

    // A refused request update sends no job.
    backend.clearRequests();
    // This time the first step fails. The three jobs are still stored locally, so the empty list
    // of job updates below is due to the refusal.
    backend.on("POST", "/cleanyeucauupdate", Reply::text("no", 403));
    showConfirmationDialog(nav, pending);
    throughInstructions();
    chooseMode(QStringLiteral("Cá nhân"));
    tick({ QStringLiteral("kt1") });
    press("workersDialog", QStringLiteral("Tiếp tục"));
    ASSERT_TRUE(waitForSnack(QStringLiteral("Lỗi cập nhật: Lỗi cập nhật dữ liệu: 403, no")));
    EXPECT_TRUE(backend.requestsTo("/cleancongviecupdate").isEmpty());
}

} // namespace
} // namespace vx::test

namespace vx::test {
namespace {

using namespace vx::requests;

// The worker tick list and the job cards are painted: as many widgets for
// five rows as for five hundred; a tap on a row ticks or unticks it once
// (a double click too), Space does the same, and a job's drop-down is one
// shared editor whose choice changes that job's worker.
TEST_F(ConfirmationTest, TheWorkerAndJobListsHoldNoWidgetPerRowAndTheirPaintedControlsAct)
{
    // One widget count per round, at index 0 for 5 rows and at index 1 for 500; they are compared
    // after the loop.
    QList<qsizetype> workerWidgets, jobWidgets;
    for (const int count : { 5, 500 }) {
        QList<BriskoTaiKhoanModel> workers;
        QList<BriskoCongViecModel> jobs;
        for (int i = 0; i < count; ++i) {
            // Odd numbers are in Nhóm A; even ones have no group and show the placeholder text.
            workers << worker(QStringLiteral("kt%1").arg(i), QStringLiteral("Kỹ thuật"),
                i % 2 ? std::optional<QString>(QStringLiteral("Nhóm A")) : std::nullopt);
            // The remainder keeps the day between 1 and 28: job 27 falls on 28 May and job 28 on 1
            // May again.
            jobs << job(QStringLiteral("J%1").arg(i), "YC1", QDate(2024, 5, 1 + i % 28));
        }
        // Shared with the dialog, so the effect of each click can be read here while the dialog is
        // open.
        auto choice = std::make_shared<QStringList>(QStringList { "kt1" });
        QPointer<QDialog> picker = workersDialog(nav, workers, choice);
        nav->showDialog(picker);
        QCoreApplication::processEvents();
        workerWidgets << picker->findChildren<QWidget *>().size();
        auto *ticks = picker->findChild<projects::PaintedRowsView *>("workerList");
        ASSERT_TRUE(ticks);
        ASSERT_EQ(ticks->rowCount(), count);
        // The controls are tried on the short list only; the long one serves just for counting
        // widgets.
        if (count == 5) {
            picker->grab().save(QStringLiteral("/tmp/h2/workers_dialog.png"));
            EXPECT_EQ(ticks->rowText(0), "kt0\nChưa phân nhóm\n☐");
            EXPECT_EQ(ticks->rowText(1), "kt1\nNhóm A\n☑");
            // A double click on kt2 ticks it once; a click on kt1 unticks it.
            doubleClick(ticks->viewport(), ticks->rowRect(2).center());
            QTest::mouseClick(ticks->viewport(), Qt::LeftButton, {}, ticks->rowRect(1).center());
            // From kt1, the double click adds kt2 once and the single click then removes kt1.
            EXPECT_EQ(*choice, QStringList { "kt2" });
            EXPECT_EQ(ticks->rowText(2), "kt2\nChưa phân nhóm\n☑");
            ticks->setFocus();
            ticks->setCurrentIndex(ticks->model()->index(3, 0));
            // The key acts on the current row, set to 3 just above, and appends kt3 after kt2.
            QTest::keyClick(ticks, Qt::Key_Space);
            EXPECT_EQ(*choice, (QStringList { "kt2", "kt3" }));
            picker->activateWindow();
            QApplication::setActiveWindow(picker->window());
            ticks->setFocus();
            picker->grab().save(QStringLiteral("/tmp/h2/workers_dialog_keyboard.png"));
        }
        // Closes the picker before the next dialog is shown.
        picker->done(0);
        QCoreApplication::processEvents();

        // Only J0 and J1 have a worker to begin with, so the card of J2 shows the hint.
        auto table = std::make_shared<AssignmentTable>();
        table->set("J0", "kt1");
        table->set("J1", "kt0");
        QPointer<QDialog> assign = assignmentDialog(jobs, { "kt0", "kt1" }, table);
        nav->showDialog(assign);
        QCoreApplication::processEvents();
        jobWidgets << assign->findChildren<QWidget *>().size();
        auto *cards = assign->findChild<projects::PaintedRowsView *>("assignList");
        ASSERT_TRUE(cards);
        ASSERT_EQ(cards->rowCount(), count);
        if (count == 5) {
            assign->grab().save(QStringLiteral("/tmp/h2/assign_dialog.png"));
            EXPECT_EQ(cards->rowText(0), "ID: J0\nNgày: 1/5/2024\nkt1");
            EXPECT_EQ(cards->rowText(1), "ID: J1\nNgày: 2/5/2024\nkt0");
            EXPECT_EQ(cards->rowText(2), "ID: J2\nNgày: 3/5/2024\nChọn người thực hiện");
            auto *editor = assign->findChild<QComboBox *>("assignWorker");
            ASSERT_NE(editor, nullptr);
            // The one editor exists from the start but stays hidden until a card asks for it.
            EXPECT_FALSE(editor->isVisible());
            doubleClick(cards->viewport(), cards->areaRect(2, "choice").center());
            ASSERT_TRUE(waitUntil([&] { return editor->isVisible(); }));
            // The shared editor is moved onto the choice area of the card it was opened for.
            EXPECT_EQ(editor->geometry(), cards->areaRect(2, "choice"));
            // J2 has no worker yet, so nothing is selected, though both names are on offer.
            EXPECT_EQ(editor->currentIndex(), -1);
            EXPECT_EQ(editor->count(), 2);
            editor->hidePopup();
            EXPECT_FALSE(editor->isVisible());
            QTest::mouseClick(cards->viewport(), Qt::LeftButton, {}, cards->areaRect(2, "choice").center());
            ASSERT_TRUE(waitUntil([&] { return editor->isVisible(); }));
            editor->setCurrentIndex(1);
            // Qt sends activated only for a choice made by the user, so after setting the index in
            // code the test sends it itself.
            Q_EMIT editor->activated(1);
            EXPECT_EQ(table->worker.value("J2"), "kt1");
            // The choice also adds J2 to the ids, after the two that were set beforehand.
            EXPECT_EQ(table->ids, (QStringList { "J0", "J1", "J2" }));
            EXPECT_EQ(cards->rowText(2), "ID: J2\nNgày: 3/5/2024\nkt1");
            // The keyboard opens the current card's drop-down.
            editor->hidePopup();
            cards->setFocus();
            cards->setCurrentIndex(cards->model()->index(0, 0));
            QTest::keyClick(cards, Qt::Key_Return);
            ASSERT_TRUE(waitUntil([&] { return editor->isVisible(); }));
            // Opened for another card, the same editor now shows the worker of J0 and not the
            // choice just made for J2.
            EXPECT_EQ(editor->currentText(), "kt1");
            editor->hidePopup();
        }
        assign->done(0);
        QCoreApplication::processEvents();
        // processEvents may hold back deletions asked for with deleteLater, so they are delivered
        // here, before the next round builds its dialogs.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // Equal counts mean that the rows are painted: one widget per row would make the second count
    // larger by hundreds.
    EXPECT_EQ(workerWidgets[0], workerWidgets[1]);
    EXPECT_EQ(jobWidgets[0], jobWidgets[1]);
}

} // namespace
} // namespace vx::test
