#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QTcpServer>
#include <optional>

namespace vx::test {

// A bare HTTP/1.1 server on 127.0.0.1 running on the Qt event loop, for the
// checks the fake backend cannot make: its parser sorts header names, this
// one keeps every header line as it came over the wire. Answers in the order
// scripted, then with the last reply again.
class RawHttpServer final : public QObject {
public:
    struct Seen {
        QByteArray requestLine;
        QList<QPair<QByteArray, QByteArray>> headers; // wire order
        QByteArray body;
        QByteArray raw; // the request's bytes as they came
        QByteArray header(const QByteArray &name) const;
        QList<QByteArray> headerNames() const;
    };
    struct Answer {
        int status = 200;
        QByteArray body;
        // When set, written as it is in place of the answer above, and the
        // connection is closed after it: empty bytes close without a word
        // (a backend that stored the request and crashed), the start of an
        // answer cuts it.
        std::optional<QByteArray> thenClose = std::nullopt;
        static Answer closeAfter(QByteArray bytes = {}) { return {0, {}, std::move(bytes)}; }
    };

    RawHttpServer();
    QString baseUrl() const;
    void script(QList<Answer> answers) { m_answers = std::move(answers); }
    const QList<Seen> &seen() const { return m_seen; }
    // How many connections were made to it.
    int connections() const { return m_connections; }

private:
    void serve(QTcpSocket *socket);

    QTcpServer m_server;
    QList<Answer> m_answers{{200, "OK"}};
    QList<Seen> m_seen;
    int m_connections = 0;
};

} // namespace vx::test
