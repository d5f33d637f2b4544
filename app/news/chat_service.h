#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QLoggingCategory>
#include <QString>
#include <QStringList>
#include <chrono>
#include <optional>

#include "core/http.h"

Q_DECLARE_LOGGING_CATEGORY(lcAssistant)

// The assistant's exchanges: the text-generation services and the query log
// of the main backend.
namespace vx::assistant {

// The setting holding the three text-generation service addresses, in order.
inline constexpr auto ServiceUrlsSetting = "assistant_service_urls";

inline constexpr std::chrono::seconds TextLimit{30};
// A photo upload and its evaluation take longer than a text, but not forever.
inline constexpr std::chrono::seconds PictureLimit{120};

// One of the configured services, uniformly at random; throws ConfigError
// when none is configured.
QString chooseService();

// POST <service>/generate {"prompt"}; the whole exchange within TextLimit
// (scaled by the current delay). Any status is returned; no answer throws.
QCoro::Task<http::Response> generate(QString service, QString prompt);
// Multipart POST <service>/generate_with_image: "file" (image.jpg,
// image/jpeg) and "prompt"; within PictureLimit. No answer throws.
QCoro::Task<http::Response> generateWithImage(QString service, QString prompt, QByteArray jpeg);
// The multipart body of the picture request (boundary given, for the exact form).
QByteArray pictureBody(const QByteArray &boundary, const QByteArray &jpeg, const QString &prompt);

// The text of "response" in a JSON object body; none otherwise.
std::optional<QString> responseText(const QByteArray &body);

// POST /aichat {"text", "username"} on the main backend. Never throws: a
// failure is only printed.
QCoro::Task<> logQuery(QString text, QString username);

} // namespace vx::assistant
