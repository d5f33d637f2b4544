/*
 * Checks how one downloaded element becomes a history record and how a whole list is converted
 * with progress texts and pauses. The elements are parsed from JSON, so numbers, booleans and
 * nulls arrive as typed variants. The download day is passed in, which keeps the results
 * independent of the clock.
 */
#include <QJsonDocument>

#include "core/errors.h"
#include "director/director_test_support.h"
#include "projects/director/director_download.h"

using namespace vx::test;
using vx::director::directorHistoryRecord;

namespace {

QVariantMap object(const char *json)
{
    return QJsonDocument::fromJson(json).object().toVariantMap();
}

const QDate DownloadDay(2024, 6, 20);

} // namespace

TEST(DirectorConversion, ValuesBecomeTextAndNgayIsReadAsLocal)
{
    const auto full = directorHistoryRecord(object(R"({"UID":"U1","TaskID":17,"Gio":"08:30",
        "NguoiDung":"gs1","KetQua":"✔️","ChiTiet":2.5,"ChiTiet2":null,"ViTri":true,
        "BoPhan":"Kho A","PhanLoai":"Vệ sinh","HinhAnh":"http://x/1.jpg","Ngay":"2024-05-03"})"),
        DownloadDay);
    EXPECT_EQ(full.taskId, "17");
    EXPECT_EQ(full.chiTiet, "2.5");
    EXPECT_EQ(full.chiTiet2, "");
    EXPECT_EQ(full.viTri, "true");
    EXPECT_EQ(full.giaiPhap, ""); // missing
    EXPECT_EQ(full.toMap().value("Ngay").toString(), "2024-05-03T00:00:00.000");

    const auto timed = directorHistoryRecord(object(R"({"UID":"U2","Ngay":"2024-05-03 14:05:00"})"),
        DownloadDay);
    EXPECT_EQ(timed.toMap().value("Ngay").toString(), "2024-05-03T14:05:00.000");
    EXPECT_EQ(timed.taskId, "");

    // A missing or null date takes the download day at midnight.
    for (const char *json : { R"({"UID":"U3"})", R"({"UID":"U3","Ngay":null})" })
        EXPECT_EQ(directorHistoryRecord(object(json), DownloadDay).toMap().value("Ngay").toString(),
            "2024-06-20T00:00:00.000")
            << json;

    // A date that is present but unreadable throws instead of falling back to the download day.
    // The last text has the right shape, but month 13 does not exist.
    for (const char *json : { R"({"UID":"U4","Ngay":"x"})", R"({"UID":"U4","Ngay":20240503})",
             R"({"UID":"U4","Ngay":"2024-13-40"})" })
        EXPECT_THROW(directorHistoryRecord(object(json), DownloadDay), vx::FormatError) << json;
}

TEST(DirectorConversion, ProgressEveryFiftyAndBadElementsSkipped)
{
    QVariantList elements;
    for (int i = 0; i < 120; ++i)
        elements << QVariant(object(R"({"UID":"A","Ngay":"2024-05-01"})"));
    // Three elements are spoilt in different ways, so 120 - 3 = 117 records remain while the
    // element count stays 120.
    elements[3] = QVariant(); // null
    elements[7] = QVariant(QStringLiteral("text"));
    elements[60] = QVariant(object(R"({"UID":"B","Ngay":"x"})"));
    QStringList texts;
    int pauses = 0;
    const auto result = await(vx::director::convertHistory(
        elements, DownloadDay, [&](const QString &t) { texts << t; },
        [&]() -> QCoro::Task<> {
            ++pauses;
            co_return;
        }));
    EXPECT_EQ(result.elements, 120);
    EXPECT_EQ(result.records.size(), 117);
    EXPECT_EQ(texts,
        (QStringList { "Processing record 0 of 120...", "Processing record 50 of 120...",
            "Processing record 100 of 120..." }));
    // One pause for each progress text, at elements 0, 50 and 100.
    EXPECT_EQ(pauses, 3);
}
