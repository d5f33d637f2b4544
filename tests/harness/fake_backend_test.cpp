/*
 * Sends real HTTP requests to FakeBackend and checks what it answered and recorded. Each test
 * scripts a route, sends through a QNetworkAccessManager, waits until the reply has finished and
 * only then reads the recorded requests, so the record is complete by that time.
 */
#include <QHttpMultiPart>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QCoroNetworkReply>

#include "support/fake_backend.h"
#include "support/test_env.h"

using namespace vx::test;

TEST(FakeBackend, RecordsTheRawRequestLineHeadersAndBody)
{
    FakeBackend backend;
    backend.on("POST", "/loginweb/.*", Reply::text("OK@Demo"));

    QNetworkAccessManager nam;
    QNetworkRequest request(QUrl(backend.baseUrl() + "/loginweb/a%2Bb%2Fc%3D?q=x%2By"));
    request.setRawHeader("X-Timestamp", "1700000000000");
    request.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
    QNetworkReply *reply = nam.post(request, QByteArray("{\"a\":1}"));
    ASSERT_TRUE(waitUntil([&] { return reply->isFinished(); }));
    EXPECT_EQ(reply->readAll(), "OK@Demo");
    reply->deleteLater();

    const auto seen = backend.requests();
    ASSERT_EQ(seen.size(), 1);
    // The request line keeps the escapes as they were sent, while path and query are decoded: %2B
    // becomes +, %2F becomes / and %3D becomes =. Only the raw line can tell an escaped slash from
    // one that separates segments.
    EXPECT_EQ(seen[0].requestLine, "POST /loginweb/a%2Bb%2Fc%3D?q=x%2By HTTP/1.1");
    EXPECT_EQ(seen[0].path, "/loginweb/a+b/c=");
    EXPECT_EQ(seen[0].query.value("q"), "x+y");
    EXPECT_EQ(seen[0].header("x-timestamp"), "1700000000000");
    EXPECT_EQ(seen[0].body, "{\"a\":1}");
}

TEST(FakeBackend, UnscriptedRoutesAnswer404AndMultipartPartsAreKept)
{
    FakeBackend backend;
    backend.on("POST", "/upload", Reply::text("saved"));
    QNetworkAccessManager nam;

    QNetworkReply *missing = nam.get(QNetworkRequest(QUrl(backend.baseUrl() + "/nothing")));
    ASSERT_TRUE(waitUntil([&] { return missing->isFinished(); }));
    EXPECT_EQ(missing->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 404);
    missing->deleteLater();

    auto *multi = new QHttpMultiPart(QHttpMultiPart::FormDataType);
    QHttpPart field;
    field.setHeader(QNetworkRequest::ContentDispositionHeader, "form-data; name=\"UID\"");
    field.setBody("42");
    QHttpPart file;
    file.setHeader(QNetworkRequest::ContentDispositionHeader,
                   "form-data; name=\"HinhAnh\"; filename=\"a.jpg\"");
    file.setHeader(QNetworkRequest::ContentTypeHeader, "image/jpeg");
    file.setBody("JPEGDATA");
    multi->append(field);
    multi->append(file);
    QNetworkReply *upload = nam.post(QNetworkRequest(QUrl(backend.baseUrl() + "/upload")), multi);
    // The access manager does not take ownership of the multipart and reads it while sending, so
    // it must live as long as the reply; as the reply's child it is deleted together with it.
    multi->setParent(upload);
    ASSERT_TRUE(waitUntil([&] { return upload->isFinished(); }));
    upload->deleteLater();

    const auto seen = backend.requestsTo("/upload");
    ASSERT_EQ(seen.size(), 1);
    ASSERT_EQ(seen[0].parts.size(), 2);
    // Looked up by name, so the order in which the parts were recorded does not matter.
    QMap<QString, RecordedRequest::Part> parts;
    for (const auto &p : seen[0].parts)
        parts.insert(p.name, p);
    EXPECT_EQ(parts["UID"].content, "42");
    EXPECT_EQ(parts["HinhAnh"].filename, "a.jpg");
    EXPECT_EQ(parts["HinhAnh"].contentType, "image/jpeg");
    EXPECT_EQ(parts["HinhAnh"].content, "JPEGDATA");
}
