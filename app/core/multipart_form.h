#pragma once

#include <QByteArray>
#include <QString>

namespace vx::http {

// A multipart/form-data body built part by part, in the order added. Text
// values are UTF-8; one that is not plain ASCII carries its own
// "Content-Type: text/plain; charset=utf-8" part header. Quotes and line
// breaks in names and file names are percent-encoded so they cannot end the
// header value early.
class MultipartForm final {
public:
    // A random boundary from the current RandomSource.
    MultipartForm();
    explicit MultipartForm(QByteArray boundary);

    void addText(const QString &name, const QString &value);
    void addFile(const QString &name, const QString &fileName, const QByteArray &content,
        const QByteArray &contentType = "application/octet-stream");

    QByteArray boundary() const { return m_boundary; }
    // "multipart/form-data; boundary=…", for the request's Content-Type.
    QByteArray contentType() const;
    // The parts followed by the closing boundary.
    QByteArray body() const;
    int fileCount() const { return m_files; }

private:
    QByteArray m_boundary;
    QByteArray m_parts;
    int m_files = 0;
};

} // namespace vx::http
