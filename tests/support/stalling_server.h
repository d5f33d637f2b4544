#pragma once

#include <QByteArray>
#include <QList>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>

namespace vx::test {

// A server on 127.0.0.1 that takes every connection and never finishes an
// answer: silent, or after the status line, the headers and the first bytes
// of a longer body. What a backend behind a dead link does. Runs on the Qt
// event loop; the connections stay open until the server goes.
class StallingServer final : public QObject {
public:
    enum class Stall { Silent, MidBody };

    explicit StallingServer(Stall stall = Stall::Silent);
    ~StallingServer() override;
    QString baseUrl() const;
    // Requests seen so far (their first line).
    const QList<QByteArray> &requestLines() const { return m_lines; }

private:
    Stall m_stall;
    QTcpServer m_server;
    QList<QPointer<QTcpSocket>> m_sockets;
    QList<QByteArray> m_lines;
};

} // namespace vx::test
