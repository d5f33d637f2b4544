/*
 * Builds the requests that go to the assistant's text services and to the backend's query log, and
 * takes the reply text out of the JSON that comes back. A caller draws an address with
 * chooseService, awaits generate or generateWithImage with it, judges the status itself and hands
 * the body to responseText. logQuery stands apart from that path: it catches its own failures, so
 * a caller can start it and go on.
 */
#include "news/chat_service.h"

#include <QLoggingCategory>
#include <QRandomGenerator>
#include <nlohmann/json.hpp>

#include "core/backend_url.h"
#include "core/clock.h"
#include "core/errors.h"
#include "core/running_writes.h"
#include "core/settings.h"

Q_LOGGING_CATEGORY(lcAssistant, "vx.assistant")

namespace vx::assistant {

namespace {
// The ordered value keeps the fields in the order they are listed, such as "text" before
// "username".
QByteArray assistantJson(const nlohmann::ordered_json &value)
{
    return QByteArray::fromStdString(value.dump());
}
} // namespace

QString chooseService()
{
    const QStringList services = Settings::current().list(QString::fromLatin1(ServiceUrlsSetting));
    if (services.isEmpty())
        throw ConfigError(QStringLiteral("Chưa có địa chỉ dịch vụ trợ lý (%1)")
                              .arg(QString::fromLatin1(ServiceUrlsSetting)));
    // A fresh draw for every request, as the services share the load.
    QRandomGenerator random(QRandomGenerator::system()->generate());
    // bounded(n) gives 0 to n - 1, so three addresses give index 0, 1 or 2. The empty list has
    // been refused above, which keeps the index valid.
    return services.at(int(random.bounded(quint32(services.size()))));
}

QCoro::Task<http::Response> generate(QString service, QString prompt)
{
    http::Request request;
    request.method = "POST";
    request.url = http::join(service, "/generate");
    request.headers = {{"Content-Type", "application/json"}};
    request.body = assistantJson({{"prompt", prompt.toStdString()}});
    request.deadline = Delay::current().scaled(TextLimit);
    request.timeout = request.deadline;
    request.write = false; // asks the assistant, changes nothing
    co_return co_await http::send(std::move(request));
}

// Each part opens with "--" and the boundary, and an empty line parts its headers from its
// content. The last delimiter also ends in "--", which closes the body.
QByteArray pictureBody(const QByteArray &boundary, const QByteArray &jpeg, const QString &prompt)
{
    QByteArray body;
    body += "--" + boundary + "\r\n";
    body += "Content-Disposition: form-data; name=\"file\"; filename=\"image.jpg\"\r\n";
    body += "Content-Type: image/jpeg\r\n\r\n";
    body += jpeg;
    body += "\r\n--" + boundary + "\r\n";
    body += "Content-Disposition: form-data; name=\"prompt\"\r\n\r\n";
    body += prompt.toUtf8();
    body += "\r\n--" + boundary + "--\r\n";
    return body;
}

QCoro::Task<http::Response> generateWithImage(QString service, QString prompt, QByteArray jpeg)
{
    // Twelve random bytes become 24 hex digits, so the boundary is most unlikely to occur inside
    // the JPEG bytes, where it would end the part early.
    const QByteArray boundary = "----vxassistant" + RandomSource::current().bytes(12).toHex();
    http::Request request;
    request.method = "POST";
    request.url = http::join(service, "/generate_with_image");
    request.headers = {{"Content-Type", "multipart/form-data; boundary=" + boundary}};
    request.body = pictureBody(boundary, jpeg, prompt);
    request.deadline = Delay::current().scaled(PictureLimit);
    request.timeout = request.deadline;
    request.write = false; // asks the assistant, changes nothing
    co_return co_await http::send(std::move(request));
}

std::optional<QString> responseText(const QByteArray &body)
{
    // With the last argument false, malformed JSON gives a discarded value instead of an
    // exception.
    const auto parsed = nlohmann::ordered_json::parse(body.begin(), body.end(), nullptr, false);
    if (parsed.is_discarded() || !parsed.is_object())
        return std::nullopt;
    const auto found = parsed.find("response");
    if (found == parsed.end() || !found->is_string())
        return std::nullopt;
    return QString::fromStdString(found->get<std::string>());
}

QCoro::Task<> logQuery(QString text, QString username)
{
    // The log is the backend's record of the question: the program's end waits for it.
    const RunningWrite running;
    try {
        const QUrl url = backendUrl("/aichat");
        const QByteArray body
            = assistantJson({{"text", text.toStdString()}, {"username", username.toStdString()}});
        const http::Headers headers{{"Content-Type", "application/json"}};
        const http::Response ignored = co_await http::post(url, body, headers);
        Q_UNUSED(ignored);
    } catch (...) {
        qCWarning(lcAssistant).noquote()
            << "Error logging query: " + describeError(std::current_exception());
    }
}

} // namespace vx::assistant
