// A check-in the backend stored before the connection dropped: it is sent
// once, and the failure says it may have arrived.
#include <gtest/gtest.h>

#include "attendance/chamcong_backend.h"
#include "attendance_fixture.h"
#include "support/raw_http_server.h"

using namespace vx::attendance;
using namespace vx::test;

namespace {

class SubmissionOnceTest : public AttendanceTest { };

} // namespace

// The raw server can drop the connection after reading a request, so the client cannot know
// whether the check-in was stored. Sending it again could record it twice, so the error has to
// reach the caller.
TEST_F(SubmissionOnceTest, ACheckInWhoseAnswerIsLostGoesOutOnce)
{
    RawHttpServer raw;
    // The answers are used in order: day, schedule, dropped check-in. The fourth is there for a
    // repeat, which would succeed and be seen in the counts.
    raw.script({ { 200, "[]" },
        { 200, R"([{"GioBatDau":"08:00","GioKetThuc":"17:00","SoPhut":480,"SoCong":1.0}])" },
        RawHttpServer::Answer::closeAfter(), { 200, R"({"photoUrl":null})" } });
    useSettings(QJsonObject {
        { "backend_url", raw.baseUrl() }, { "client_signing_key", "khoa_thu_nghiem" } });
    SubmitRequest r;
    r.half = StartHalf;
    r.username = AttendanceUser;
    r.approver = QStringLiteral("duyet.ks");
    r.point.nguoiDung = AttendanceUser;
    r.point.phanLoai = QStringLiteral("Công thường");
    r.point.tenGoi = QStringLiteral("Văn phòng");
    r.point.dinhVi = QStringLiteral("0,0.004");
    r.distance = 445.28;
    r.inRange = true;
    r.latitude = 0.0;
    r.longitude = 0.0;
    // Stays empty if nothing is thrown, and the comparison below then fails.
    QString failure;
    try {
        await(submitHalf(vx::RunningWrite(), r));
    } catch (...) {
        failure = vx::describeError(std::current_exception());
    }
    EXPECT_EQ(failure,
        QStringLiteral("Máy chủ đã đóng kết nối (mã 2). Yêu cầu có thể đã đến máy chủ; hãy kiểm "
                       "tra trước khi gửi lại."));
    QList<QByteArray> lines;
    for (const RawHttpServer::Seen &seen : raw.seen())
        lines << seen.requestLine;
    EXPECT_EQ(lines.count("POST /chamcongmoi HTTP/1.1"), 1) << lines.join('\n').toStdString();
    // Two reads and one write; a fourth line would be a repeat of any of them.
    EXPECT_EQ(lines.size(), 3);
}
