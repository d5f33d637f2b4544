// One half sent to the fake backend: the reads it makes, the body's key
// order for a new and for a completing record, the multipart form, the
// encoded paths and the 24G look-up of yesterday.
#include <gtest/gtest.h>

#include "attendance/chamcong_backend.h"
#include "attendance_fixture.h"
#include "support/raw_http_server.h"

using namespace vx::attendance;
using namespace vx::test;

namespace {

class SubmissionTest : public AttendanceTest {
protected:
    // Builds a submission for a user at 0,0 and a point 0.004 degrees away, which is the 445.28 m
    // given as distance. The range flag is passed in separately, so a test can set it without
    // moving the point.
    SubmitRequest request(QString half, bool inRange = true)
    {
        SubmitRequest r;
        r.half = std::move(half);
        r.username = AttendanceUser;
        r.approver = QStringLiteral("duyet.ks");
        r.point.nguoiDung = AttendanceUser;
        r.point.phanLoai = QStringLiteral("Công thường");
        r.point.tenGoi = QStringLiteral("Văn phòng");
        r.point.dinhVi = QStringLiteral("0,0.004");
        r.distance = 445.28;
        r.inRange = inRange;
        r.latitude = 0.0;
        r.longitude = 0.0;
        return r;
    }
};

// The field names in the order they stand in a raw body.
QStringList submissionFieldOrder(const QByteArray &body)
{
    QStringList out;
    // The capture ends at the next quotation mark, so the photo's header, which goes on with a
    // file name, yields its field name like the others.
    const QRegularExpression name(QStringLiteral("Content-Disposition: form-data; name=\"([^\"]+)\""));
    auto it = name.globalMatch(QString::fromUtf8(body));
    while (it.hasNext())
        out << it.next().captured(1);
    return out;
}

// The server hands the parts over by name, not in their order.
QStringList submissionPartNames(const RecordedRequest &r)
{
    QStringList out;
    for (const auto &p : r.parts)
        out << p.name;
    // Sorting gives both sides of a comparison the same order and leaves the order on the wire to
    // the function above.
    out.sort();
    return out;
}

QString submissionPart(const RecordedRequest &r, const QString &name)
{
    for (const auto &p : r.parts)
        if (p.name == name)
            return QString::fromUtf8(p.content);
    // A marker text keeps an absent part apart from one that is present but empty, which some
    // fields are expected to be.
    return QStringLiteral("<missing>");
}

} // namespace

// Walks one day through both halves. The start finds no record and creates one; the end finds that
// record in the day's list and completes it under the same UID, carrying the start's late minutes
// into the totals.
TEST_F(SubmissionTest, ANewRecordIsCreatedAndTheDayIsCompletedOnItsUid)
{
    serveDay("[]");
    const SubmitOutcome first = await(submitHalf(vx::RunningWrite(), request(StartHalf)));
    EXPECT_TRUE(first.sent);
    EXPECT_EQ(first.status, "Chấm công thành công");

    const auto reads = backend.requestsTo("/chamcong(ls|gio)/.*");
    ASSERT_EQ(reads.size(), 2);
    // The day is read before the schedule, and both reads precede the write.
    EXPECT_EQ(reads[0].requestLine, "GET /chamcongls/nv.an/2024-05-15 HTTP/1.1");
    EXPECT_EQ(reads[1].requestLine, "GET /chamconggio/nv.an/T2T6 HTTP/1.1");
    EXPECT_TRUE(reads[0].header("Authorization").startsWith("Bearer "));

    const auto created = backend.requestsTo("/chamcongmoi");
    ASSERT_EQ(created.size(), 1);
    EXPECT_EQ(created[0].header("Content-Type"), "application/json");
    // The reads carry a bearer token while the write goes without the header.
    EXPECT_FALSE(created[0].hasHeader("Authorization"));
    // The UID is the user name and the clock's milliseconds. The test clock stands still, so the
    // same value can be worked out here.
    const QString uid = QStringLiteral("nv.an_%1").arg(clock->now().toMSecsSinceEpoch());
    // Comparing the full text fixes the key order too. A start at 08:20 against 08:00 is 20
    // minutes late, and 445.28 m is stored as 445.
    EXPECT_EQ(QString::fromUtf8(created[0].body),
        QStringLiteral(R"({"UID":"%1","NguoiDung":"nv.an","Ngay":"2024-05-15","BatDau":"08:20:00",)"
                       R"("PhanLoaiBatDau":"Công thường","DiemChamBatDau":"Văn phòng",)"
                       R"("DinhViBatDau":"0.0,0.0","KhoangCachBatDau":445,"HopLeBatDau":"Hợp lệ",)"
                       R"("TrangThaiBatDau":"OK","NguoiDuyetBatDau":"duyet.ks","GioLamBatDau":"08:00:00",)"
                       R"("DiMuonBatDau":20,"NguoiDuyetKetThuc":"","Ngay2":"2024-05-15",)"
                       R"("HinhAnhBatDau":"","HinhAnhKetThuc":""})")
            .arg(uid));

    // The backend now lists the day; the check-out completes it.
    backend.clearRequests();
    // The listed day has a time attached to its date. The update must send the plain date back,
    // which is checked further down.
    serveDay(QStringLiteral(R"([{"UID":"%1","NguoiDung":"nv.an","Ngay":"2024-05-15T00:00:00.000",)"
                            R"("BatDau":"08:20:00","PhanLoaiBatDau":"Công thường","HopLeBatDau":"Hợp lệ",)"
                            R"("DiMuonBatDau":20,"NguoiDuyetBatDau":"duyet.ks","KetThuc":""}])")
                 .arg(uid)
                 .toUtf8());
    // The odd five seconds test the rounding: from 16:30:05 to 17:00 are 29 minutes and 55
    // seconds, counted as 29. With the 20 minutes of the start the day's total is 49.
    clock->set(QDateTime(AttendanceToday, QTime(16, 30, 5)));
    const SubmitOutcome second = await(submitHalf(vx::RunningWrite(), request(EndHalf)));
    EXPECT_TRUE(second.sent);
    const auto updated = backend.requestsTo("/chamcongupdate/.*");
    ASSERT_EQ(updated.size(), 1);
    EXPECT_EQ(updated[0].target, "/chamcongupdate/" + uid);
    EXPECT_EQ(attendanceKeys(updated[0].body),
        QStringList({ "UID", "NguoiDung", "Ngay", "KetThuc", "PhanLoaiKetThuc", "DiemChamKetThuc",
            "DinhViKetThuc", "KhoangCachKetThuc", "HopLeKetThuc", "TrangThaiKetThuc",
            "NguoiDuyetKetThuc", "GioLamKetThuc", "DiMuonKetThuc", "DiMuonBatDau", "TongDiMuonNgay",
            "TongCongNgay", "NguoiDuyetBatDau", "Ngay2", "HinhAnhBatDau", "HinhAnhKetThuc" }));
    EXPECT_TRUE(updated[0].body.contains(
        R"("DiMuonKetThuc":29,"DiMuonBatDau":20,"TongDiMuonNgay":49,"TongCongNgay":1.0,)"));
    EXPECT_TRUE(updated[0].body.contains(R"("Ngay":"2024-05-15")"));
    // Completing the day must not create a second record beside it.
    EXPECT_TRUE(backend.requestsTo("/chamcongmoi").isEmpty());
}

// The day here has its end first and its start is added afterwards, so the start's keys lead and
// the end's values are carried over. The photo path turns the request from JSON into a form in
// which each value travels as text.
TEST_F(SubmissionTest, WithAPhotoEveryKeyIsATextFieldAndThePhotoFollows)
{
    serveDay(R"([{"UID":"d1","Ngay":"2024-05-15","BatDau":"","KetThuc":"17:00:00",
        "PhanLoaiBatDau":"Công thường","PhanLoaiKetThuc":"Công thường","HopLeKetThuc":"Hợp lệ",
        "DiMuonKetThuc":0}])");
    backend.on("POST", "/chamcongupdate/.*",
        Reply::json(R"({"photoUrl":"https://anh.example.vn/d1.jpg"})"));
    // Ten minutes before the shift begins: being early counts as 0 late minutes and not as a
    // negative number.
    clock->set(QDateTime(AttendanceToday, QTime(7, 50)));
    SubmitRequest r = request(StartHalf);
    r.photoPath = jpeg();
    const SubmitOutcome out = await(submitHalf(vx::RunningWrite(), r));
    EXPECT_TRUE(out.sent);
    EXPECT_EQ(out.photoUrl, "https://anh.example.vn/d1.jpg");

    const auto sent = backend.requestsTo("/chamcongupdate/d1");
    ASSERT_EQ(sent.size(), 1);
    EXPECT_TRUE(sent[0].header("Content-Type").startsWith("multipart/form-data; boundary="));
    QStringList expected({ "UID", "NguoiDung", "Ngay", "BatDau", "PhanLoaiBatDau", "DiemChamBatDau",
            "DinhViBatDau", "KhoangCachBatDau", "HopLeBatDau", "TrangThaiBatDau", "NguoiDuyetBatDau",
            "GioLamBatDau", "DiMuonBatDau", "DiMuonKetThuc", "TongDiMuonNgay", "TongCongNgay",
            "NguoiDuyetKetThuc", "Ngay2", "HinhAnhBatDau", "HinhAnhKetThuc", "photo" });
    QStringList sorted = expected;
    sorted.sort();
    EXPECT_EQ(submissionPartNames(sent[0]), sorted);
    // On the wire the fields keep the record's order, the photo last.
    nlohmann::ordered_json object;
    // The received values are put back into an object in the expected order, without the last
    // entry, the photo. ordered_json keeps the order of insertion, where the plain json type would
    // sort the keys and hide a mistake.
    for (const QString &key : expected.mid(0, expected.size() - 1))
        object[key.toStdString()] = submissionPart(sent[0], key).toStdString();
    // The form is built directly from that object, with a short boundary and a dummy photo,
    // because the raw body still shows the order that the parsed request has lost.
    EXPECT_EQ(submissionFieldOrder(dayRecordForm("b", object, "x", "selfie.jpg")), expected);
    EXPECT_EQ(submissionPart(sent[0], "KhoangCachBatDau"), "445");
    EXPECT_EQ(submissionPart(sent[0], "DiMuonBatDau"), "0");
    EXPECT_EQ(submissionPart(sent[0], "TongDiMuonNgay"), "0");
    // A whole number of days keeps its decimal in the text form, just as in the JSON body.
    EXPECT_EQ(submissionPart(sent[0], "TongCongNgay"), "1.0");
    EXPECT_EQ(submissionPart(sent[0], "NguoiDuyetKetThuc"), "duyet.ks");
    EXPECT_EQ(submissionPart(sent[0], "HinhAnhBatDau"), "");
    const auto photoPart = std::find_if(sent[0].parts.begin(), sent[0].parts.end(),
        [](const RecordedRequest::Part &p) { return p.name == "photo"; });
    // Has to stop the test when the photo is absent, since the iterator is dereferenced next.
    ASSERT_NE(photoPart, sent[0].parts.end());
    const auto &photo = *photoPart;
    EXPECT_EQ(photo.filename, "selfie.jpg");
    EXPECT_EQ(photo.contentType, "image/jpeg");
    QFile file(jpeg());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(photo.content, file.readAll());
}

// A slash inside a UID must become %2F, or it would split the path and address another resource.
// The space becomes %20 in the user name and in the UID alike.
TEST_F(SubmissionTest, NamesInPathsAreEncodedAndAnEmptyOneSendsNothing)
{
    serveDay(R"([{"UID":"d 1/x","Ngay":"2024-05-15","BatDau":"08:00:00","PhanLoaiBatDau":"Công thường"}])");
    SubmitRequest r = request(EndHalf);
    r.username = QStringLiteral("nv an");
    await(submitHalf(vx::RunningWrite(), r));
    const auto all = backend.requests();
    ASSERT_EQ(all.size(), 3);
    EXPECT_EQ(all[0].target, "/chamcongls/nv%20an/2024-05-15");
    EXPECT_EQ(all[1].target, "/chamconggio/nv%20an/T2T6");
    EXPECT_EQ(all[2].target, "/chamcongupdate/d%201%2Fx");

    backend.clearRequests();
    // An empty name would leave a gap in the path. It is rejected before the first read, which is
    // why the request count stays at zero.
    r.username.clear();
    EXPECT_THROW(await(submitHalf(vx::RunningWrite(), r)), vx::Error);
    EXPECT_EQ(backend.count(), 0);
}

// A 24G shift may begin on one day and end on the next, so the check-out looks at today and then
// at yesterday for a shift without an end.
TEST_F(SubmissionTest, A24HourCheckOutWithoutAnOpenShiftSendsNothing)
{
    // Today's shift already has an end and does not count as open.
    backend.on("GET", R"(/chamcongls/nv\.an/2024-05-15)",
        Reply::json(R"([{"UID":"t","PhanLoaiBatDau":"Chấm 24G","KetThuc":"06:00:00"}])"));
    // Yesterday's read fails with a 500. It is treated like a day without an open shift and does
    // not throw.
    backend.on("GET", R"(/chamcongls/nv\.an/2024-05-14)", Reply::json("[]", 500));
    SubmitRequest r = request(EndHalf);
    r.point.phanLoai = QStringLiteral("Chấm 24G");
    const SubmitOutcome out = await(submitHalf(vx::RunningWrite(), r));
    EXPECT_FALSE(out.sent);
    EXPECT_EQ(out.status, "Không tìm thấy ca làm 24G nào để chấm giờ ra");
    // The two day reads and nothing more: without a shift to close, neither the schedule nor a
    // write is requested.
    EXPECT_EQ(backend.count(), 2);

    // Yesterday's open shift is completed on its own day.
    backend.clearRequests();
    backend.on("GET", R"(/chamcongls/nv\.an/2024-05-14)",
        Reply::json(R"([{"UID":"y24","Ngay":"2024-05-14","BatDau":"20:00:00","PhanLoaiBatDau":"Chấm 24G",
            "HopLeBatDau":"Hợp lệ","KetThuc":""}])"));
    // The shift runs over midnight, 20:00 to 08:00, which makes 720 minutes.
    backend.on("GET", "/chamconggio/.*",
        Reply::json(R"([{"GioBatDau":"20:00","GioKetThuc":"08:00","SoPhut":720,"SoCong":1.0,"PhanLoai":"Chấm 24G"}])"));
    backend.on("POST", "/chamcongupdate/.*", Reply::json("{}"));
    const SubmitOutcome done = await(submitHalf(vx::RunningWrite(), r));
    EXPECT_TRUE(done.sent);
    const auto sent = backend.requestsTo("/chamcongupdate/y24");
    ASSERT_EQ(sent.size(), 1);
    // Ngay stays the day on which the shift began, while Ngay2 is the day of the check-out.
    EXPECT_TRUE(sent[0].body.contains(R"("Ngay":"2024-05-14")"));
    EXPECT_TRUE(sent[0].body.contains(R"("Ngay2":"2024-05-15")"));
}

// A refusal with a status is a known outcome, so it is returned with sent set to false. That
// differs from a lost connection, which throws because the outcome is open.
TEST_F(SubmissionTest, ARefusedWriteIsReportedWithItsStatus)
{
    serveDay("[]");
    backend.on("POST", "/chamcongmoi", Reply::text("lỗi", 503));
    const SubmitOutcome out = await(submitHalf(vx::RunningWrite(), request(StartHalf)));
    EXPECT_FALSE(out.sent);
    EXPECT_EQ(out.status, "Lỗi chấm công: 503\n" + NetworkAdvice);
}

// A check-in the backend stored before the connection dropped: it is sent
// once, and the failure says it may have arrived.
TEST_F(SubmissionTest, ACheckInWhoseAnswerIsLostGoesOutOnce)
{
    RawHttpServer raw;
    // The close comes third, after the two reads, and so hits the check-in itself. The spare
    // fourth answer would let a repeated request succeed, which the counts at the end would
    // reveal.
    raw.script({ { 200, "[]" },
        { 200, R"([{"GioBatDau":"08:00","GioKetThuc":"17:00","SoPhut":480,"SoCong":1.0}])" },
        RawHttpServer::Answer::closeAfter(), { 200, R"({"photoUrl":null})" } });
    useSettings(QJsonObject {
        { "backend_url", raw.baseUrl() }, { "client_signing_key", "khoa_thu_nghiem" } });
    const SubmitRequest r = request(StartHalf);
    QString failure;
    try {
        await(submitHalf(vx::RunningWrite(), r));
    } catch (...) {
        // The description is taken inside the handler, because current_exception gives null once
        // the handler has been left.
        failure = vx::describeError(std::current_exception());
    }
    EXPECT_EQ(failure,
        QStringLiteral("Máy chủ đã đóng kết nối (mã 2). Yêu cầu có thể đã đến máy chủ; hãy kiểm "
                       "tra trước khi gửi lại."));
    QList<QByteArray> lines;
    for (const RawHttpServer::Seen &seen : raw.seen())
        lines << seen.requestLine;
    EXPECT_EQ(lines.count("POST /chamcongmoi HTTP/1.1"), 1) << lines.join('\n').toStdString();
    // The total also rules out a repeated read, which the count of the write would miss.
    EXPECT_EQ(lines.size(), 3);
}
