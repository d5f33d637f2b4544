/*
 * Assembles a form upload in memory: each text or file is appended at once to one buffer, between
 * a boundary line and a line break. The closing boundary goes only into the copy that body()
 * returns, so more parts can still be added after a call to it.
 */
#include "core/multipart_form.h"

#include "core/clock.h"

namespace vx::http {

namespace {

QByteArray quoted(const QString &text)
{
    QByteArray bytes = text.toUtf8();
    bytes.replace('"', "%22").replace('\r', "%0D").replace('\n', "%0A");
    return bytes;
}

bool isAscii(const QByteArray &bytes)
{
    // Where char is signed, bytes above 0x7F are negative and would pass for ASCII without the
    // cast.
    for (const char c : bytes)
        if (static_cast<unsigned char>(c) > 0x7F)
            return false;
    return true;
}

} // namespace

MultipartForm::MultipartForm()
    : m_boundary("vx-form-" + RandomSource::current().bytes(16).toHex())
{
}

// The boundary is used as given, so it must not occur in any part's content, where it could end
// that part early.
MultipartForm::MultipartForm(QByteArray boundary)
    : m_boundary(std::move(boundary))
{
}

void MultipartForm::addText(const QString &name, const QString &value)
{
    const QByteArray bytes = value.toUtf8();
    m_parts += "--" + m_boundary + "\r\n";
    m_parts += "Content-Disposition: form-data; name=\"" + quoted(name) + "\"\r\n";
    if (!isAscii(bytes))
        m_parts += "Content-Type: text/plain; charset=utf-8\r\n";
    m_parts += "\r\n" + bytes + "\r\n";
}

void MultipartForm::addFile(const QString &name, const QString &fileName,
    const QByteArray &content, const QByteArray &contentType)
{
    m_parts += "--" + m_boundary + "\r\n";
    m_parts += "Content-Disposition: form-data; name=\"" + quoted(name) + "\"; filename=\""
        + quoted(fileName) + "\"\r\n";
    m_parts += "Content-Type: " + contentType + "\r\n\r\n";
    m_parts += content + "\r\n";
    ++m_files;
}

QByteArray MultipartForm::contentType() const
{
    return "multipart/form-data; boundary=" + m_boundary;
}

QByteArray MultipartForm::body() const
{
    return m_parts + "--" + m_boundary + "--\r\n";
}

} // namespace vx::http
