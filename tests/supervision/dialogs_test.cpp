/*
 * Checks the staff status and staff detail dialogs against a scripted backend and the local
 * tables. Each test first inserts the rows the dialog is to load, opens it through show(), which
 * returns once loading has ended, and then drives it by its setters and save calls. A save is
 * judged on four sides: the exact request body, the local row, the snack bar text and whether the
 * dialog's route is still open. The fixed clock and the counting random source have to be in place
 * before a save, since the expected bodies spell out the time and the UID.
 */
#include <QPushButton>

#include "core/clock.h"
#include "data/column_map.h"
#include "projects/supervision/staff_detail_dialog.h"
#include "projects/supervision/staff_status_dialog.h"
#include "supervision_fixture.h"

using namespace vx::test;
using vx::data::ColumnMap;
using vx::data::DBHelper;

namespace {

// Builds one vthistory row. ViTri and NhanVien are fixed, so each record made here concerns worker
// CN001 and can differ only in who wrote it, where, when and with what content. The day is given
// as a plain date and gets a midnight time appended; the time of day travels separately in Gio,
// which is what ranks two records of one day.
ColumnMap record(const QString &uid, const QString &user, const QString &project,
    const QString &day, const QString &gio, const QVariant &status, const QVariant &hoTro,
    const QVariant &note)
{
    return { { "UID", uid }, { "NguoiDung", user }, { "Ngay", QString(day + "T00:00:00.000") },
        { "Gio", gio }, { "BoPhan", project }, { "ViTri", "Sảnh chính" }, { "NhanVien", "CN001" },
        { "TrangThai", status }, { "HoTro", hoTro }, { "PhuongAn", note } };
}

// A home page only: the dialogs open over it on the root navigator.
class DialogTest : public SupervisionTest {
protected:
    void SetUp() override
    {
        // The base fixture goes first, so that the clock and random source set below are the ones
        // in force when the test body runs.
        SupervisionTest::SetUp();
        vx::Clock::setCurrent(
            std::make_shared<FixedClock>(QDateTime(QDate(2024, 5, 10), QTime(9, 7, 1, 5))));
        // Makes generated UIDs predictable, so a request body can be compared as a whole string.
        vx::RandomSource::setCurrent(std::make_shared<CountingRandom>());
        nav = new vx::Navigator(new QWidget);
        window().setCentralWidget(nav);
        window().resize(1280, 800);
        window().show();
        vx::Navigator::setRoot(nav);
        // The code takes its last digit from the UID, so S3 becomes CN003. The VT values include a
        // repeat, a null and an empty text on purpose: the five rows have to come out as the three
        // choices "Sảnh chính", "Kho" and "".
        for (const auto &[uid, vt] :
            { std::pair { "S1", QVariant("Sảnh chính") }, { "S2", QVariant("Kho") },
                { "S3", QVariant() }, { "S4", QVariant("Sảnh chính") }, { "S5", QVariant("") } })
            insert("stafflist",
                { { "UID", uid }, { "MaNV", QString(QStringLiteral("CN00") + QChar(uid[1])) },
                    { "VT", vt }, { "BoPhan", Tower } });
    }

    template <class D> D *show(D *dialog)
    {
        // Loading is asynchronous, so the form's values mean nothing until isLoading() turns
        // false; a dialog that never finishes fails here rather than in a later comparison.
        nav->showDialog(dialog);
        EXPECT_TRUE(waitUntil([&] { return !dialog->isLoading(); }));
        return dialog;
    }
};

} // namespace

TEST_F(DialogTest, StatusFormIsFilledFromThisUsersNewestRecordAtTheProject)
{
    insert(
        "vthistory", record("V1", "giamsat1", Tower, "2024-05-09", "18:00", "Nghỉ", "Kho", "cũ"));
    insert("vthistory", record("V2", "giamsat1", Tower, "2024-05-10", "07:00", "Thiếu", "", ""));
    // The newest of this user's records at the project: same day as V2, but 08:30 against 07:00.
    // Its support text is untidy on purpose: split at the commas, trimmed and with the empty
    // pieces dropped, it gives "Sảnh chính" and "Kho ngoài". The second is not among the positions
    // and still has to be kept.
    insert("vthistory",
        record("V3", "giamsat1", Tower, "2024-05-10", "08:30", "Đi hỗ trợ",
            " Sảnh chính, ,Kho ngoài ,", "Hỗ trợ sảnh"));
    // V4 and V5 are both later than V3, so a lookup that forgot to filter by user or by project
    // would pick one of them and show "Nghỉ".
    insert("vthistory",
        record("V4", "giamsat2", Tower, "2024-05-10", "11:00", "Nghỉ", "", "người khác"));
    insert("vthistory",
        record("V5", "giamsat1", "Bệnh viện", "2024-05-10", "12:00", "Nghỉ", "", "dự án khác"));

    // The name is written "GiamSat1" while the rows hold "giamsat1"; the record must be found all
    // the same.
    auto *dialog = show(new StaffStatusDialog("CN001", "Sảnh chính", Tower, "GiamSat1"));
    EXPECT_EQ(dialog->positions(), QStringList({ "Sảnh chính", "Kho", "" }));
    EXPECT_EQ(dialog->chosenStatus(), QStringLiteral("Đi hỗ trợ"));
    EXPECT_EQ(dialog->chosenSupport(), QStringList({ "Sảnh chính", "Kho ngoài" }));
    EXPECT_EQ(dialog->note(), "Hỗ trợ sảnh");

    // Without a record for the worker the status is absent, not an empty text, and nothing is
    // preselected.
    auto *fresh = show(new StaffStatusDialog("CN009", "", Tower, "giamsat1"));
    EXPECT_EQ(fresh->chosenStatus(), std::nullopt);
    EXPECT_TRUE(fresh->chosenSupport().isEmpty());
    EXPECT_TRUE(fresh->note().isEmpty());
}

TEST_F(DialogTest, StatusSaveSendsOneRecordAndStoresItOnlyWhenAccepted)
{
    // The delay keeps the first save running while the second click arrives, and leaves time to
    // connect to saveFinished before it can be emitted.
    backend.on("POST", "/vthistory", [](const RecordedRequest &) {
        Reply r = Reply::text("lỗi", 500);
        r.delayMs = 200;
        return r;
    });
    auto *dialog = show(new StaffStatusDialog("CN009", "", Tower, "giamsat1"));
    dialog->setSupport("Kho", true);
    dialog->setSupport("Sảnh chính", true);
    dialog->setNote("Thay ca");
    auto *save = dialog->findChild<QPushButton *>("saveButton");
    click(save);
    click(save); // while the first save runs: ignored
    bool finished = false;
    QObject::connect(dialog, &StaffStatusDialog::saveFinished, [&] { finished = true; });
    ASSERT_TRUE(waitUntil([&] { return finished; }));
    EXPECT_EQ(backend.requestsTo("/vthistory").size(), 1);
    EXPECT_EQ(nav->lastSnackBarText(), "Lỗi khi lưu thay đổi");
    EXPECT_TRUE(nav->isOpen(nav->routeOf(dialog)));
    // A refused save must leave no local trace, or the table would hold a record the backend does
    // not have.
    EXPECT_EQ(rows("vthistory"), 0);
    // The UID is the bytes 00 to 0f with the version and variant bits of a random UUID set: 06
    // becomes 46 and 08 becomes 88. The clock's 09:07:01.005 appears in full in Ngay and cut to
    // minutes in Gio. No status was chosen, so TrangThai goes out as null, and the supports are
    // joined with a comma and a space.
    EXPECT_EQ(backend.requestsTo("/vthistory").first().body,
        QString(
            R"({"UID":"00010203-0405-4607-8809-0a0b0c0d0e0f","Ngay":"2024-05-10T09:07:01.005",)"
            R"("Gio":"09:07","NguoiDung":"giamsat1","BoPhan":"Tòa nhà VX Tower","ViTri":"",)"
            R"("NhanVien":"CN009","TrangThai":null,"HoTro":"Kho, Sảnh chính","PhuongAn":"Thay ca"})")
            .toUtf8());

    // Accepted late, after the dialog was closed: the record is still stored.
    backend.on("POST", "/vthistory", [](const RecordedRequest &) {
        Reply r = Reply::text("OK");
        r.delayMs = 200;
        return r;
    });
    // The same button works again after the failure, with the entered values still in the form.
    // The dialog is closed while the reply is outstanding, so storing the record must not depend
    // on the dialog staying open.
    click(save);
    dialog->reject();
    EXPECT_TRUE(waitUntil([&] { return rows("vthistory") == 1; }));
    const auto stored
        = await(DBHelper::instance().rawQuery("SELECT TrangThai, HoTro FROM vthistory"));
    // An unchosen status is stored as NULL, matching the null that was sent, and not as an empty
    // text.
    EXPECT_TRUE(stored.first().value("TrangThai").isNull());
    EXPECT_EQ(stored.first().value("HoTro"), "Kho, Sảnh chính");
}

TEST_F(DialogTest, DetailShowsTheProfileAndSendsOnlyTheValuesThatAreSet)
{
    insert("positionlist",
        { { "UID", "P1" }, { "BoPhan", Tower }, { "NguoiDung", "giamsat1" },
            { "VT", "Sảnh chính" } });
    insert("positionlist",
        { { "UID", "P2" }, { "BoPhan", Tower }, { "NguoiDung", "giamsat1" }, { "VT", "Kho" } });
    // Belongs to another user, so "Cổng" must not turn up among the position choices.
    insert("positionlist",
        { { "UID", "P3" }, { "BoPhan", Tower }, { "NguoiDung", "giamsat2" }, { "VT", "Cổng" } });
    // The null So_thang and the empty Email are there to be left out of the profile rows. The two
    // dates differ as well: Ngay_sinh is shown as 02/03/1990, while ngay_cap_cu is shown as
    // stored.
    insert("staffbio",
        { { "UID", "H1" }, { "MaNV", "CN001" }, { "Ho_ten", "Phạm Thị Hoa" }, { "Tuoi", 35 },
            { "So_thang", QVariant() }, { "Ngay_sinh", "1990-03-02T00:00:00.000" },
            { "ngay_cap_cu", "2010-03-12T00:00:00.000" }, { "Email", "" }, { "ChieuCao", 170 },
            { "CanNang", 50.5 }, { "NgayCapDP", "2024-03-15T00:00:00.000" } });
    // A second profile with the same worker code. The first one has to be used both for display
    // and as the UID of the later update.
    insert("staffbio", { { "UID", "H9" }, { "MaNV", "CN001" }, { "Ho_ten", "Bản sau" } });

    const QVariantMap worker { { "MaNV", "CN001" }, { "VT", "Sảnh chính" },
        { "Ho_ten", "Phạm Thị Hoa" } };
    auto *dialog = show(new StaffDetailDialog(worker, Tower, "giamsat1"));
    EXPECT_EQ(dialog->positionChoices(), QStringList({ "Sảnh chính", "Kho" }));
    // The chosen position is still the worker's present one, so there is nothing to save.
    EXPECT_FALSE(dialog->canSavePosition());
    // The whole number 170 is shown with a decimal, the same form as 50.5.
    EXPECT_EQ(dialog->heightText(), "170.0");
    EXPECT_EQ(dialog->weightText(), "50.5");
    EXPECT_EQ(dialog->uniformDate(), QDate(2024, 3, 15));
    const auto rowsShown = dialog->profileRows();
    const QList<QPair<QString, QString>> expected { { "Họ tên:", "Phạm Thị Hoa" },
        { "Mã NV:", "CN001" }, { "Ngày sinh:", "02/03/1990" }, { "Tuổi:", "35" },
        { "Ngày cấp cũ:", "2010-03-12T00:00:00.000" } };
    EXPECT_EQ(rowsShown, expected);
    QCoreApplication::processEvents();
    // Leaves a picture of the dialog in the build directory for looking at; no check depends on
    // it.
    dialog->grab().save(QStringLiteral(VX_BINARY_DIR "/supervision_detail.png"));

    backend.on("POST", "/updatebio", Reply::text("OK"));
    // One value is changed and two are emptied. Emptied values are left out of the request instead
    // of being sent as null, so the body carries the height alone.
    dialog->setHeightText("171");
    dialog->setWeightText("");
    dialog->setUniformDate(std::nullopt);
    await(dialog->saveBioChanges());
    ASSERT_EQ(backend.requestsTo("/updatebio").size(), 1);
    EXPECT_EQ(backend.requestsTo("/updatebio").first().body, R"({"UID":"H1","ChieuCao":171.0})");
    const auto stored
        = await(DBHelper::instance().rawQuery("SELECT * FROM staffbio WHERE UID = 'H1'"));
    EXPECT_EQ(stored.first().value("ChieuCao").toDouble(), 171.0);
    // The local row follows the request: what was not sent keeps its stored value, although the
    // form now shows it empty.
    EXPECT_EQ(stored.first().value("CanNang").toDouble(), 50.5);
    EXPECT_EQ(stored.first().value("NgayCapDP"), "2024-03-15T00:00:00.000");
    EXPECT_EQ(nav->lastSnackBarText(), "Cập nhật thông tin thành công");

    // Not a number: left out, the rest still goes.
    dialog->setHeightText("1.7.0");
    dialog->setUniformDate(QDate(2024, 5, 1));
    await(dialog->saveBioChanges());
    // The weight is still empty from before and the height does not parse, so the date alone
    // remains.
    EXPECT_EQ(backend.requestsTo("/updatebio").last().body,
        R"({"UID":"H1","NgayCapDP":"2024-05-01T00:00:00.000"})");
}

TEST_F(DialogTest, RefusedPositionChangeKeepsTheOldPositionAndAnAcceptedOneCloses)
{
    insert("positionlist",
        { { "UID", "P1" }, { "BoPhan", Tower }, { "NguoiDung", "giamsat1" },
            { "VT", "Sảnh chính" } });
    insert("positionlist",
        { { "UID", "P2" }, { "BoPhan", Tower }, { "NguoiDung", "giamsat1" }, { "VT", "Kho" } });
    const QVariantMap worker { { "MaNV", "CN001" }, { "VT", "Sảnh chính" } };
    auto *dialog = show(new StaffDetailDialog(worker, Tower, "giamsat1"));
    // Reads the position afresh on each call; S1 is the row of CN001, the worker shown.
    const auto vtOf = [] {
        return await(DBHelper::instance().rawQuery("SELECT VT FROM stafflist WHERE UID = 'S1'"))
            .first()
            .value("VT");
    };

    backend.on("POST", "/stafflist/update", Reply::text("không", 500));
    dialog->choosePosition("Kho");
    EXPECT_TRUE(dialog->canSavePosition());
    await(dialog->saveChanges());
    EXPECT_EQ(backend.requestsTo("/stafflist/update").first().body,
        R"({"MaNV":"CN001","BoPhan":"Tòa nhà VX Tower","VT":"Kho"})");
    EXPECT_EQ(nav->lastSnackBarText(), "Lỗi khi cập nhật vị trí: Exception: Server returned 500");
    EXPECT_EQ(vtOf(), "Sảnh chính");
    EXPECT_TRUE(nav->isOpen(nav->routeOf(dialog)));
    // The refused choice stays selected and can be saved again, which the next step relies on.
    EXPECT_TRUE(dialog->canSavePosition());

    backend.on("POST", "/stafflist/update", Reply::text("OK"));
    // Taken while the dialog is still open, because the accepted save closes it and the result is
    // then awaited by this handle.
    const vx::RouteHandle route = nav->routeOf(dialog);
    std::optional<QVariant> result;
    // The lambda is a coroutine that reads its captures through the closure object, so it is kept
    // in a named variable that outlives the wait. It is started before the save, so the wait is
    // already in place when the route closes.
    auto watch = [&]() -> QCoro::Task<> { result = co_await nav->result(route); };
    auto waiting = watch();
    await(dialog->saveChanges());
    EXPECT_TRUE(waitUntil([&] { return result.has_value(); }));
    EXPECT_EQ(result->toInt(), int(QDialog::Accepted));
    EXPECT_EQ(vtOf(), "Kho");
    EXPECT_EQ(nav->lastSnackBarText(), "Cập nhật vị trí thành công");
}
