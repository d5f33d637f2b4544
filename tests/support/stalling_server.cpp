/*
 * Accepts connections and leaves their requests without a full answer, so a client's timeouts and
 * cancelling can be tried. Each socket gets its own heap buffer of the bytes read, which decides
 * when to note the request line and, for MidBody, when to send the cut answer.
 */
#include "support/stalling_server.h"

#include <QHostAddress>

namespace vx::test {

StallingServer::StallingServer(Stall stall) : m_stall(stall)
{
    m_server.listen(QHostAddress::LocalHost, 0);
    connect(&m_server, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket *socket = m_server.nextPendingConnection()) {
            m_sockets << socket;
            auto *seen = new QByteArray;
            // The buffer lives as long as its socket, since the readyRead handler writes to it
            // until then.
            connect(socket, &QObject::destroyed, this, [seen] { delete seen; });
            connect(socket, &QTcpSocket::readyRead, this, [this, socket, seen] {
                const bool first = seen->isEmpty();
                seen->append(socket->readAll());
                // Only the first read can add a line, so a connection gives one entry at most.
                if (first && seen->contains("\r\n"))
                    m_lines << seen->left(seen->indexOf("\r\n"));
                if (m_stall == Stall::MidBody && seen->contains("\r\n\r\n") && !socket->property("begun").toBool()) {
                    // Without this mark, later reads would send the headers again, as the buffer
                    // still holds the blank line.
                    socket->setProperty("begun", true);
                    socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\n"
                                  "Content-Length: 100000\r\n\r\n[{\"uid\":\"A1\",");
                    socket->flush();
                }
            });
        }
    });
}

StallingServer::~StallingServer()
{
    for (const QPointer<QTcpSocket> &s : m_sockets)
        if (s)
            s->abort();
}

QString StallingServer::baseUrl() const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(m_server.serverPort());
}

} // namespace vx::test
