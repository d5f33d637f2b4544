#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QPair>
#include <QRegularExpression>
#include <QString>
#include <condition_variable>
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

// Holds the replies that carry it until the test opens it, so a test can act
// while a request is surely on its way, however slow the machine is.
class ReplyGate final {
public:
    void open();
    bool isOpen() const;
    // Blocks the server's thread until opened (the backend opens every gate
    // when it stops).
    void waitOpen();

    // A gate that opens by itself only after the longest wait of a test: for
    // an answer that must come after a client's time-out, however slow the
    // machine. Should the time-out fail, the test fails rather than hangs.
    static std::shared_ptr<ReplyGate> late();

private:
    mutable std::mutex m_mutex;
    std::condition_variable m_opened;
    bool m_open = false;
};

struct Reply {
    int status = 200;
    QByteArray body;
    QByteArray contentType = "text/plain; charset=utf-8";
    QList<QPair<QByteArray, QByteArray>> headers = {};
    int delayMs = 0; // answer late (time-out tests)
    std::shared_ptr<ReplyGate> gate = {}; // answer only once this is open
    // When larger than the body: the answer promises this length, sends the
    // body and drops the connection (a link lost mid-answer).
    qint64 promisedLength = -1;

    // This reply, held until `gate` opens.
    Reply heldBy(std::shared_ptr<ReplyGate> g) const;

    static Reply text(QByteArray body, int status = 200);
    static Reply json(QByteArray body, int status = 200);
    // This reply's body cut off the connection after `sent` bytes.
    Reply cutAfter(qsizetype sent) const;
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
    // Whether every request received so far has had its reply handed to the
    // connection (after its delay or gate): a test that checks what a late
    // reply did NOT do waits for this first. clearRequests does not change it.
    bool allAnswered() const;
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
    std::vector<std::shared_ptr<ReplyGate>> m_gates;
    int m_received = 0;
    int m_answered = 0;
    bool m_stopping = false;
};

} // namespace vx::test
