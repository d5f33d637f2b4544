// Requests without a screen: the approver of a new request, the kinds' day
// values, the card texts, the backend write on the fake backend and the
// hub's download of the user's requests into the local table.
#include <gtest/gtest.h>

#include "attendance/chamcong_requests.h"
#include "attendance_fixture.h"

using namespace vx::attendance;
using namespace vx::test;
using vx::data::ChamCongVangNghiTcaModel;
using vx::data::DateTime;

namespace {

// The fake backend comes from the base fixture. On top of it this class puts settings whose
// approver names are all different, so the name a test gets back tells which rule chose it.
class RequestsTest : public AttendanceTest {
protected:
    void SetUp() override
    {
        // The request settings go in after the base fixture's own set-up, so that they are the
        // ones in force when the test body starts.
        AttendanceTest::SetUp();
        useRequestSettings(backend.baseUrl());
    }
    // Takes the address as an argument so that a test can call it again halfway through and move
    // to a backend that does not answer, with the approver table unchanged.
    void useRequestSettings(const QString &backendUrl)
    {
        // The key "DV-Lan" is in mixed case on purpose: a role that is upper-cased before the
        // lookup becomes "DV-LAN" and misses it, which two cases of the approver test rely on.
        useSettings(QJsonObject {
            { "backend_url", backendUrl },
            { "client_signing_key", "khoa_thu_nghiem" },
            { "attendance_approvers",
                QJsonObject { { "VX-RD", "duyet.rd" }, { "VX-KS", "duyet.ks" },
                    { "VX-NS", "duyet.ns" }, { "DV-Lan", "to.lan" } } },
            { "attendance_fallback_approver", "du.phong" },
            { "attendance_second_level_approver_first_group", "cap2.nhom1" },
            { "attendance_second_level_approver", "cap2.chung" },
        });
    }
    // Ordering by UID makes the lists comparable as a whole. The row without a UID comes first,
    // and the expected lists of the download test count on that.
    QList<QVariantMap> requestRows()
    {
        return select(QStringLiteral(
            "SELECT UID, NguoiDung, NguoiDuyet, TrangThai FROM ChamCongVangNghiTca ORDER BY UID"));
    }
};

// A leave request for the single day 2 May 2024, not yet looked at and worth one day. Tests change
// single fields afterwards to push a row out of a filter, so these defaults have to keep matching
// the kind "Nghỉ" and the month "2024-05".
ChamCongVangNghiTcaModel requestOf(const QString &uid, const QString &user, const QString &approver)
{
    ChamCongVangNghiTcaModel r;
    r.uid = uid;
    r.nguoiDung = user;
    r.phanLoai = QStringLiteral("Nghỉ");
    r.ngayBatDau = DateTime::localMidnight(QDate(2024, 5, 2));
    r.ngayKetThuc = DateTime::localMidnight(QDate(2024, 5, 2));
    r.nguoiDuyet = approver;
    r.trangThai = QStringLiteral("Chưa xem");
    r.giaTriNgay = 1.0;
    return r;
}

} // namespace

TEST_F(RequestsTest, TheApproverOfANewRequest)
{
    struct Case {
        const char *role, *user, *handedDown, *approver;
    };
    // The order the cases pin down: the table entry for the trimmed, upper-cased role, then the
    // approver handed down, then the fallback. If that gives the user, the request moves to a
    // second-level approver, and "VX-RD" and "VX-NS" show that the role's group decides which one.
    // For "VX-XYZ" with "ql.tay" as both user and handed-down approver, the table misses, the
    // handed-down name is the user, and the result is "cap2.chung".
    const Case cases[] = {
        { "vx-rd", "nv.an", "", "duyet.rd" }, // upper-cased
        { "  VX-KS ", "nv.an", "ql.tay", "duyet.ks" }, // trimmed; the table wins
        { "ADMIN", "nv.an", "ql.tay", "cap2.chung" }, // the user, then the general level
        { "VX-RD", "duyet.rd", "", "cap2.nhom1" }, // own approver, first group
        { "VX-NS", "duyet.ns", "", "cap2.chung" }, // own approver, any other code
        { "VX-XYZ", "nv.an", "ql.tay", "ql.tay" }, // handed down
        { "VX-XYZ", "nv.an", "", "du.phong" }, // fallback
        { "", "nv.an", "", "du.phong" },
        { "DV-Lan", "nv.an", "to.lan", "to.lan" }, // a team code never matches upper-cased
        { "DV-Lan", "nv.an", "", "du.phong" },
        { "VX-XYZ", "ql.tay", "ql.tay", "cap2.chung" }, // handed-down self, then one level only
    };
    for (const Case &c : cases)
        EXPECT_EQ(determineApprover(QString::fromUtf8(c.role), QString::fromUtf8(c.user),
                      QString::fromUtf8(c.handedDown)),
            QString::fromUtf8(c.approver))
            << c.role << " / " << c.user << " / " << c.handedDown;
}

TEST_F(RequestsTest, KindsCasesAndDayValues)
{
    EXPECT_EQ(requestKind(ChamCongScreenType::vang).cases.size(), 3);
    EXPECT_EQ(requestKind(ChamCongScreenType::nghi).cases.size(), 6);
    EXPECT_EQ(requestKind(ChamCongScreenType::tangCa).cases.size(), 14);
    EXPECT_EQ(requestKind(ChamCongScreenType::tangCa).word(), "báo tăng ca");
    EXPECT_EQ(screenTypeText(ChamCongScreenType::tangCa), "ChamCongScreenType.tangCa");
    // The case "8" is an overtime case, yet it yields 1.0 here, the same as a full day of leave.
    const std::pair<const char *, double> values[] = { { "Vắng sáng", 0.5 }, { "Vắng chiều", 0.5 },
        { "Vắng cả ngày", 1.0 }, { "Nghỉ phép", 1.0 }, { "Nghỉ phép 1/2 ngày", 0.5 },
        { "Nghỉ ốm", 0.0 }, { "Nghỉ không lương", 0.0 }, { "Nghỉ bù", 1.0 }, { "Nghỉ chế độ", 0.0 },
        { "8", 1.0 } };
    for (const auto &[c, v] : values)
        EXPECT_EQ(calculateGiaTriNgay(QString::fromUtf8(c)), v) << c;
    // There is no day value listed for "8", so the 1.0 above is a default and not a value of the
    // case. Callers that must tell the two apart need this function.
    EXPECT_FALSE(caseDayValue(QStringLiteral("8")));

    const QDateTime now(QDate(2024, 5, 15), QTime(9, 0));
    // A new overtime request does not take over that default: its day value starts at 0.0 although
    // its case is "8". The fixed time makes the UID predictable, as it is the creation time in
    // milliseconds written as text.
    const ChamCongVangNghiTcaModel overtime = newRequest(ChamCongScreenType::tangCa, "nv.an",
        "duyet.rd", QDate(2024, 5, 3), QDate(2024, 5, 3), "8", "", now);
    EXPECT_EQ(overtime.truongHop, "8");
    EXPECT_EQ(overtime.giaTriNgay, 0.0);
    EXPECT_EQ(overtime.uid, QString::number(now.toMSecsSinceEpoch()));
    EXPECT_EQ(overtime.phanLoai, "Tăng ca");
}

TEST_F(RequestsTest, MonthsRollBackOverTheYear)
{
    // The 31st is the awkward day to start from, since several earlier months have no such day.
    // The list must still hold twelve different months, from January 2024 back to February 2023,
    // with none skipped or doubled.
    const QStringList months = requestMonthOptions(QDate(2024, 1, 31));
    ASSERT_EQ(months.size(), 12);
    EXPECT_EQ(months.first(), "2024-01");
    EXPECT_EQ(months[1], "2023-12");
    EXPECT_EQ(months.last(), "2023-02");
    // February 2024 is in a leap year, so the range has to end on the 29th. Both ends belong to
    // the month.
    EXPECT_EQ(currentMonthRange(QDate(2024, 2, 10)),
        std::make_pair(QDate(2024, 2, 1), QDate(2024, 2, 29)));
}

TEST_F(RequestsTest, CardTotalsAndTexts)
{
    struct Case {
        std::optional<QDate> from, to;
        std::optional<double> value;
        ChamCongScreenType type;
        const char *days, *total;
    };
    // For absence and leave the total is the number of days, both ends counted, times the day
    // value: 1 to 3 May is 3 days, times 0.5 gives 1.5. A missing value counts as 1.0 there, but
    // as 0.0 for overtime, which is shown in hours. Without an end date no days can be counted and
    // the total is 0.0.
    const Case cases[] = {
        { QDate(2024, 5, 1), QDate(2024, 5, 3), 0.5, ChamCongScreenType::vang,
            "01/05/2024 - 03/05/2024", "1.5 ngày" },
        { QDate(2024, 5, 1), QDate(2024, 5, 1), std::nullopt, ChamCongScreenType::nghi,
            "01/05/2024 - 01/05/2024", "1.0 ngày" },
        { QDate(2024, 5, 1), std::nullopt, 1.0, ChamCongScreenType::nghi, "01/05/2024 - N/A",
            "0.0 ngày" },
        { QDate(2024, 5, 1), QDate(2024, 5, 1), 0.25, ChamCongScreenType::vang,
            "01/05/2024 - 01/05/2024", "0.3 ngày" }, // halves away from zero
        { QDate(2024, 5, 1), QDate(2024, 5, 1), std::nullopt, ChamCongScreenType::tangCa,
            "01/05/2024 - 01/05/2024", "0.0 giờ" },
        { QDate(2024, 5, 1), QDate(2024, 5, 1), 7.5, ChamCongScreenType::tangCa,
            "01/05/2024 - 01/05/2024", "7.5 giờ" },
    };
    for (const Case &c : cases) {
        ChamCongVangNghiTcaModel r;
        // A date the case leaves out stays unset in the model, which is how the "N/A" text is
        // reached.
        if (c.from)
            r.ngayBatDau = DateTime::localMidnight(*c.from);
        if (c.to)
            r.ngayKetThuc = DateTime::localMidnight(*c.to);
        r.giaTriNgay = c.value;
        EXPECT_EQ(requestDaysText(r), QString::fromUtf8(c.days));
        EXPECT_EQ(requestTotalText(r, c.type), QString::fromUtf8(c.total)) << c.days;
    }
    // A request without a status gets a text of its own, different from the "Chưa xem" of a new
    // request.
    EXPECT_EQ(requestStatusText(QString()), "Chưa xác định");
    EXPECT_EQ(dayValueLabel(0.5), "1/2 ngày");
    EXPECT_EQ(dayValueLabel(0.0), "0 ngày");
    // Half a day and zero have their own labels; 0.75 shows that another value is labelled as a
    // full day and not printed as a number.
    EXPECT_EQ(dayValueLabel(0.75), "1 ngày");
    EXPECT_EQ(hoursText(8.0), "8.0");
    EXPECT_EQ(hoursText(7.5), "7.5");
    // Missing hours read as 1.0 here, while the card total of an overtime request without a value
    // reads 0.0. The two defaults differ, so one function cannot stand in for the other.
    EXPECT_EQ(hoursText(std::nullopt), "1.0");
}

TEST_F(RequestsTest, TheListsOfAScreen)
{
    QList<ChamCongVangNghiTcaModel> rows;
    rows << requestOf("1", "nv.an", "duyet.rd") << requestOf("2", "nv.binh", "nv.an")
         << requestOf("3", "nv.an", "nv.an") << requestOf("4", "", "nv.an");
    // Rows 5, 6 and 7 each differ from the defaults in one field: another kind, a start in April,
    // and no start date.
    rows << requestOf("5", "nv.cuong", "nv.an");
    rows.last().phanLoai = QStringLiteral("Vắng");
    rows << requestOf("6", "nv.an", "nv.an");
    rows.last().ngayBatDau = DateTime::localMidnight(QDate(2024, 4, 30));
    rows << requestOf("7", "nv.an", "nv.an");
    rows.last().ngayBatDau.reset();

    const auto uids = [](const QList<ChamCongVangNghiTcaModel> &list) {
        QStringList out;
        for (const auto &r : list)
            out << r.uid.value_or(QString());
        return out;
    };
    // Row 3 has the user as both requester and approver and so appears in both lists. Row 4 has an
    // empty requester: it still waits for approval, but adds no name to the users. "nv.cuong" is
    // among the users although row 5 is of another kind, so the names are not narrowed by the
    // kind.
    RequestLists all
        = splitRequests(rows, "Nghỉ", "nv.an", QStringLiteral("2024-05"), std::nullopt);
    EXPECT_EQ(uids(all.mine), QStringList({ "1", "3" }));
    EXPECT_EQ(uids(all.toApprove), QStringList({ "2", "3", "4" }));
    EXPECT_EQ(all.users, QStringList({ "nv.an", "nv.binh", "nv.cuong" }));

    // Choosing another user empties the user's own list too, because the choice applies to both
    // lists.
    RequestLists other = splitRequests(
        rows, "Nghỉ", "nv.an", QStringLiteral("2024-05"), QStringLiteral("nv.binh"));
    EXPECT_TRUE(other.mine.isEmpty());
    EXPECT_EQ(uids(other.toApprove), QStringList({ "2" }));

    // Without a month, row 6 from April and row 7 without a start date come back. With a month
    // chosen, a row without a start date cannot match it.
    RequestLists anyMonth = splitRequests(rows, "Nghỉ", "nv.an", std::nullopt, std::nullopt);
    EXPECT_EQ(uids(anyMonth.mine), QStringList({ "1", "3", "6", "7" }));
}

TEST_F(RequestsTest, TheBackendWriteAndWhatItSends)
{
    // The replies cover a success other than 200, a server error and a plain success, so the
    // result is seen to follow the status.
    backend.on("POST", "/chamconglsphep", Reply::json(R"({"ok":true})", 201));
    backend.on("PUT", "/chamconglsphep/.*", Reply::json("{}", 500));
    backend.on("DELETE", "/chamconglsphep/.*", Reply::json("{}"));

    const ChamCongVangNghiTcaModel r
        = newRequest(ChamCongScreenType::nghi, "nv.an", "duyet.rd", QDate(2024, 5, 2),
            QDate(2024, 5, 3), "Nghỉ phép", "Về quê", QDateTime(QDate(2024, 5, 1), QTime(9, 0)));
    // The method is given in lower case and must still go out as "POST".
    EXPECT_TRUE(run(syncWithServer(vx::RunningWrite(), "post", r.toMap().toJson())));
    const auto edit = editColumns(QDate(2024, 5, 6), QDate(2024, 5, 6), "Nghỉ bù", "", 1.0);
    // The identifier holds a space and a slash. It has to be escaped as one path segment,
    // "17%2014%2F5", or the slash would split it into two. The result is false because of the 500.
    EXPECT_FALSE(
        run(syncWithServer(vx::RunningWrite(), "PUT", edit.toJson(), QStringLiteral("17 14/5"))));
    EXPECT_TRUE(
        run(syncWithServer(vx::RunningWrite(), "DELETE", std::nullopt, QStringLiteral("1714"))));
    // An unsupported method and a delete with an empty identifier fail before anything is sent;
    // the count of three requests below proves it.
    EXPECT_FALSE(
        run(syncWithServer(vx::RunningWrite(), "PATCH", std::nullopt, QStringLiteral("1714"))));
    EXPECT_FALSE(run(syncWithServer(vx::RunningWrite(), "DELETE", std::nullopt, QString())));

    const QList<RecordedRequest> sent = backend.requestsTo("/chamconglsphep.*");
    ASSERT_EQ(sent.size(), 3);
    EXPECT_EQ(sent[0].requestLine, "POST /chamconglsphep HTTP/1.1");
    EXPECT_EQ(sent[0].header("Content-Type"), "application/json");
    // The write carries no Authorization header, unlike the download further down.
    EXPECT_FALSE(sent[0].hasHeader("Authorization"));
    // The body is compared byte for byte, so key order and number form count: the UID is text in
    // the model but goes out as a bare number, and the day value keeps its ".0".
    EXPECT_EQ(sent[0].body,
        QByteArray(R"({"UID":")" + QByteArray::number(r.uid->toLongLong())
            + R"(","NguoiDung":"nv.an","PhanLoai":"Nghỉ","NgayBatDau":"2024-05-02T00:00:00.000",)"
              R"("NgayKetThuc":"2024-05-03T00:00:00.000","GhiChu":"Về quê","TruongHop":"Nghỉ phép",)"
              R"("NguoiDuyet":"duyet.rd","TrangThai":"Chưa xem","GiaTriNgay":1.0})"));
    EXPECT_EQ(sent[1].requestLine, "PUT /chamconglsphep/17%2014%2F5 HTTP/1.1");
    EXPECT_EQ(sent[1].body,
        R"({"NgayBatDau":"2024-05-06T00:00:00.000","NgayKetThuc":"2024-05-06T00:00:00.000",)"
        R"("TruongHop":"Nghỉ bù","GhiChu":"","GiaTriNgay":1.0})");
    EXPECT_EQ(sent[2].requestLine, "DELETE /chamconglsphep/1714 HTTP/1.1");
    EXPECT_TRUE(sent[2].body.isEmpty());
    EXPECT_FALSE(sent[2].hasHeader("Content-Type"));

    // A connection that fails is reported as false, just like a refusal, and no exception reaches
    // the caller.
    useRequestSettings(QStringLiteral("http://127.0.0.1:9"));
    EXPECT_FALSE(run(syncWithServer(vx::RunningWrite(), "POST", r.toMap().toJson())));
}

TEST_F(RequestsTest, TheRoleOfAScreenWithoutOne)
{
    // The reply is trimmed but keeps its case; determineApprover does the upper-casing itself.
    backend.on("GET", "/myrole/nv.an", Reply::text(" vx-ks \n"));
    backend.on("GET", "/myrole/nv.binh", Reply::text("", 404));
    EXPECT_EQ(run(fetchRequestRole("nv.an")), "vx-ks");
    EXPECT_EQ(run(fetchRequestRole("nv.binh")), "VX-RD");
    // The same user now gets the default role, so the "vx-ks" read before is not remembered when
    // the backend is out of reach.
    useRequestSettings(QStringLiteral("http://127.0.0.1:9"));
    EXPECT_EQ(run(fetchRequestRole("nv.an")), "VX-RD");
}

TEST_F(RequestsTest, TheDownloadReplacesOwnAndBroughtRowsOnly)
{
    // Local: two own rows (one without UID), another requester's row the
    // reply brings again, and an unrelated row.
    run(db().insertChamCongVangNghiTca(requestOf("a1", "nv.an", "duyet.rd")));
    // An empty UID and a missing one are different values, so the field is reset after the helper
    // has filled it.
    ChamCongVangNghiTcaModel noUid = requestOf("", "nv.an", "duyet.rd");
    noUid.uid.reset();
    run(db().insertChamCongVangNghiTca(noUid));
    run(db().insertChamCongVangNghiTca(requestOf("b1", "nv.binh", "nv.an")));
    run(db().insertChamCongVangNghiTca(requestOf("c1", "nv.cuong", "duyet.ks")));

    // The handler reads this variable at the time of the request, so setting it later changes the
    // status without registering a new reply.
    int answer = 200;
    backend.on("GET", "/chamconglsphep/nv.an", [&](const RecordedRequest &) {
        return Reply::json(R"([
          {"UID":"a2","NguoiDung":"nv.an","PhanLoai":"Vắng","NgayBatDau":"2024-05-02T00:00:00.000",
           "NguoiDuyet":"duyet.rd","TrangThai":"Chưa xem","GiaTriNgay":0.5},
          {"UID":"b1","NguoiDung":"nv.binh","PhanLoai":"Nghỉ","NguoiDuyet":"nv.an","TrangThai":"Đồng ý"},
          {"UID":"bad","NgayBatDau":"not a date"},
          7
        ])",
            answer);
    });
    run(downloadRequests("nv.an"));
    // The second run must leave the same rows as the first: "a2" and "b1" are already stored by
    // then and may not be doubled.
    run(downloadRequests("nv.an"));
    const QList<QVariantMap> rows = requestRows();
    QStringList got;
    for (const QVariantMap &r : rows)
        got << r.value("UID").toString() + "/" + r.value("TrangThai").toString();
    // "a1" is gone because the reply no longer holds it, "b1" has its new status, and "c1" was not
    // in the reply and stays. The own row without a UID survives as well. The unreadable entries
    // are skipped without losing the good ones.
    EXPECT_EQ(got, QStringList({ "/Chưa xem", "a2/Chưa xem", "b1/Đồng ý", "c1/Chưa xem" }));
    ASSERT_EQ(backend.requestsTo("/chamconglsphep/nv.an").size(), 2);
    EXPECT_TRUE(backend.requestsTo("/chamconglsphep/nv.an")[0].hasHeader("Authorization"));

    // A refused download, or one that is no list, changes nothing.
    answer = 500;
    run(downloadRequests("nv.an"));
    EXPECT_EQ(requestRows(), rows);
    backend.on("GET", "/chamconglsphep/nv.an", Reply::json(R"({"error":"x"})"));
    run(downloadRequests("nv.an"));
    EXPECT_EQ(requestRows(), rows);
    // Nor does a list of which nothing reads.
    backend.on("GET", "/chamconglsphep/nv.an",
        Reply::json(R"([7, "x", {"UID":"bad","NgayBatDau":"not a date"}])"));
    // Here the reply is a list, but no entry can be read. It must not be taken for an empty list,
    // which would delete the user's rows, as the next step shows.
    run(downloadRequests("nv.an"));
    EXPECT_EQ(requestRows(), rows);

    // An empty list removes the user's own rows only.
    backend.on("GET", "/chamconglsphep/nv.an", Reply::json("[]"));
    run(downloadRequests("nv.an"));
    got.clear();
    for (const QVariantMap &r : requestRows())
        got << r.value("UID").toString();
    EXPECT_EQ(got, QStringList({ "", "b1", "c1" }));
}
