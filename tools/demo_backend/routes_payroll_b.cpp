// The payroll rows download: the rows the demo received, in the table's own
// column names, and a few rows of last month so a fresh demo has some.
#include <chrono>
#include <ctime>
#include <nlohmann/json.hpp>
#include <string>

#include "demo.h"
#include "demo_people.h"
#include "payroll_store.h"

namespace {

using payroll_b_json = nlohmann::ordered_json;

// The upload names of the period columns and the table's.
payroll_b_json payrollBTableRow(const payroll_b_json &uploaded)
{
    // Only these six names change; any other key passes through as it is.
    static const std::pair<const char *, const char *> renamed[] = {
        { "1va2_Tuan", "Tuan_1va2" },
        { "1va2_Phep", "Phep_1va2" },
        { "1va2_HT", "HT_1va2" },
        { "3va4_Tuan", "Tuan_3va4" },
        { "3va4_Phep", "Phep_3va4" },
        { "3va4_HT", "HT_3va4" },
    };
    payroll_b_json row = payroll_b_json::object();
    for (const auto &[key, value] : uploaded.items()) {
        std::string name = key;
        // "1va2_Tuan" becomes "Tuan_1va2", while "UID" matches no pair and keeps its name.
        for (const auto &[from, to] : renamed)
            if (key == from)
                name = to;
        row[name] = value;
    }
    return row;
}

// The first day of last month, "yyyy-MM-01".
std::string payrollBLastMonth()
{
    const std::time_t t = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm local {};
    localtime_r(&t, &local);
    int year = local.tm_year + 1900;
    // tm_mon counts from 0, so this month's index is last month's usual number: in March it is 2,
    // giving "-02-01".
    int month = local.tm_mon; // last month, 1-based
    // In January the index is 0, so the result is December of the year before: January 2025 gives
    // "2024-12-01".
    if (month == 0) {
        month = 12;
        --year;
    }
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d-01", year, month);
    return text;
}

// Builds three rows for each demo site from the first three people there; at() throws if a site
// has fewer. The rows are made anew for each download, but their UIDs depend only on the month and
// the person's code, so an uploaded change finds its row again as long as the month is the same.
payroll_b_json payrollBLastMonthRows()
{
    const std::string giaiDoan = payrollBLastMonth();
    // The first eight characters are the year and month with the dash, as in "2024-05-"; day 28
    // exists in every month.
    const std::string changed = giaiDoan.substr(0, 8) + "28T17:30:00.000";
    payroll_b_json rows = payroll_b_json::array();
    for (const std::string &site : demo::siteNames())
        for (int i = 0; i < 3; ++i) {
            const std::string code = demo::peopleAt(site).at(size_t(i)).code;
            // The three people get 12.0, 12.5 and 13.0, so with the fixed 11.0 below their
            // Tong_Cong is 23.0, 23.5 and 24.0.
            const double tuan12 = 12.0 + i * 0.5;
            const double tuan34 = 11.0;
            rows.push_back(payroll_b_json {
                { "UID", "demo-luong-" + giaiDoan.substr(0, 7) + "-" + code },
                { "NgayCapNhat", changed },
                { "GiaiDoan", giaiDoan },
                { "MaNV", code },
                { "BoPhan", site },
                { "MaBP", site },
                { "PhanLoaiDacBiet", i == 0 ? "A" : "" },
                { "GhiChu", "" },
                { "CongChuanToiDa", 26 },
                { "XepLoaiTuDong", nullptr },
                { "Tuan_1va2", tuan12 },
                { "Phep_1va2", 1.0 },
                { "HT_1va2", 0.0 },
                { "Tuan_3va4", tuan34 },
                { "Phep_3va4", 0.0 },
                { "HT_3va4", 0.0 },
                { "Tong_Cong", tuan12 + tuan34 },
                { "Tong_Phep", 1.0 },
                { "Tong_Le", 0.0 },
                { "Tong_NgoaiGio", 4.0 },
                { "Tong_HV", 0.0 },
                { "Tong_Dem", 0.0 },
                { "Tong_CD", 0.0 },
                { "Tong_HT", 0.0 },
                { "TongLuong", 0 },
                { "UngLan1", 1500000 },
                { "UngLan2", 1600000 },
                { "ThanhToan3", 0 },
                { "TruyLinh", i == 1 ? 200000 : 0 },
                { "TruyThu", 0 },
                { "Khac", 0 },
                { "MucLuongThang", 0 },
                { "MucLuongNgoaiGio", 0 },
                { "MucLuongNgoaiGio2", 0 },
            });
        }
    return rows;
}

} // namespace

static demo::Routes payrollDownloadRoutes(
    "payroll-download", [](httplib::Server &server, demo::Context &context) {
        server.Get("/chamcongcnthangfull",
            [&context](const httplib::Request &req, httplib::Response &res) {
                if (!demo::signedByClient(context, req)) {
                    res.status = 401;
                    return;
                }
                payroll_b_json rows = payrollBLastMonthRows();
                // Uploaded rows with one of these UIDs take their place.
                payroll_b_json received = demo::receivedPayrollRows();
                // Holds the demo rows nobody uploaded first, then the uploaded ones. A replaced
                // row thus moves to the second part and does not keep its old place.
                payroll_b_json out = payroll_b_json::array();
                for (const auto &row : rows) {
                    bool replaced = false;
                    // value() with a default gives an empty string for a missing UID, where a
                    // plain look-up on a const object would not be allowed.
                    for (const auto &r : received)
                        if (r.value("UID", std::string()) == row["UID"].get<std::string>())
                            replaced = true;
                    if (!replaced)
                        out.push_back(row);
                }
                for (const auto &r : received) {
                    // Renamed before the overlay, so that the uploaded period columns land on the
                    // demo row's columns of the same name and do not appear beside them.
                    payroll_b_json table = payrollBTableRow(r);
                    // An allowance upload of a demo row: lay it over the demo row.
                    for (const auto &row : rows)
                        if (row["UID"] == table["UID"] && !table.contains("Tong_Cong")) {
                            // Starts from a copy of the demo row, and the uploaded values win: an
                            // upload with only UngLan1 at 2000000 replaces the 1500000 there,
                            // while Tong_Cong and the rest stay.
                            payroll_b_json merged = row;
                            for (const auto &[k, v] : table.items())
                                merged[k] = v;
                            // The result now has Tong_Cong, so no later demo row can be laid under
                            // it.
                            table = merged;
                        }
                    out.push_back(table);
                }
                res.status = 200;
                res.set_content(out.dump(), "application/json");
            });
    });
