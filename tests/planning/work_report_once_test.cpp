#include <QPlainTextEdit>
#include <gtest/gtest.h>

#include "planning/work_report_support.h"
#include "projects/planning/work_report_dialog.h"
#include "support/raw_http_server.h"

using namespace vx::test;
using vx::planning::WorkReportDialog;

namespace {

class WorkReportOnceTest : public WorkReportTest { };

} // namespace

// The backend stored the report and the connection dropped before its
// answer: the report went out once, and the user is told to look before
// sending it again.
TEST_F(WorkReportOnceTest, ALostAnswerSendsTheReportOnceAndSaysItMayHaveArrived)
{
    seedProjects({ "P1" });
    prefs().setStringList("userList", { "a", "b", "c" });
    open("VX-DV");
    screen->selectProject("P1");
    screen->selectTopic("Kiểm tra dự án");
    RawHttpServer raw;
    raw.script({ RawHttpServer::Answer::closeAfter(),
        { 200, R"({"UID":"u","NguoiDung":"abc","Nhom":"Báo cáo"})" } });
    useSettings(QJsonObject {
        { "backend_url", raw.baseUrl() }, { "client_signing_key", "khoa_thu_nghiem" } });
    WorkReportDialog *dialog = screen->_showReportDialog();
    QCoreApplication::processEvents();
    dialog->box(0)->setPlainText("Sảnh bẩn");
    EXPECT_FALSE(await(dialog->_submitReport()));
    EXPECT_EQ(raw.seen().size(), 1);
    EXPECT_EQ(raw.seen().first().requestLine, "POST /baocaocongviec HTTP/1.1");
    EXPECT_EQ(nav->lastSnackBarText(),
        "Error submitting report: Máy chủ đã đóng kết nối (mã 2). Yêu cầu có thể đã đến máy chủ; "
        "hãy kiểm tra trước khi gửi lại.");
    EXPECT_FALSE(dialog->reportStored());
    EXPECT_EQ(dialog->box(0)->toPlainText(), "Sảnh bẩn");
}
