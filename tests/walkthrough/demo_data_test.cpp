// The demo backend's data hang together: every worker any list names has a
// profile with a name, the codes are of the company's form, and the time
// sheets hold this month and the last.
#include <QDate>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSet>

#include "core/http.h"
#include "http_client.h"
#include "support/demo_backend_process.h"
#include "support/test_env.h"

using namespace vx::test;

namespace {

constexpr auto DemoDataClientKey = "vx_demo_datakey";

class DemoDataTest : public AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        base = startDemoBackend(demo, { "--client-key", DemoDataClientKey });
        ASSERT_FALSE(base.isEmpty());
        useSettings(QJsonObject { { "backend_url", base }, { "client_signing_key", DemoDataClientKey } });
    }
    void TearDown() override
    {
        vx::http::resetConnections();
        demo.kill();
        demo.waitForFinished();
        AppTest::TearDown();
    }

    QJsonArray list(const QString &path)
    {
        const auto response = await(AuthenticatedHttpClient::get(QUrl(base + path)));
        EXPECT_EQ(response.status, 200) << path.toStdString();
        const QJsonDocument doc = QJsonDocument::fromJson(response.body);
        EXPECT_TRUE(doc.isArray()) << path.toStdString() << " is not an array";
        return doc.array();
    }

    QProcess demo;
    QString base;
};

} // namespace

TEST_F(DemoDataTest, EveryListedWorkerHasANamedProfile)
{
    QHash<QString, QJsonObject> profiles;
    for (const QJsonValue &row : list("/staffbio"))
        profiles.insert(row["MaNV"].toString(), row.toObject());
    ASSERT_FALSE(profiles.isEmpty());

    const struct {
        const char *path, *key;
    } lists[] = {
        { "/stafflist/giamsat1", "MaNV" },
        { "/dscn/quanly2", "MaNV" },
        { "/chamcongcn/giamsat1", "MaNV" },
        { "/chamcongqldv/quanly2", "MaNV" },
        { "/chamcongcnthangfull", "MaNV" },
        { "/historyvitri/quanly2", "NhanVien" },
        { "/dongphuclist", "MaCN" },
    };
    for (const auto &l : lists) {
        SCOPED_TRACE(l.path);
        const QJsonArray rows = list(QString::fromLatin1(l.path));
        EXPECT_FALSE(rows.isEmpty());
        QSet<QString> missing;
        for (const QJsonValue &row : rows) {
            const QString code = row[QLatin1String(l.key)].toString();
            // A uniform line for a contract still to be signed names no worker.
            if (code.startsWith(QLatin1String("HDM-")))
                continue;
            if (!code.startsWith(QLatin1String("VX"))
                || profiles.value(code)["Ho_ten"].toString().isEmpty())
                missing << code;
        }
        EXPECT_TRUE(missing.isEmpty()) << QStringList(missing.values()).join(", ").toStdString();
    }
}

TEST_F(DemoDataTest, TimeSheetsHoldThisMonthAndTheLastAndTheLeaveHasWorkersToPick)
{
    QHash<QString, int> months;
    for (const QJsonValue &row : list("/staffbio"))
        months.insert(row["MaNV"].toString(), row["So_thang"].toInt());
    const QDate today = QDate::currentDate();
    const QString thisMonth = today.toString("yyyy-MM");
    const QString lastMonth = today.addMonths(-1).toString("yyyy-MM");
    for (const char *path : { "/chamcongcn/giamsat1", "/chamcongqldv/quanly2" }) {
        SCOPED_TRACE(path);
        QSet<QString> seen;
        QSet<QString> leaveCandidates, newcomers;
        for (const QJsonValue &row : list(QString::fromLatin1(path))) {
            const QString month = row["Ngay"].toString().left(7);
            seen << month;
            const QString code = row["MaNV"].toString();
            if (month == thisMonth && code.startsWith(QLatin1String("VX")))
                (months.value(code) > 12 ? leaveCandidates : newcomers) << code;
        }
        EXPECT_TRUE(seen.contains(thisMonth));
        EXPECT_TRUE(seen.contains(lastMonth));
        // Some earn the automatic leave, some are too new for it.
        EXPECT_GE(leaveCandidates.size(), 2);
        EXPECT_GE(newcomers.size(), 1);
    }
}
