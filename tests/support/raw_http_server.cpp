/*
 * Answers HTTP/1.1 requests from a script and keeps what arrived. Reads end in serve, which cuts
 * whole requests off that socket's own buffer, records them and picks the answer by how many were
 * recorded before. That count is shared by all connections, so a script runs on across them.
 */
#include "support/raw_http_server.h"

#include <QTcpSocket>

namespace vx::test {

QByteArray RawHttpServer::Seen::header(const QByteArray &name) const
{
    // The first match wins; an absent header and an empty one both give empty bytes.
    for (const auto &h : headers)
        if (h.first.compare(name, Qt::CaseInsensitive) == 0)
            return h.second;
    return {};
}

QList<QByteArray> RawHttpServer::Seen::headerNames() const
{
    QList<QByteArray> names;
    for (const auto &h : headers)
        names << h.first;
    return names;
}

RawHttpServer::RawHttpServer()
{
    m_server.listen(QHostAddress::LocalHost);
    connect(&m_server, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket *socket = m_server.nextPendingConnection()) {
            socket->setParent(this);
            ++m_connections;
            connect(socket, &QTcpSocket::readyRead, this, [this, socket] { serve(socket); });
        }
    });
}

QString RawHttpServer::baseUrl() const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(m_server.serverPort());
}

void RawHttpServer::serve(QTcpSocket *socket)
{
    QByteArray buffer = socket->property("buffer").toByteArray() + socket->readAll();
    for (;;) {
        const int end = buffer.indexOf("\r\n\r\n");
        if (end < 0)
            break;
        Seen seen;
        const QList<QByteArray> lines = buffer.left(end).split('\n');
        seen.requestLine = lines.value(0).trimmed();
        qsizetype length = 0;
        for (int i = 1; i < lines.size(); ++i) {
            const QByteArray line = lines[i].trimmed();
            const int colon = line.indexOf(':');
            // -1 means no colon, 0 an empty name; neither line is kept.
            if (colon <= 0)
                continue;
            seen.headers.append({line.left(colon), line.mid(colon + 1).trimmed()});
            if (line.left(colon).compare("content-length", Qt::CaseInsensitive) == 0)
                length = line.mid(colon + 1).trimmed().toLongLong();
        }
        // With the blank line at 50 and a length of 10 the request takes 64 bytes; at 60 it stays
        // buffered and is parsed again on the next read.
        if (buffer.size() < end + 4 + length)
            break;
        seen.body = buffer.mid(end + 4, length);
        seen.raw = buffer.left(end + 4 + length);
        buffer.remove(0, end + 4 + length);
        // The size is taken before the append: with two answers, the third request has index 2,
        // out of range, and gets the last. The list must not be empty, as last() is evaluated each
        // time.
        const Answer answer = m_answers.value(m_seen.size(), m_answers.last());
        m_seen.append(seen);
        if (answer.thenClose) {
            socket->write(*answer.thenClose);
            socket->disconnectFromHost();
            return;
        }
        socket->write("HTTP/1.1 " + QByteArray::number(answer.status) + " X\r\nContent-Length: "
                      + QByteArray::number(answer.body.size())
                      + "\r\nContent-Type: text/plain\r\n\r\n" + answer.body);
    }
    socket->setProperty("buffer", buffer);
}

} // namespace vx::test
