// The news feed and reward points: posts from a start date, likes and
// comments (kept for the run, so a like raises the post's count at the next
// download), and the day's reward claim per user. Plain requests: no
// signature is asked for, as the main backend asks none for these.
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "demo.h"

namespace {

using nlohmann::ordered_json;

// Serves the news feed, the list of likes and comments, the posting of either, and reward counts,
// all from data held in memory. The feed handler reads the posts and the list handler reads the
// activities; the like handler writes to both under one lock, so a later download shows the new
// row and the raised count together. Handlers read body fields through text() and answer through
// newsJson(). A restart brings back the seeded rows and clears the reward counts.
struct Post {
    std::string id, title, picture, text, date, summary, author;
    // Kept as a number of its own, not counted from the activities: news-001 starts at 8 likes
    // although no seeded activity is a like for it.
    int likes;
    int comments;
};

// One lock covers the posts, the activities and the reward map. The accessors hand out plain
// references without locking, so a handler takes it before touching them; the server may run
// handlers on several threads.
std::mutex g_newsMutex;

// Returns the list itself, not a copy, so a raised count stays raised for the following requests.
std::vector<Post> &posts()
{
    // Built at the first call. The seeds cover the feed's cases: no picture, a "bucket:" picture
    // and an empty summary.
    static std::vector<Post> all{
        {"news-001", "Khai trương chi nhánh mới tại Đà Nẵng", "", "Chi nhánh mới đã chính thức đi vào hoạt động với "
         "đội ngũ 40 nhân viên vệ sinh chuyên nghiệp.", "2024-05-02", "Chi nhánh thứ 5 của tập đoàn", "VX Group", 8, 2},
        {"news-002", "Video: một ngày làm việc tại khách sạn", "bucket:appdesktop.mp4",
         "Cùng xem đội ngũ buồng phòng chuẩn bị 120 phòng trước giờ nhận khách.", "2024-05-01",
         "Hậu trường buồng phòng", "RO Vediz", 3, 1},
        {"news-003", "Ưu đãi thành viên không gian làm việc chung", "", "Giảm 20% gói tháng cho thành viên mới đến hết tháng 6.",
         "2024-04-28", "", "VX Brisko", 0, 0},
        {"news-004", "Bài viết nháp (không hiển thị)", "", "Bài này bị ẩn.", "2024-04-27", "❌", "VX Group", 0, 0},
        {"news-005", "Hàng mới: bộ đồ dùng phòng tắm cao cấp", "", "Bộ sản phẩm mới cho khách sạn 4-5 sao đã có trong kho.",
         "2024-04-20", "Đặt hàng qua cổng khách sạn", "RI Zaro", 5, 0},
    };
    return all;
}

// One row for either a like or a comment; kind tells them apart, and the seeded like has an empty
// text.
struct Activity {
    std::string id, post, date, time, kind, text, user;
};

// New rows go to the end, so the list stays in order of arrival after the seeds.
std::vector<Activity> &activities()
{
    static std::vector<Activity> all{
        {"comment_1714550000000_news-001_an.nguyen", "news-001", "2024-05-02", "08:15:00", "Comment",
         "Chúc mừng cả đội!", "an.nguyen"},
        {"comment_1714560000000_news-001_binh.tran", "news-001", "2024-05-02", "10:42:10", "Comment",
         "Tuyệt vời 👏", "binh.tran"},
        {"like_1714570000000_news-002_an.nguyen", "news-002", "2024-05-02", "11:00:00", "Like", "", "an.nguyen"},
        {"comment_1714580000000_news-002_chi.le", "news-002", "2024-05-02", "12:30:45", "Comment",
         "Video rất hay", "chi.le"},
    };
    return all;
}

// A missing key and a value that is not a string both give an empty string, so callers need one
// check for both: a LikeID of 5 sent as a number is refused like an absent one.
std::string text(const ordered_json &body, const char *key)
{
    const auto found = body.find(key);
    return found != body.end() && found->is_string() ? found->get<std::string>() : std::string();
}

void newsJson(httplib::Response &res, const ordered_json &body, int status = 200)
{
    res.status = status;
    res.set_content(body.dump(), "application/json");
}

} // namespace

static demo::Routes newsRoutes("news", [](httplib::Server &server, demo::Context &) {
    server.Get("/vxgroupnews", [](const httplib::Request &req, httplib::Response &res) {
        // Empty when the parameter is absent, which turns the date filter off below.
        const std::string from = req.get_param_value("fromDate");
        // The video comes from this server's own bucket.
        const std::string host = req.get_header_value("Host");
        // Made an array at once so that no matching post gives [] and not null.
        ordered_json list = ordered_json::array();
        std::lock_guard lock(g_newsMutex);
        for (const Post &p : posts()) {
            // Plain text comparison orders the dates correctly because they are year first and
            // zero-padded. The start day itself is included: 2024-05-01 keeps news-001 and
            // news-002 and skips the three April posts.
            if (!from.empty() && p.date < from)
                continue;
            std::string picture = p.picture;
            // rfind at position 0 tests for the prefix, and 7 is its length, so
            // "bucket:appdesktop.mp4" ends in /bucket/DocumentApp/appdesktop.mp4. The Host header
            // supplies the name the client itself used to reach the server.
            if (picture.rfind("bucket:", 0) == 0)
                picture = "http://" + host + "/bucket/DocumentApp/" + picture.substr(7);
            list.push_back({{"newsID", p.id},
                            {"tieuDe", p.title},
                            {"socialURL", nullptr},
                            {"hinhAnh", picture.empty() ? ordered_json(nullptr) : ordered_json(picture)},
                            {"baiViet", p.text},
                            {"ngay", p.date},
                            {"logo", nullptr},
                            {"tomTat", p.summary.empty() ? ordered_json(nullptr) : ordered_json(p.summary)},
                            {"tacGia", p.author},
                            {"likeCount", p.likes},
                            {"commentCount", p.comments}});
        }
        newsJson(res, list);
    });

    server.Get("/vxgroupcomment", [](const httplib::Request &, httplib::Response &res) {
        ordered_json list = ordered_json::array();
        std::lock_guard lock(g_newsMutex);
        for (const Activity &a : activities())
            list.push_back({{"likeID", a.id},
                            {"newsID", a.post},
                            {"ngay", a.date},
                            {"gio", a.time},
                            {"phanLoai", a.kind},
                            {"noiDung", a.text},
                            {"nguoiDung", a.user}});
        newsJson(res, list);
    });

    server.Post("/vxgrouplike", [](const httplib::Request &req, httplib::Response &res) {
        // With exceptions turned off, broken JSON gives a discarded value; that is not an object,
        // so the next check answers 400.
        const auto body = ordered_json::parse(req.body, nullptr, false);
        if (!body.is_object() || text(body, "LikeID").empty() || text(body, "NewsID").empty())
            return newsJson(res, {{"error", "LikeID and NewsID required"}}, 400);
        const std::string kind = text(body, "PhanLoai");
        std::lock_guard lock(g_newsMutex);
        // The row is stored before the post is looked up, so an unknown NewsID still gets a row
        // and a 201, with no count changed.
        activities().push_back({text(body, "LikeID"), text(body, "NewsID"), text(body, "Ngay"), text(body, "Gio"),
                                kind, text(body, "NoiDung"), text(body, "NguoiDung")});
        for (Post &p : posts())
            if (p.id == text(body, "NewsID"))
                (kind == "Comment" ? p.comments : p.likes) += 1;
        newsJson(res, {{"status", "ok"}}, 201);
    });

    server.Post(R"(/coingain/([^/]+)/)", [](const httplib::Request &req, httplib::Response &res) {
        const auto body = ordered_json::parse(req.body, nullptr, false);
        if (!body.is_object() || text(body, "currentdate").empty())
            return newsJson(res, {{"error", "currentdate required"}}, 400);
        // Static, so the counts last between requests; it is shared by all of them and therefore
        // used only under the lock.
        static std::map<std::string, int> tasks; // user and day -> tasks counted
        std::lock_guard lock(g_newsMutex);
        // The day is part of the key, so a user's count begins again at 1 on a new date.
        const std::string key = std::string(req.matches[1]) + "|" + text(body, "currentdate");
        const int count = ++tasks[key];
        // The rate of this request is applied to the whole count: two "normal" claims give 20, and
        // a third with another rate gives 3 * 15 = 45, not 35.
        const int rate = text(body, "currentpayrate") == "normal" ? 10 : 15;
        newsJson(res, {{"soLuong", count}, {"tongTien", count * rate}});
    });
});
