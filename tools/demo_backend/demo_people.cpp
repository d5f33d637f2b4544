// The demo's workers and their profiles, shared by every route file.
#include "demo_people.h"

#include <ctime>

namespace demo {
namespace {

using json = nlohmann::ordered_json;

// Builds a fixed list of workers from a table of sites and a table of names, and answers queries
// on it by account, project or code. The list is made on the first call to people() and then
// shared, and profiles() derives its JSON rows from the same list, so codes and names agree
// between them. Values that vary per worker are computed from the worker's position in the list,
// which makes them the same on every run. The date helpers at the end read the local clock
// instead, so their results move with the day.
std::string twoDigits(int n)
{
    return (n < 10 ? "0" : "") + std::to_string(n);
}

std::string isoDate(int year, int month, int day)
{
    return std::to_string(year) + "-" + twoDigits(month) + "-" + twoDigits(day) + "T00:00:00.000";
}

std::tm localToday()
{
    const std::time_t now = std::time(nullptr);
    std::tm t {};
    localtime_r(&now, &t);
    return t;
}

// owner is the account whose lists show the site's workers, and workers is how many people()
// creates for it. positions must not be empty, because people() takes a remainder by its size.
struct Site {
    const char *name, *code, *owner;
    std::vector<const char *> positions;
    int workers;
};

// The supervisor's two sites and the manager's five projects.
const std::vector<Site> &demoSites()
{
    static const std::vector<Site> list = {
        { "Tòa nhà VX Tower", "VXT", "giamsat1", { "Sảnh chính", "Nhà vệ sinh tầng 1" }, 8 },
        { "Bệnh viện Đa khoa An Bình", "BVAB", "giamsat1",
            { "Hành lang khoa Nội", "Phòng chờ tầng 2" }, 8 },
        { "Tòa nhà Sông Hồng", "SH01", "quanly2", { "Sảnh chính", "Tầng 5", "Thang máy" }, 3 },
        { "Khách sạn Hoa Sen", "HS02", "quanly2", { "Buồng phòng", "Nhà hàng" }, 3 },
        { "Kho A", "KA03", "quanly2", { "Kho lạnh", "Bãi xe" }, 3 },
        { "Trường Ánh Dương", "AD04", "quanly2", { "Khu lớp học", "Sân trường" }, 3 },
        { "Văn phòng VX", "VP05", "quanly2", { "Lễ tân" }, 3 },
    };
    return list;
}

// There are 31 names for 8 + 8 + 5 x 3 = 31 workers, so each is used once. With more workers the
// index in people() wraps and names repeat.
const char *const Names[] = {
    "Phạm Thị Hoa", "Trần Văn Bình", "Lê Thị Mai", "Nguyễn Văn Tâm", "Đỗ Thị Lan",
    "Hoàng Văn Đức", "Vũ Thị Thu", "Bùi Văn Hùng", "Ngô Thị Hạnh", "Đặng Văn Phúc",
    "Phan Thị Ngọc", "Trịnh Văn Lộc", "Lý Thị Kim", "Mai Văn Sơn", "Cao Thị Yến",
    "Tạ Văn Quang", "Phạm Thị Lan", "Nguyễn Văn Hùng", "Đỗ Thị Mai", "Trần Quốc Bảo",
    "Lê Thị Hồng", "Vũ Minh Tâm", "Hồ Thị Thảo", "Dương Văn Khoa", "Kiều Thị Vân",
    "Lương Văn Thành", "Châu Thị Diễm", "Tô Văn Nam", "Âu Thị Loan", "La Văn Trung",
    "Quách Thị Nhung",
};

} // namespace

// The list is filled once, in site order, and stays constant, so references and pointers into it
// remain valid while the program runs.
const std::vector<Person> &people()
{
    static const std::vector<Person> list = [] {
        std::vector<Person> out;
        // n counts across all sites while i restarts at each one. Worker n = 3 gets 6 + 3 % 5 = 9
        // months, and n = 4 gets 14 + 8 = 22.
        int n = 0;
        int supervised = 100, managed = 200;
        for (const Site &site : demoSites())
            for (int i = 0; i < site.workers; ++i, ++n) {
                Person p;
                const bool manager = std::string(site.owner) == "quanly2";
                // Each range is raised before use, so the codes run from VX101 to VX116 for one
                // account and from VX201 to VX215 for quanly2. Inserting a site earlier in the
                // table shifts the codes after it.
                p.code = "VX" + std::to_string(manager ? ++managed : ++supervised);
                p.name = Names[size_t(n) % (sizeof Names / sizeof *Names)];
                // Read from the middle name; the spaces on both sides keep it from matching inside
                // a longer word.
                p.woman = p.name.find(" Thị ") != std::string::npos;
                p.project = site.name;
                p.projectCode = site.code;
                // Workers take the positions in turn, so eight workers over two positions make
                // four at each.
                p.position = site.positions[size_t(i) % site.positions.size()];
                p.owner = site.owner;
                // Every fourth worker is still in the first year: the automatic
                // leave passes them over.
                p.months = n % 4 == 3 ? 6 + n % 5 : 14 + n * 2;
                out.push_back(std::move(p));
            }
        return out;
    }();
    return list;
}

// Returns copies in list order, and an empty vector for an unknown account.
std::vector<Person> peopleOf(const std::string &owner)
{
    std::vector<Person> out;
    for (const Person &p : people())
        if (p.owner == owner)
            out.push_back(p);
    return out;
}

std::vector<Person> peopleAt(const std::string &project)
{
    std::vector<Person> out;
    for (const Person &p : people())
        if (p.project == project)
            out.push_back(p);
    return out;
}

// The match is exact. The pointer leads into the shared list, so the caller must not delete it.
const Person *person(const std::string &code)
{
    for (const Person &p : people())
        if (p.code == code)
            return &p;
    return nullptr;
}

json profiles()
{
    json out = json::array();
    int n = 0;
    for (const Person &p : people()) {
        const std::string street = "Số " + std::to_string(10 + n) + " đường Số 7, phường An Lạc";
        // The remainders keep days within 1 to 27 and months within 1 to 12, so each date exists
        // even in February. Birth year and age move in opposite directions: n = 10 gives 1980 and
        // 44. Height and weight are null for every fourth worker, starting with the first, so
        // readers must accept null.
        out.push_back(json {
            { "UID", "HS-" + p.code },
            { "MaNV", p.code },
            { "Ho_ten", p.name },
            { "VungMien", p.owner == "giamsat1" ? "Miền Nam" : "Miền Bắc" },
            { "LoaiNV", "Chính thức" },
            { "Chuc_vu", "Công nhân vệ sinh" },
            { "Ngay_vao", isoDate(2021 + n % 3, 1 + n % 12, 1 + n % 27) },
            { "So_thang", p.months },
            { "Loai_hinh_lao_dong", "Toàn thời gian" },
            { "Gioi_tinh", p.woman ? "Nữ" : "Nam" },
            { "Ngay_sinh", isoDate(1970 + n, 1 + (n * 5) % 12, 1 + (n * 7) % 27) },
            { "Tuoi", 54 - n },
            { "Can_cuoc_cong_dan", "0791" + std::to_string(10000000 + n + 1).substr(0, 8) },
            { "Ngay_cap", isoDate(2021, 6, 1 + n % 27) },
            { "Noi_cap", "Cục Cảnh sát QLHC về TTXH" },
            { "ngay_cap_cu", n % 3 == 0 ? "12/03/2010" : "" },
            { "Thuong_tru", street },
            { "Dia_chi_lien_lac", street },
            { "Dan_toc", "Kinh" },
            { "SDT", "0909" + std::to_string(100000 + n * 137) },
            { "Don_vi", p.projectCode },
            { "Giam_sat", p.owner },
            { "Tinh_trang", "Đang làm" },
            { "Trinh_do", "12/12" },
            { "ChieuCao", n % 4 == 0 ? json(nullptr) : json(150.0 + n * 1.5) },
            { "CanNang", n % 4 == 0 ? json(nullptr) : json(45.0 + n) },
            { "NgayCapDP", n % 3 == 0 ? json(isoDate(2024, 3, 15)) : json(nullptr) },
        });
        ++n;
    }
    return out;
}

std::string monthStart(int back)
{
    const std::tm t = localToday();
    int month = t.tm_mon - back; // 0-based
    int year = t.tm_year + 1900;
    // Borrows a year until the month is in range. In February (1) with back 3, -2 becomes 10 in
    // the year before, giving November. Only the lower end wraps, so back must not be negative.
    while (month < 0) {
        month += 12;
        --year;
    }
    return std::to_string(year) + "-" + twoDigits(month + 1) + "-01";
}

int daysInMonth(int back)
{
    // Takes year and month from the text of monthStart, so the year borrowing is done in one
    // place; the offsets rely on its "yyyy-MM-dd" layout.
    const std::string start = monthStart(back);
    const int year = std::stoi(start.substr(0, 4));
    const int month = std::stoi(start.substr(5, 2));
    static const int days[] = { 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31 };
    // Century years are leap only when divisible by 400: 2000 has 29 days in February, 2100 has
    // 28.
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : days[month - 1];
}

int dayOfMonth()
{
    return localToday().tm_mday;
}

} // namespace demo
