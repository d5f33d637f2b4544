// The assistant: the query log of the main backend, and a stand-in for the
// three text-generation services under /assistant/1, /assistant/2 and
// /assistant/3 (the addresses scripts/run configures). Replies hold
// "**bold**" runs and "* " bullets, as the real services write them.
#include <atomic>
#include <nlohmann/json.hpp>
#include <string>

#include "demo.h"

namespace {

using nlohmann::ordered_json;

// Answers the assistant's POST routes with fixed Vietnamese text that quotes facts of the request:
// the start of the prompt, the service number or the size of the image. Each handler checks its
// body first and replies 400 with an error object when a needed part is missing, else it builds
// the text and sends it through assistantJson. The only state is a counter of logged questions.
std::string assistantAnswer(const std::string &prompt, const std::string &service)
{
    std::string topic = prompt.size() > 80 ? prompt.substr(0, 80) + "…" : prompt;
    return "**Trợ lý VX AI (dịch vụ " + service + ")** đã nhận câu hỏi: \"" + topic + "\".\n"
           "* Đây là câu trả lời mẫu của máy chủ demo.\n"
           "* Gợi ý: dùng *robot* lau sàn cho sảnh lớn và **máy chà sàn** cho vết bẩn cứng.";
}

void assistantJson(httplib::Response &res, const ordered_json &body, int status = 200)
{
    res.status = status;
    res.set_content(body.dump(), "application/json");
}

} // namespace

static demo::Routes assistantRoutes("assistant", [](httplib::Server &server, demo::Context &) {
    server.Post("/aichat", [](const httplib::Request &req, httplib::Response &res) {
        // With exceptions turned off, a malformed body becomes a discarded value, which is_object
        // rejects like any other non-object.
        const auto body = ordered_json::parse(req.body, nullptr, false);
        if (!body.is_object() || !body.contains("text") || !body.contains("username"))
            return assistantJson(res, {{"error", "text and username required"}}, 400);
        // Atomic because httplib runs handlers on several threads. The first accepted post returns
        // 1; the question itself is not kept.
        static std::atomic<int> logged{0};
        assistantJson(res, {{"status", "logged"}, {"count", ++logged}});
    });

    // The pattern admits only services 1 to 3, so the captured digit can go into the answer
    // unchecked.
    server.Post(R"(/assistant/([123])/generate)", [](const httplib::Request &req, httplib::Response &res) {
        const auto body = ordered_json::parse(req.body, nullptr, false);
        if (!body.is_object() || !body.contains("prompt") || !body["prompt"].is_string())
            return assistantJson(res, {{"error", "prompt required"}}, 400);
        assistantJson(res, {{"response", assistantAnswer(body["prompt"].get<std::string>(), req.matches[1])}});
    });

    server.Post(R"(/assistant/([123])/generate_with_image)", [](const httplib::Request &req, httplib::Response &res) {
        if (!req.is_multipart_form_data() || !req.has_file("file"))
            return assistantJson(res, {{"error", "file required"}}, 400);
        const auto file = req.get_file_value("file");
        // has_file looks up any form part by name, plain fields included. A missing prompt and an
        // empty one are treated alike.
        const std::string prompt = req.has_file("prompt") ? req.get_file_value("prompt").content : "";
        std::string answer = "**Đánh giá ảnh (dịch vụ " + std::string(req.matches[1]) + "):** đã nhận "
                             + std::to_string(file.content.size()) + " byte.\n"
                             "* Chất lượng vệ sinh: **8/10**\n"
                             "* Góc trái còn vết bẩn nhẹ; nên lau lại bằng *máy chà sàn*.";
        if (prompt.empty())
            answer += "\n(Không có câu hỏi kèm theo.)";
        assistantJson(res, {{"response", answer}});
    });
});
