// The web host's pages that the program shows in its web views: the Guide
// tab's introduction and the launcher's web-host items, as small demo pages.
#include <string>

#include "demo.h"

namespace {

// Builds small HTML pages from a table and serves each at its own path. At registration the loop
// at the end wraps every table entry in the common layout, and the handlers then send the finished
// text, so no page is put together during a request. Title and body are inserted unescaped, which
// lets the table hold markup.
std::string page(const std::string &title, const std::string &body)
{
    return "<!DOCTYPE html><html lang=\"vi\"><head><meta charset=\"utf-8\"><title>" + title
        + "</title><style>"
          "body{margin:0;font-family:sans-serif;color:#263238;background:#f5f8fc}"
          "header{background:linear-gradient(135deg,#0d47a1,#1e88e5);color:#fff;padding:32px 40px}"
          "h1{margin:0;font-size:28px}main{padding:24px 40px;line-height:1.6;font-size:16px}"
          "li{margin:6px 0}</style></head><body><header><h1>"
        + title + "</h1></header><main>" + body + "</main></body></html>";
}

// Plain pointers are enough because the entries point to string literals, which live as long as
// the program.
struct Page {
    const char *path, *title, *body;
};

// The registration loop walks this whole table, so a new entry here is all a further page needs.
const Page pages[] = {
    { "/web/demo/groupintro", "VX GROUP",
        "<p>VX Group cung cấp dịch vụ vệ sinh công nghiệp, cung ứng vật tư khách sạn và các "
        "dịch vụ văn phòng cho toà nhà, bệnh viện và sân bay.</p>"
        "<ul><li>Dịch vụ vệ sinh: giám sát dự án, báo cáo hằng ngày, yêu cầu công việc.</li>"
        "<li>Cung ứng khách sạn: danh mục, đơn hàng, giao hàng, kho.</li>"
        "<li>Văn phòng: hợp đồng, chấm công, bảng lương.</li></ul>"
        "<p>Đây là trang giới thiệu của máy chủ thử nghiệm.</p>" },
    { "/web/api/index3.html", "Đào tạo online",
        "<p>Các khoá học nội bộ cho nhân viên mới và giám sát viên (trang thử nghiệm).</p>" },
    { "/web/api/indexsignature.html", "Tạo chữ ký email",
        "<p>Nhập họ tên, chức vụ và số điện thoại để tạo chữ ký email (trang thử nghiệm).</p>" },
    { "/web/drive/dailyreport.html", "Báo cáo hàng ngày",
        "<p>Báo cáo hằng ngày của các dự án (trang thử nghiệm).</p>" },
    { "/web/drive/dailyrobot.html", "Robot tự động",
        "<p>Các tác vụ tự động chạy mỗi ngày (trang thử nghiệm).</p>" },
};

} // namespace

static demo::Routes pageRoutes("pages", [](httplib::Server &server, demo::Context &) {
    for (const Page &p : pages) {
        const std::string html = page(p.title, p.body);
        // The text is captured by value: html ends with each turn of the loop, and a reference to
        // it would dangle by the time a request arrives.
        server.Get(p.path, [html](const httplib::Request &, httplib::Response &res) {
            res.set_content(html, "text/html; charset=utf-8");
        });
    }
});
