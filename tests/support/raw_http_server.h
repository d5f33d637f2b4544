#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QTcpServer>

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
        QByteArray header(const QByteArray &name) const;
        QList<QByteArray> headerNames() const;
    };
    struct Answer {
        int status = 200;
        QByteArray body;
    };

    RawHttpServer();
    QString baseUrl() const;
    void script(QList<Answer> answers) { m_answers = std::move(answers); }
    const QList<Seen> &seen() const { return m_seen; }

private:
    void serve(QTcpSocket *socket);

    QTcpServer m_server;
    QList<Answer> m_answers{{200, "OK"}};
    QList<Seen> m_seen;
};

} // namespace vx::test
