// Service contracts: the contract role of the demo manager, two contracts of
// the current month (the first with cost lines of every kind, the second with
// materials only; each cost of a contract is its lines' sum, each contract at
// its own address), and the generic write the cost dialogs post to. The write changes the tables in memory, so the next
// download brings the demo user's own lines back. The administrator of the
// contracts (the services demo user) sees those and four more contracts of
// other creators over the previous, the current and the next month, one of
// them ending within the month; the supervisor has the sales role and no
// contracts. /current-user names the demo manager.
#include <ctime>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>

#include "contracts_store.h"
#include "demo.h"

namespace {

using nlohmann::ordered_json;

// Holds contract tables in memory and serves them by user. One table lists the contracts, the
// other seven hold cost lines that point to a contract through hopDongID. A download copies a
// table under the state's mutex and, for contracts, works out the costs from the lines on that
// copy, while /universal and putContract change the stored tables under the same mutex. The tables
// are built on first use and live until the program ends.
const char *ContractsDemoUser = "quanly2";
const char *ContractsDemoAdmin = "dichvu4";

// The first day of this month (0), the next (1) or the one before (-1), as
// the periods name it.
std::string contractPeriod(int monthsAhead)
{
    std::time_t now = std::time(nullptr);
    std::tm local {};
    localtime_r(&now, &local);
    int month = local.tm_mon + monthsAhead;
    // Division rounds toward zero, so months before January need their own formula to round down.
    // From January, -1 gives month -1 and yearsAhead -1, which ends as December of the year
    // before; from December, +1 gives 12 and ends as January of the next.
    const int yearsAhead = month >= 0 ? month / 12 : -((11 - month) / 12);
    int year = local.tm_year + 1900 + yearsAhead;
    month -= yearsAhead * 12;
    char text[16];
    std::snprintf(text, sizeof text, "%04d-%02d-01", year, month + 1);
    return text;
}

// Each demo contract's site, by its name.
const char *contractAddress(const std::string &name)
{
    // The keys must match the contract names letter for letter; a name not listed gets an empty
    // address.
    static const std::map<std::string, const char *> addresses = {
        { "Tòa nhà Sông Hồng", "12 Trần Hưng Đạo, Hoàn Kiếm, Hà Nội" },
        { "Khách sạn Hoa Sen", "14 Lê Lợi, Quận 1, TP.HCM" },
        { "Bệnh viện Đa khoa An Bình", "146 An Bình, Quận 5, TP.HCM" },
        { "Trường Ánh Dương", "25 Nguyễn Chí Thanh, Đống Đa, Hà Nội" },
        { "Kho A", "Lô C3, KCN Tân Bình, TP.HCM" },
        { "Văn phòng VX", "88 Láng Hạ, Đống Đa, Hà Nội" },
    };
    const auto it = addresses.find(name);
    return it == addresses.end() ? "" : it->second;
}

// Fills every column of a contract for the current month and the demo manager. contractAdminRows
// starts from this row and overwrites what differs.
ordered_json contractRow(const char *uid, const char *name, const char *code, double workers,
    long long revenue, long long commission)
{
    ordered_json r;
    r["uid"] = uid;
    r["thang"] = contractPeriod(0);
    r["nguoiTao"] = ContractsDemoUser;
    r["vungMien"] = "Miền Bắc";
    r["maKinhDoanh"] = code;
    r["trangThai"] = "Duy trì";
    r["tenHopDong"] = name;
    r["diaChi"] = contractAddress(name);
    r["loaiHinh"] = "Văn phòng";
    r["congNhanHopDong"] = workers;
    r["congNhanHDTang"] = 0.0;
    r["congNhanHDGiam"] = 0.0;
    r["congNhanDuocCo"] = workers;
    r["doanhThuCu"] = revenue;
    r["comCu"] = commission;
    // Whole-number division: a commission of 5,000,000 gives 500,000.
    r["comCu10phantram"] = commission / 10;
    r["comGiam"] = 0;
    r["comTangKhongThue"] = 0;
    r["comTangTinhThue"] = 0;
    r["doanhThuTangCNGia"] = 0;
    r["doanhThuDangThucHien"] = revenue;
    r["doanhThuXuatHoaDon"] = revenue;
    r["chiPhiGiamSat"] = 5000000;
    // The costs with lines of their own: filled from those lines when served.
    for (const char *cost : { "chiPhiVatLieu", "chiPhiCVDinhKy", "chiPhiLeTetTCa", "chiPhiPhuCap",
             "chiPhiNgoaiGiao", "chiPhiMayMoc", "chiPhiLuong" })
        r[cost] = 0;
    r["giaNetCN"] = 8000000;
    r["thoiHanBatDau"] = contractPeriod(0);
    // The first day of the same month a year later.
    r["thoiHanKetthuc"] = contractPeriod(12);
    r["soHopDong"] = std::string("HD/") + code;
    return r;
}

// The day `days` from today, yyyy-MM-dd.
std::string contractDayFromToday(int days)
{
    std::time_t at = std::time(nullptr) + std::time_t(days) * 86400;
    std::tm local {};
    localtime_r(&at, &local);
    char text[16];
    std::strftime(text, sizeof text, "%Y-%m-%d", &local);
    return text;
}

// Contracts of other creators that only the administrator downloads.
ordered_json contractAdminRows()
{
    struct Extra {
        const char *uid, *name, *code, *creator, *status, *type;
        // Months from the current one, as contractPeriod takes them: -1 the previous, 1 the next.
        int month;
        long long revenue, costs;
    };
    const Extra extras[] = {
        { "hd-demo-3", "Bệnh viện Đa khoa An Bình", "KD201", "kinhdoanh3", "Hoạt động", "Bệnh viện", -1,
            80000000, 50000000 },
        { "hd-demo-4", "Trường Ánh Dương", "KD202", "kinhdoanh3", "Chờ duyệt", "Trường học", -1,
            30000000, 36000000 },
        { "hd-demo-5", "Kho A", "KD203", "kinhdoanh5", "Duy trì", "Nhà xưởng", 0, 45000000, 20000000 },
        { "hd-demo-6", "Văn phòng VX", "KD204", "kinhdoanh5", "Hết hạn", "Văn phòng", 1, 25000000,
            10000000 },
    };
    ordered_json rows = ordered_json::array();
    for (const Extra &e : extras) {
        // The commission is a twentieth of the revenue, 4,000,000 for hd-demo-3.
        ordered_json r = contractRow(e.uid, e.name, e.code, 4.0, e.revenue, e.revenue / 20);
        r["thang"] = contractPeriod(e.month);
        r["nguoiTao"] = e.creator;
        r["trangThai"] = e.status;
        r["loaiHinh"] = e.type;
        // The whole cost goes into this column because fillContractCosts leaves it alone. It
        // overwrites the seven line-based costs, which come to 0 for a contract without lines.
        r["chiPhiGiamSat"] = e.costs;
        r["doanhThuDangThucHien"] = e.revenue;
        // The current month's contract ends ten days from today; the others run to the first day
        // of the sixth month from now.
        r["thoiHanKetthuc"] = e.month == 0 ? contractDayFromToday(10) : contractPeriod(6);
        rows.push_back(r);
    }
    return rows;
}

// The columns common to every kind of cost line. hopDongID has to equal the uid of a contract, or
// the line counts toward none.
ordered_json costBase(const char *uid, const char *contract)
{
    ordered_json r;
    r["uid"] = uid;
    r["hopDongID"] = contract;
    r["thang"] = contractPeriod(0);
    r["nguoiTao"] = ContractsDemoUser;
    // Compared as std::string, since == on two char pointers would compare addresses and not text.
    r["maKinhDoanh"] = std::string(contract) == "hd-demo-1" ? "KD101" : "KD102";
    return r;
}

// The demo tables by name, each a list of rows keyed by column.
std::map<std::string, ordered_json> contractDemoTables()
{
    std::map<std::string, ordered_json> t;
    // array() makes the value a JSON array whatever the braces hold; the handlers loop over each
    // table and append to it.
    t["LinkHopDong"] = ordered_json::array(
        { contractRow("hd-demo-1", "Tòa nhà Sông Hồng", "KD101", 10.0, 100000000, 5000000),
            contractRow("hd-demo-2", "Khách sạn Hoa Sen", "KD102", 6.0, 60000000, 3000000) });

    ordered_json vt = ordered_json::array();
    // Both contracts get the same line of materials, differing in uid, contract and business code.
    for (const char *contract : { "hd-demo-1", "hd-demo-2" }) {
        ordered_json r = costBase(std::string(contract) == "hd-demo-1" ? "vt-demo-1" : "vt-demo-2", contract);
        r["danhMucVatTuTieuHao"] = "Nước lau sàn";
        r["nhanHieu"] = "Sạch Bóng";
        r["quyCach"] = "Can 5 lít";
        r["donViTinh"] = "Can";
        r["donGiaCapKhachHang"] = 150000;
        r["soLuong"] = 10.0;
        // 150,000 × 10. The totals in these rows are written out, not computed, and the contract's
        // cost is summed from them, so a changed price or quantity needs its total changed too.
        r["thanhTien"] = 1500000;
        vt.push_back(r);
    }
    t["LinkVatTu"] = vt;

    // 100,000 × 2.5 times a month is 250,000, and two of them make 500,000.
    ordered_json dk = costBase("dk-demo-1", "hd-demo-1");
    dk["danhMucCongViec"] = "Giặt thảm";
    dk["chiTietCongViec"] = "Thảm sảnh chính";
    dk["tongTienTrenLanThucHien"] = 100000;
    dk["tanSuatThucHienTrenThang"] = 2.5;
    dk["donGiaTrenThang"] = 250000;
    dk["soLuong"] = 2.0;
    dk["thanhTien"] = 500000;
    dk["ghiChu"] = "";
    t["LinkDinhKy"] = ordered_json::array({ dk });

    ordered_json lt = costBase("lt-demo-1", "hd-demo-1");
    lt["danhMucCongViec"] = "Trực Tết";
    lt["chiTietCongViec"] = "Mùng 1 đến mùng 3";
    lt["tanSuatTrenLan"] = "1 lần";
    lt["donViTinh"] = "Người";
    lt["donGia"] = 300000;
    lt["soLuongNhanVien"] = 2.0;
    lt["thoiGianCungCapDVT"] = 3.0;
    lt["phanBoTrenThang"] = 12.0;
    lt["thanhTienTrenThang"] = 600000;
    lt["ghiChu"] = "";
    t["LinkLeTetTC"] = ordered_json::array({ lt });

    ordered_json pc = costBase("pc-demo-1", "hd-demo-1");
    pc["danhMucCongViec"] = "Phụ cấp độc hại";
    pc["chiTietCongViec"] = "Khu kho lạnh";
    pc["tanSuatTrenLan"] = "Hằng tháng";
    pc["donViTinh"] = "Người";
    pc["donGia"] = 150000;
    pc["soLuongNhanVien"] = 3.0;
    pc["thoiGianCungCapDVT"] = 1.0;
    pc["phanBoTrenThang"] = 1.0;
    // 150,000 × 3 people × 1 ÷ 1.
    pc["thanhTienTrenThang"] = 450000;
    pc["ghiChu"] = "";
    t["LinkPhuCap"] = ordered_json::array({ pc });

    ordered_json ng = costBase("ng-demo-1", "hd-demo-1");
    ng["danhMuc"] = "Quà Trung thu";
    ng["noiDungChiTiet"] = "Ban quản lý tòa nhà";
    ng["tanSuat"] = "Năm";
    ng["donViTinh"] = "Hộp";
    ng["donGia"] = 600000;
    ng["soLuong"] = 6.0;
    ng["thoiGianCungCapDVT"] = 1.0;
    ng["phanBoTrenThang"] = 12.0;
    // 600,000 × 6 × 1 spread over 12 months.
    ng["thanhTienTrenThang"] = 300000;
    ng["ghiChu"] = "";
    t["LinkNgoaiGiao"] = ordered_json::array({ ng });

    ordered_json mm = costBase("mm-demo-1", "hd-demo-1");
    mm["loaiMay"] = "Máy chà sàn";
    mm["tenMay"] = "CS-50";
    mm["hangSanXuat"] = "Clean Pro";
    mm["tanSuat"] = "Hằng ngày";
    mm["donGiaMay"] = 27000000;
    mm["tinhTrangThietBi"] = 0.8;
    mm["khauHao"] = 36;
    mm["thanhTienMay"] = 600000; // 27,000,000 × 0.8 ÷ 36
    mm["soLuongCap"] = 2;
    // 600,000 for one machine × 2 machines.
    mm["thanhTienThang"] = 1200000;
    mm["ghiChu"] = "";
    t["LinkMayMoc"] = ordered_json::array({ mm });

    ordered_json lg = costBase("lg-demo-1", "hd-demo-1");
    lg["hangMuc"] = "Lương tổ trưởng";
    lg["moTa"] = "Ca hành chính";
    lg["donGia"] = 150000;
    lg["soLuong"] = 2.0;
    // 150,000 × 2.
    lg["thanhTien"] = 300000;
    t["LinkLuong"] = ordered_json::array({ lg });
    return t;
}

// A contract's cost of each kind is what its cost lines of that kind add up
// to, as the editor's cost dialogs total them; a contract without lines of a
// kind has none of that cost.
void fillContractCosts(ordered_json &contract, const std::map<std::string, ordered_json> &tables)
{
    // For each cost column of the contract, the table its lines are in and the column to add up.
    // That column's name differs between tables, and a misspelt one would give a cost of 0 without
    // any error.
    static const struct {
        const char *cost, *table, *amount;
    } kinds[] = {
        { "chiPhiVatLieu", "LinkVatTu", "thanhTien" },
        { "chiPhiCVDinhKy", "LinkDinhKy", "thanhTien" },
        { "chiPhiLeTetTCa", "LinkLeTetTC", "thanhTienTrenThang" },
        { "chiPhiPhuCap", "LinkPhuCap", "thanhTienTrenThang" },
        { "chiPhiNgoaiGiao", "LinkNgoaiGiao", "thanhTienTrenThang" },
        { "chiPhiMayMoc", "LinkMayMoc", "thanhTienThang" },
        { "chiPhiLuong", "LinkLuong", "thanhTien" },
    };
    // Kept as JSON, so the comparison below covers type as well as value: the text "1" does not
    // equal the number 1.
    const ordered_json uid = contract.value("uid", ordered_json());
    for (const auto &k : kinds) {
        double sum = 0;
        // The tables are const here, so find() is used; operator[] on a map could insert and would
        // not compile.
        const auto found = tables.find(k.table);
        if (found != tables.end())
            for (const ordered_json &line : found->second)
                if (line.value("hopDongID", ordered_json()) == uid && line.contains(k.amount)
                    && line[k.amount].is_number())
                    sum += line[k.amount].get<double>();
        // Whole sums are stored as integers so that the JSON shows 1500000 and not 1500000.0; a
        // sum with a fraction stays a double. For hd-demo-2 the materials come to 1500000 at the
        // start and the other six kinds to 0.
        if (sum == double((long long)sum))
            contract[k.cost] = (long long)sum;
        else
            contract[k.cost] = sum;
    }
}

// The mutex guards tables. Whoever reads or changes them takes it first and holds it until done.
struct ContractsDemoState {
    std::mutex mutex;
    std::map<std::string, ordered_json> tables = contractDemoTables();
};

// The language makes the first call build the state exactly once even with several threads. The
// months written in the tables are those of that moment.
ContractsDemoState &contractsState()
{
    static ContractsDemoState state;
    return state;
}

// "UID" -> "uid", "HopDongID" -> "hopDongID": the written keys of a line
// back to the column names the download carries.
std::string contractColumnOf(const std::string &key)
{
    // Lowering the first letter alone would turn UID into uID, so it has its own case.
    if (key == "UID")
        return "uid";
    std::string out = key;
    // Changes an ASCII capital at the start and nothing else: ThanhTien becomes thanhTien, and a
    // key already in column form passes unchanged.
    if (!out.empty() && out[0] >= 'A' && out[0] <= 'Z')
        out[0] = char(out[0] - 'A' + 'a');
    return out;
}

// The word in the download address and the table it serves; the table names must be keys of
// contractDemoTables. It is defined above contractsRoutes because objects in one source file are
// initialised in order, and the installer there loops over it.
const std::map<std::string, std::string> ContractTablePaths = {
    { "hdhopdong", "LinkHopDong" },
    { "hdvattu", "LinkVatTu" },
    { "hddinhky", "LinkDinhKy" },
    { "hdletettc", "LinkLeTetTC" },
    { "hdphucap", "LinkPhuCap" },
    { "hdngoaigiao", "LinkNgoaiGiao" },
    { "hdmaymoc", "LinkMayMoc" },
    { "hdluong", "LinkLuong" },
};

void contractsJson(httplib::Response &res, const ordered_json &body, int status = 200)
{
    res.status = status;
    res.set_content(body.dump(), "application/json; charset=utf-8");
}

} // namespace

// Merges the row into the contract with the same uid, or appends it if there is none, and returns
// the uid used. The row is taken by value because a uid may be added to it. It takes the state's
// mutex itself, so a caller must not already hold it.
std::string demo::contracts_store::putContract(ordered_json row)
{
    ContractsDemoState &state = contractsState();
    std::lock_guard lock(state.mutex);
    ordered_json &rows = state.tables["LinkHopDong"];
    // A uid that is missing or not text is replaced by a made one: hd-demo-new-1, then
    // hd-demo-new-2. The lock above also covers the counter.
    if (!row.contains("uid") || !row["uid"].is_string()) {
        static int made = 0;
        row["uid"] = "hd-demo-new-" + std::to_string(++made);
    }
    const std::string uid = row["uid"];
    for (ordered_json &old : rows)
        if (old.value("uid", std::string()) == uid) {
            // Columns the row does not mention keep their stored values, unlike the update in
            // /universal, which replaces the whole row.
            for (const auto &[key, value] : row.items())
                old[key] = value;
            return uid;
        }
    rows.push_back(row);
    return uid;
}

static demo::Routes contractsRoutes("contracts", [](httplib::Server &server, demo::Context &) {
    server.Get("/current-user", [](const httplib::Request &, httplib::Response &res) {
        contractsJson(res, { { "username", ContractsDemoUser } });
    });

    server.Get(R"(/hdrole/([^/]+))", [](const httplib::Request &req, httplib::Response &res) {
        // The supervisor is a sales user without contracts of its own.
        const std::string user = req.matches[1];
        // A null here means neither of the two special users; the name then has to be the demo
        // manager's or the answer is 404.
        const char *other = user == ContractsDemoAdmin ? "Admin"
            : user == "giamsat1"                       ? "KinhDoanh"
                                                       : nullptr;
        if (other) {
            ordered_json role;
            role["role"] = other;
            role["currentPeriod"] = contractPeriod(0);
            role["nextPeriod"] = contractPeriod(1);
            contractsJson(res, role);
            return;
        }
        if (req.matches[1] != ContractsDemoUser) {
            res.status = 404;
            res.set_content("User not found", "text/plain; charset=utf-8");
            return;
        }
        ordered_json role;
        role["role"] = "Manager";
        role["currentPeriod"] = contractPeriod(0);
        role["nextPeriod"] = contractPeriod(1);
        contractsJson(res, role);
    });

    for (const auto &[word, table] : ContractTablePaths) {
        // A copy for the handler to own, under a plain name, because before C++20 a lambda cannot
        // capture a structured binding.
        const std::string name = table;
        server.Get("/" + word + R"(/([^/]+))",
            [name](const httplib::Request &req, httplib::Response &res) {
                const bool admin = req.matches[1] == ContractsDemoAdmin;
                // Other users get an empty list with status 200, so a user without contracts is
                // not an error.
                if (req.matches[1] != ContractsDemoUser && !admin) {
                    contractsJson(res, ordered_json::array());
                    return;
                }
                ContractsDemoState &state = contractsState();
                std::lock_guard lock(state.mutex);
                // A copy, so that the extra rows and computed costs added below go into this reply
                // and never into the stored table.
                ordered_json rows = state.tables[name];
                // The extra rows are for the contract table alone; in the cost tables the
                // administrator sees the same lines as the manager.
                if (admin && name == "LinkHopDong")
                    for (const ordered_json &extra : contractAdminRows())
                        rows.push_back(extra);
                // Runs after the extra rows are added so that they get their costs too, and under
                // the same lock, so the sums match the lines stored at that moment.
                if (name == "LinkHopDong")
                    for (ordered_json &contract : rows)
                        fillContractCosts(contract, state.tables);
                contractsJson(res, rows);
            });
    }

    server.Post("/universal", [](const httplib::Request &req, httplib::Response &res) {
        const ordered_json body = ordered_json::parse(req.body, nullptr, false);
        // The order matters: contains() has to pass before the lookups, as operator[] on a const
        // object requires the key to exist.
        if (!body.is_object() || !body.contains("table") || !body.contains("action")
            || !body["table"].is_string() || !body["action"].is_string()) {
            contractsJson(res, { { "error", "table and action are required" } }, 400);
            return;
        }
        const std::string table = body["table"];
        const std::string action = body["action"];
        ContractsDemoState &state = contractsState();
        std::lock_guard lock(state.mutex);
        // find() and not operator[], which would create a table for any unknown name.
        auto found = state.tables.find(table);
        if (found == state.tables.end()) {
            contractsJson(res, { { "error", "unknown table" } }, 400);
            return;
        }
        ordered_json &rows = found->second;
        // A row without a uid matches nothing; testing contains() first also keeps the const
        // lookup valid.
        auto sameUid = [](const ordered_json &row, const ordered_json &uid) {
            return row.contains("uid") && row["uid"] == uid;
        };
        if (action == "delete") {
            // Without a uid in the request this is null, which equals no text uid, so those rows
            // all stay. The answer is ok whether or not a row was removed.
            const ordered_json uid = body.value("uid", ordered_json());
            ordered_json kept = ordered_json::array();
            for (const ordered_json &row : rows)
                if (!sameUid(row, uid))
                    kept.push_back(row);
            rows = kept;
        } else if ((action == "insert" || action == "update") && body.contains("data")
            && body["data"].is_object()) {
            // The keys are turned into column names before anything is stored, so that the uid
            // comparison and the cost sums find them.
            ordered_json line;
            for (const auto &[key, value] : body["data"].items())
                line[contractColumnOf(key)] = value;
            if (action == "insert") {
                rows.push_back(line);
            } else {
                // The sent line takes the place of the whole row, so columns it leaves out are
                // gone afterwards. If no row has its uid, nothing changes and the answer is still
                // ok.
                for (ordered_json &row : rows)
                    if (sameUid(row, line.value("uid", ordered_json())))
                        row = line;
            }
        } else {
            // Also reached by an insert or update whose data is absent or not an object.
            contractsJson(res, { { "error", "unknown action" } }, 400);
            return;
        }
        contractsJson(res, { { "status", "ok" } });
    });
});
