/*
 * Builds a fixed set of 24 machine-care reports as JSON rows, dated within the last three weeks.
 * The varying fields come from the row number through remainders, so repeated calls give the same
 * rows except for what follows the clock. A small helper turns a day offset into a local date, and
 * the caller passes in the host that the photo links should point to.
 */
#include <cstdio>
#include <ctime>
#include <string>

#include "machine_reports.h"
#include "hotel_demand.h"

namespace demo {

namespace {

std::string machineReportDay(int back)
{
    std::time_t at = std::time(nullptr) - std::time_t(back) * 86400;
    std::tm local {};
    localtime_r(&at, &local);
    // The date takes 10 characters and a terminator, so 16 bytes hold it.
    char text[16];
    std::strftime(text, sizeof text, "%Y-%m-%d", &local);
    return text;
}

} // namespace

nlohmann::ordered_json machineReports(const std::string &host)
{
    using nlohmann::ordered_json;
    static const char *projects[]
        = { "Tòa nhà Sông Hồng", "Khách sạn Hoa Sen", "Kho A", "Trường Ánh Dương" };
    static const char *positions[] = { "Sảnh chính", "Tầng hầm", "Kho máy", "Sân trường" };
    static const char *requests[] = { "Máy chà sàn kêu to, cần bảo dưỡng",
        "Máy hút bụi yếu, kiểm tra túi lọc", "Máy phun rửa áp lực rò nước ở khớp nối",
        "Máy cắt cỏ khó nổ máy buổi sáng", "Kiểm tra định kỳ máy móc đạt" };
    static const char *solutions[]
        = { "Đã thay chổi chà và tra dầu", "Đã thay túi lọc mới", "Đã thay gioăng khớp nối" };
    const std::string check = "\u2714\uFE0F";
    ordered_json out = ordered_json::array();
    for (int n = 1; n <= 24; ++n) {
        // Offsets run from 0 to 20 and jump about: n = 1 gives 5, n = 5 gives 4, and n = 21 alone
        // gives 0, today.
        const int back = (n * 5) % 21;
        const int kind = n % 4; // 0: done, 1: warning, 2: not done, 3: done
        ordered_json r;
        r["UID"] = "MM" + std::to_string(n);
        r["NguoiDung"] = "giamsat" + std::to_string(1 + n % 3);
        r["TaskID"] = "MM" + std::to_string(10 + n % 6);
        r["KetQua"] = kind == 1 ? "⚠️" : kind == 2 ? "❌" : check;
        r["Ngay"] = machineReportDay(back);
        // Today's reports lie before now.
        r["Gio"] = demo::demand::pastHourMinute(back, 7 + n % 9, (n * 13) % 60);
        // For issues n % 4 is 1 or 2, so the text is the vacuum or the pressure-washer request;
        // done rows take the last entry.
        r["ChiTiet"] = kind == 0 || kind == 3 ? requests[4] : requests[n % 4];
        r["ChiTiet2"] = "";
        // The same remainder picks the project below, so a position stays with its project.
        r["ViTri"] = positions[n % 4];
        // Every sixth report has no department.
        r["BoPhan"] = n % 6 == 0 ? ordered_json(nullptr) : ordered_json(projects[n % 4]);
        r["PhanLoai"] = "Máy móc";
        r["HinhAnh"] = kind == 1 || kind == 2
            ? ordered_json("http://" + host + "/demo/photos/" + std::to_string(n % 6) + ".bmp")
            : ordered_json("");
        // Half of the issues solved, some open ones with a blank solution.
        const bool solved = (kind == 1 || kind == 2) && n % 3 == 0;
        r["GiaiPhap"] = solved ? ordered_json(solutions[n % 3])
            : n % 5 == 0       ? ordered_json("  ")
                               : ordered_json(nullptr);
        out.push_back(r);
    }
    return out;
}

} // namespace demo
