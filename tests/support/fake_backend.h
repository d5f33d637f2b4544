#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QPair>
#include <QRegularExpression>
#include <QString>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace httplib {
class Server;
}

namespace vx::test {

// One request as the server saw it.
struct RecordedRequest {
    struct Part {
        QString name;
        QString filename;
        QString contentType;
        QByteArray content;
    };

    QString method;
    QString target;      // raw, as sent: path and query still percent-encoded
    QString path;        // decoded path
    QString version;
    QString requestLine; // "GET /x%2By?q=1 HTTP/1.1"
    QList<QPair<QByteArray, QByteArray>> headers;
    QMap<QString, QString> query; // decoded
    QByteArray body;
    QList<Part> parts;   // multipart/form-data fields and files

    QByteArray header(const QByteArray &name) const;
    bool hasHeader(const QByteArray &name) const;
};

struct Reply {
    int status = 200;
    QByteArray body;
    QByteArray contentType = "text/plain; charset=utf-8";
    QList<QPair<QByteArray, QByteArray>> headers;
    int delayMs = 0; // answer late (time-out tests)

    static Reply text(QByteArray body, int status = 200);
    static Reply json(QByteArray body, int status = 200);
};

// A scripted HTTP server on 127.0.0.1 and a free port, recording every request.
class FakeBackend final {
public:
    using Handler = std::function<Reply(const RecordedRequest &)>;

    FakeBackend();
    ~FakeBackend();
    FakeBackend(const FakeBackend &) = delete;
    FakeBackend &operator=(const FakeBackend &) = delete;

    int port() const { return m_port; }
    QString baseUrl() const; // "http://127.0.0.1:<port>"

    // Routes match the method and the whole decoded path (a regular expression).
    // Later routes win over earlier ones for the same request.
    void on(const QString &method, const QString &pathPattern, Handler handler);
    void on(const QString &method, const QString &pathPattern, Reply reply);

    QList<RecordedRequest> requests() const;
    QList<RecordedRequest> requestsTo(const QString &pathPattern) const;
    int count() const;
    void clearRequests();

private:
    struct Route {
        QString method;
        QRegularExpression pattern;
        Handler handler;
    };

    std::unique_ptr<httplib::Server> m_server;
    std::thread m_thread;
    int m_port = 0;
    mutable std::mutex m_mutex;
    std::vector<Route> m_routes;
    QList<RecordedRequest> m_requests;
};

} // namespace vx::test
