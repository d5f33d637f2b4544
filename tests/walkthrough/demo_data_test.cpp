// The demo backend's data hang together: every worker any list names has a
// profile with a name, the codes are of the company's form, and the time
// sheets hold this month and the last. On the hotel-supply side it serves
// back what the program sent during the run, its orders name its customers,
// every warehouse has a map, and its settings give each user one branch.
// Its figures agree with each other: orders with their lines, batches with
// their stock state, contract costs with their cost lines, one spelling of a
// project everywhere, and warehouse movements in the past.
#include <QDate>
#include <QDateTime>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>

#include "core/http.h"
#include "hotel/hub/hs_customer_editor.h"
#include "hotel/hub/hs_customers.h"
#include "hotel/hub/hs_goods.h"
#include "hotel/hub/hs_sync.h"
#include "hotel/warehouse/warehouse_ops.h"
#include "session/http_client.h"
#include "support/db_test_support.h"
#include "support/demo_backend_process.h"
#include "support/test_env.h"

using namespace vx::test;

namespace {

// Given to the demo backend on its command line and to the program through its settings. Both
// sides must hold the same value, which is why both fixtures take it from here.
constexpr auto DemoDataClientKey = "vx_demo_datakey";

// Starts a demo backend process of its own for each test and reads its lists over HTTP, the way
// the program does, so no test sees changes made by another.
class DemoDataTest : public AppTest {
protected:
    // The backend has to start first, because the settings need the address it answers on. An
    // empty address means it did not start, and the test stops there.
    void SetUp() override
    {
        AppTest::SetUp();
        base = startDemoBackend(demo, { "--client-key", DemoDataClientKey });
        ASSERT_FALSE(base.isEmpty());
        useSettings(QJsonObject { { "backend_url", base }, { "client_signing_key", DemoDataClientKey } });
    }
    // The connections are dropped before the process they lead to is killed. Waiting for its end
    // keeps the QProcess member from being destroyed while the process still runs, and the base
    // class cleans up last.
    void TearDown() override
    {
        vx::http::resetConnections();
        demo.kill();
        demo.waitForFinished();
        AppTest::TearDown();
    }

    // A failed request or a body that is no array is recorded as a failure but still returns, with
    // an empty array in the second case. Loops over the result then do nothing, so callers that
    // need rows check for them.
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
    // Indexed by worker code, so each list below can be checked against the profiles without
    // downloading them again. Should a code appear twice, its later row wins.
    QHash<QString, QJsonObject> profiles;
    for (const QJsonValue &row : list("/staffbio"))
        profiles.insert(row["MaNV"].toString(), row.toObject());
    ASSERT_FALSE(profiles.isEmpty());

    // The lists do not agree on the field that holds the worker's code, so each path carries its
    // own key.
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
        // A set, because a worker may appear on many rows of a list and should be reported once.
        QSet<QString> missing;
        for (const QJsonValue &row : rows) {
            const QString code = row[QLatin1String(l.key)].toString();
            // A uniform line for a contract still to be signed names no worker.
            if (code.startsWith(QLatin1String("HDM-")))
                continue;
            // A code without a profile gets an empty object from value(), whose name is empty too,
            // so one test covers both an unknown worker and a profile without a name.
            if (!code.startsWith(QLatin1String("VX"))
                || profiles.value(code)["Ho_ten"].toString().isEmpty())
                missing << code;
        }
        EXPECT_TRUE(missing.isEmpty()) << QStringList(missing.values()).join(", ").toStdString();
    }
}

TEST_F(DemoDataTest, TimeSheetsHoldThisMonthAndTheLastAndTheLeaveHasWorkersToPick)
{
    // How many months each worker has been employed, by code; it decides below who is due the
    // leave. A code without a profile reads as 0 and so counts as a newcomer.
    QHash<QString, int> months;
    for (const QJsonValue &row : list("/staffbio"))
        months.insert(row["MaNV"].toString(), row["So_thang"].toInt());
    const QDate today = QDate::currentDate();
    const QString thisMonth = today.toString("yyyy-MM");
    // addMonths() moves to the last valid day when the month before is shorter, so 31 March gives
    // the end of February and never skips a month.
    const QString lastMonth = today.addMonths(-1).toString("yyyy-MM");
    for (const char *path : { "/chamcongcn/giamsat1", "/chamcongqldv/quanly2" }) {
        SCOPED_TRACE(path);
        QSet<QString> seen;
        QSet<QString> leaveCandidates, newcomers;
        for (const QJsonValue &row : list(QString::fromLatin1(path))) {
            // The first seven characters of an ISO date are its month: 2024-12-05 gives 2024-12,
            // the same form as the two months above.
            const QString month = row["Ngay"].toString().left(7);
            seen << month;
            const QString code = row["MaNV"].toString();
            // The leave needs more than 12 months: a worker with 13 is a candidate, one with
            // exactly 12 is a newcomer. Just this month's rows count, and the sets keep a worker
            // with many days as one.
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

TEST_F(DemoDataTest, AttendanceRecordsWriteTheirTimesWithSeconds)
{
    // Anchored at both ends, so a time without its seconds, such as 07:30, does not match. It
    // checks the form, not the range of the numbers.
    static const QRegularExpression time(QStringLiteral("^\\d{2}:\\d{2}:\\d{2}$"));
    int seen = 0;
    for (const QJsonValue &row : list("/chamcongls/quanly2"))
        for (const char *key : { "BatDau", "KetThuc", "GioLamBatDau", "GioLamKetThuc" }) {
            const QString text = row[QLatin1String(key)].toString();
            if (text.isEmpty())
                continue;
            // Empty times are passed over, so the count makes sure that at least one real time was
            // checked; without it a list of blanks would succeed.
            ++seen;
            EXPECT_TRUE(time.match(text).hasMatch()) << key << " " << text.toStdString();
        }
    EXPECT_GT(seen, 0);
}

namespace {

// A figure of a row; an absent one counts as 0.
double figure(const QJsonValue &row, const char *key)
{
    return row[QLatin1String(key)].toDouble();
}

QString textOf(const QJsonValue &row, const char *key)
{
    // A JSON number gives an empty string here, not its digits, so a field has to be sent as text
    // to be seen.
    return row[QLatin1String(key)].toString();
}

} // namespace

TEST_F(DemoDataTest, EveryOrderHasLinesThatAddUpToItsTotal)
{
    // Orders and lines come in separate downloads. Each pair must agree by itself, so the lines
    // are asked for with the same user and the same scope as the orders.
    const struct {
        const char *orders, *lines;
    } downloads[] = {
        { "/hoteldonhang/quanly2", "/hotelchitietdon/quanly2" },
        { "/hoteldonhang/giamsat1", "/hotelchitietdon/giamsat1" },
        { "/hoteldonhangall/quanly2", "/hotelchitietdonall/quanly2" },
    };
    for (const auto &d : downloads) {
        SCOPED_TRACE(d.orders);
        // Amounts and line counts are gathered by order number before the orders are read, so each
        // order is then settled by a lookup. The counts tell an order without lines from one whose
        // lines add up to 0.
        QHash<QString, double> sums;
        QHash<QString, int> counts;
        QStringList badLines;
        for (const QJsonValue &l : list(QString::fromLatin1(d.lines))) {
            const QString number = textOf(l, "soPhieu");
            sums[number] += figure(l, "thanhTien");
            ++counts[number];
            // The amounts are compared exactly, without a tolerance. That works for whole amounts,
            // which a double holds without error up to 2^53.
            if (figure(l, "thanhTien") != figure(l, "donGia") * figure(l, "soLuongYeuCau"))
                badLines << textOf(l, "uid");
        }
        EXPECT_TRUE(badLines.isEmpty()) << "price × quantity ≠ amount: " << badLines.join(", ").toStdString();
        // Faults are collected by kind and reported after the loop, so one run names all the
        // orders concerned. An order without lines but with a total appears under two kinds, since
        // its lines add up to 0.
        QStringList bare, zero, mismatched, vat;
        const QJsonArray orders = list(QString::fromLatin1(d.orders));
        ASSERT_FALSE(orders.isEmpty());
        for (const QJsonValue &o : orders) {
            const QString number = textOf(o, "soPhieu");
            const double total = figure(o, "tongTien");
            if (!counts.contains(number))
                bare << number;
            if (total <= 0)
                zero << number;
            else if (total != sums.value(number))
                mismatched << number + QStringLiteral(" (%1 vs %2)").arg(total, 0, 'f', 0).arg(sums.value(number), 0, 'f', 0);
            // The grand total is the order's total plus its VAT: 1,000,000 with 100,000 VAT must
            // give 1,100,000. An order without a VAT figure must have equal totals.
            if (figure(o, "tongCong") != total + figure(o, "vat10"))
                vat << number;
        }
        EXPECT_TRUE(bare.isEmpty()) << "no lines: " << bare.join(", ").toStdString();
        EXPECT_TRUE(zero.isEmpty()) << "no total: " << zero.join(", ").toStdString();
        EXPECT_TRUE(mismatched.isEmpty()) << "total ≠ lines: " << mismatched.join(", ").toStdString();
        EXPECT_TRUE(vat.isEmpty()) << "total + VAT ≠ grand total: " << vat.join(", ").toStdString();
    }
}

TEST_F(DemoDataTest, ABatchIsOutOfStockExactlyWhenNothingIsLeft)
{
    const QJsonArray batches = list("/hotellohang/");
    ASSERT_FALSE(batches.isEmpty());
    QStringList wrong;
    int empty = 0;
    for (const QJsonValue &b : batches) {
        const double left = figure(b, "soLuongHienTai");
        const QString status = textOf(b, "trangThai");
        empty += left == 0;
        const bool out = status == QStringLiteral("Hết hàng");
        const bool low = status == QStringLiteral("Sắp hết");
        // The first half fails in both directions: a batch with stock marked as out, and an empty
        // one with any other status. The second wants a batch marked as running low to be below
        // its first quantity, so 5 of 40 passes and 40 of 40 does not.
        if (out != (left == 0) || (low && left >= figure(b, "soLuongBanDau")))
            wrong << textOf(b, "loHangID") + QStringLiteral(" %1 %2").arg(left).arg(status);
    }
    EXPECT_GT(empty, 0); // the map still shows empty batches
    EXPECT_TRUE(wrong.isEmpty()) << wrong.join(", ").toStdString();
}

// Each cost of a contract is what its cost lines of that kind add up to, and
// each contract has its own address.
TEST_F(DemoDataTest, ContractCostsAreTheirCostLinesAndEachContractHasItsAddress)
{
    // Ties each cost field of a contract to the list that explains it. The amount field differs
    // from list to list, in places even between similar names, so it is given with each path.
    const struct {
        const char *cost, *path, *amount;
    } kinds[] = {
        { "chiPhiVatLieu", "/hdvattu/", "thanhTien" },
        { "chiPhiCVDinhKy", "/hddinhky/", "thanhTien" },
        { "chiPhiLeTetTCa", "/hdletettc/", "thanhTienTrenThang" },
        { "chiPhiPhuCap", "/hdphucap/", "thanhTienTrenThang" },
        { "chiPhiNgoaiGiao", "/hdngoaigiao/", "thanhTienTrenThang" },
        { "chiPhiMayMoc", "/hdmaymoc/", "thanhTienThang" },
        { "chiPhiLuong", "/hdluong/", "thanhTien" },
    };
    for (const char *user : { "quanly2", "dichvu4" }) {
        SCOPED_TRACE(user);
        const QJsonArray contracts = list(QStringLiteral("/hdhopdong/") + QLatin1String(user));
        // Two contracts at least, or the check for distinct addresses would prove nothing.
        ASSERT_GE(contracts.size(), 2);
        QSet<QString> addresses;
        for (const QJsonValue &c : contracts)
            addresses << textOf(c, "diaChi");
        // Duplicates fall together in the set, so equal sizes mean that no address is shared. A
        // missing address is an empty string in the set, which the next check catches.
        EXPECT_EQ(addresses.size(), contracts.size());
        EXPECT_FALSE(addresses.contains(QString()));
        for (const auto &k : kinds) {
            QHash<QString, double> sums;
            // Lines refer to their contract through hopDongID, which holds the contract's uid. The
            // sums are built once for each kind and user and then looked up for each contract.
            for (const QJsonValue &l : list(QLatin1String(k.path) + QLatin1String(user)))
                sums[textOf(l, "hopDongID")] += figure(l, k.amount);
            // A contract without lines of this kind has a sum of 0, so its cost must be 0 or
            // absent too.
            for (const QJsonValue &c : contracts)
                EXPECT_EQ(figure(c, k.cost), sums.value(textOf(c, "uid")))
                    << textOf(c, "uid").toStdString() << " " << k.cost;
        }
    }
}

// A project is written the same way on every list that names it: no two
// names are the same words in another order ("An Bình" and "Bình An").
TEST_F(DemoDataTest, ProjectNamesAreWrittenOneWayOnEveryList)
{
    const struct {
        const char *path, *key;
    } lists[] = {
        { "/projectlist/quanly2", "BoPhan" },
        { "/historybaocao/quanly2", "BoPhan" },
        { "/historybaocao2/quanly2", "BoPhan" },
        { "/historyvitri/quanly2", "BoPhan" },
        { "/hdhopdong/dichvu4", "tenHopDong" },
    };
    // From a name's words, in lower case and sorted, to the spellings found for them. One spelling
    // used on several lists is stored once, so a second entry is a real difference.
    QHash<QString, QSet<QString>> byWords;
    QHash<QString, QString> seenOn;
    for (const auto &l : lists)
        for (const QJsonValue &row : list(QString::fromLatin1(l.path))) {
            const QString name = textOf(row, l.key);
            if (name.isEmpty())
                continue;
            // "Bình An" and "An Bình" both become "an bình" and meet under one key. Lower case
            // makes names that differ in capitals alone meet there as well, and repeated spaces
            // are dropped.
            QStringList words = name.toLower().split(u' ', Qt::SkipEmptyParts);
            words.sort();
            byWords[words.join(u' ')] << name;
            // Remembers for the failure message where a spelling was met; a name on several lists
            // shows the last of them.
            seenOn.insert(name, QString::fromLatin1(l.path));
        }
    // At least five different projects are needed, so that lists without names cannot pass
    // unnoticed.
    EXPECT_GT(byWords.size(), 4);
    for (auto it = byWords.begin(); it != byWords.end(); ++it) {
        QStringList spelt;
        for (const QString &name : it.value())
            spelt << name + QStringLiteral(" (") + seenOn.value(name) + u')';
        EXPECT_EQ(it.value().size(), 1) << spelt.join(", ").toStdString();
    }
}

// The warehouse's receipts, issues and deliveries happened: none later than
// now, each time with its seconds, as the program writes its own.
TEST_F(DemoDataTest, WarehouseMovementsLieInThePastWithSeconds)
{
    static const QRegularExpression clock(QStringLiteral("^\\d{2}:\\d{2}:\\d{2}$"));
    for (const char *path : { "/hotelgiaodichkho/", "/hotelgiaohang/" }) {
        SCOPED_TRACE(path);
        const QJsonArray rows = list(QString::fromLatin1(path));
        // Read after the download, so a movement that the backend stamped at the moment of
        // answering is not taken for a future one.
        const QDateTime now = QDateTime::currentDateTime();
        ASSERT_FALSE(rows.isEmpty());
        QStringList unclocked, ahead;
        for (const QJsonValue &row : rows) {
            const QString day = textOf(row, "ngay"), time = textOf(row, "gio");
            // The two lists name their rows by different fields. The absent one reads as an empty
            // string, so joining both gives a usable name for the message in either case.
            const QString id = textOf(row, "giaoDichID") + textOf(row, "uid");
            if (!clock.match(time).hasMatch()) {
                unclocked << id + u' ' + time;
                // A time that fails the pattern is reported once, as unclocked, and not again as
                // lying ahead.
                continue;
            }
            const QDateTime at(QDate::fromString(day, Qt::ISODate), QTime::fromString(time, QStringLiteral("HH:mm:ss")));
            // A day that cannot be parsed makes the whole moment invalid, and it is reported along
            // with the future ones instead of slipping through the comparison.
            if (!at.isValid() || at > now)
                ahead << id + u' ' + day + u' ' + time;
        }
        EXPECT_TRUE(unclocked.isEmpty()) << unclocked.join(", ").toStdString();
        EXPECT_TRUE(ahead.isEmpty()) << ahead.join(", ").toStdString();
    }
}

// Field reports, as the program writes them, carry hours and minutes; none
// of today's is later than now.
TEST_F(DemoDataTest, TodaysFieldReportsLieInThePast)
{
    for (const char *path : { "/historybaocao/quanly2", "/historybaocao2/quanly2" }) {
        SCOPED_TRACE(path);
        const QJsonArray rows = list(QString::fromLatin1(path));
        // One reading of the clock gives both the day and the limit, so the two cannot fall on
        // different sides of midnight.
        const QDateTime now = QDateTime::currentDateTime();
        const QString today = now.date().toString(Qt::ISODate);
        QStringList ahead;
        int todays = 0;
        for (const QJsonValue &row : rows) {
            // Cut to ten characters so that a date followed by a time still compares equal to
            // today's.
            const QString day = textOf(row, "Ngay").left(10);
            if (day != today)
                continue;
            ++todays;
            const QTime time = QTime::fromString(textOf(row, "Gio"), QStringLiteral("HH:mm"));
            // Reports carry no seconds, so one written in the current minute reads as the start of
            // that minute and is not ahead.
            if (!time.isValid() || QDateTime(now.date(), time) > now)
                ahead << textOf(row, "UID") + u' ' + textOf(row, "Gio");
        }
        // The demo must hold a report of today in both lists, otherwise the comparison with the
        // clock would never be made.
        EXPECT_GT(todays, 0);
        EXPECT_TRUE(ahead.isEmpty()) << ahead.join(", ").toStdString();
    }
}

// The manager's time sheets keep each day's value in PhanLoai, as the
// time-sheet screens write it and the payroll adds it up: "1.0" for a day
// worked or on leave, "0.5" for half a day.
TEST_F(DemoDataTest, TimeSheetsCarryTheDayValueOfTheirCodes)
{
    // What each attendance code is worth. A code that is not listed here is expected to be worth
    // 0, through the default of the lookup below.
    const QHash<QString, double> values { { "X", 1.0 }, { "P", 1.0 }, { "X/2", 0.5 } };
    QSet<QString> seen;
    double worked = 0;
    for (const QJsonValue &row : list("/chamcongqldv/quanly2")) {
        const QString code = textOf(row, "CongThuongChu");
        // The type is checked first because a JSON number would read as an empty string below, and
        // the failure would then point at the wrong cause.
        ASSERT_TRUE(row["PhanLoai"].isString()) << textOf(row, "UID").toStdString();
        bool number = false;
        const double value = textOf(row, "PhanLoai").toDouble(&number);
        ASSERT_TRUE(number) << textOf(row, "UID").toStdString() << " " << textOf(row, "PhanLoai").toStdString();
        EXPECT_EQ(value, values.value(code, 0.0)) << code.toStdString();
        // The text is kept as well as the value, since "1" and "1.0" are equal as numbers but the
        // sheets must hold the second spelling.
        seen << textOf(row, "PhanLoai");
        worked += value;
    }
    EXPECT_TRUE(seen.contains("1.0"));
    EXPECT_TRUE(seen.contains("0.5"));
    EXPECT_GT(worked, 0);
}

// The month's check-ins hold only the days gone by: last month whole, this
// month up to yesterday, none of a month to come.
TEST_F(DemoDataTest, TheAttendanceMonthHoldsNoDayFromTodayOn)
{
    const QDate today = QDate::currentDate();
    // Posts the month, branch and user as a JSON body and returns the rows. The given day can be
    // any day of the wanted month, as no more than its year and month are sent.
    const auto month = [&](QDate day) {
        const QByteArray body = QJsonDocument(QJsonObject { { "month", day.toString("yyyy-MM") },
                                                  { "branch", "Tất cả" }, { "username", "quanly2" } })
                                    .toJson(QJsonDocument::Compact);
        const auto response = await(vx::http::post(QUrl(base + "/chamcongthangb1/"), body,
            { { "Content-Type", "application/json" } }));
        EXPECT_EQ(response.status, 200);
        return QJsonDocument::fromJson(response.body).array();
    };
    QStringList ahead;
    // Today itself already counts as ahead. No minimum of rows is asked for, because on the first
    // day of a month the list is rightly empty.
    for (const QJsonValue &row : month(today))
        if (QDate::fromString(textOf(row, "NgayGhi"), Qt::ISODate) >= today)
            ahead << textOf(row, "UID");
    EXPECT_TRUE(ahead.isEmpty()) << ahead.join(", ").toStdString();
    int lastDay = 0;
    for (const QJsonValue &row : month(today.addMonths(-1)))
        lastDay = std::max(lastDay, QDate::fromString(textOf(row, "NgayGhi"), Qt::ISODate).day());
    // The latest check-in of last month must fall on the 26th or later, which even a February of
    // 28 days can meet with its final two days empty.
    EXPECT_GE(lastDay, 26);
    EXPECT_TRUE(month(today.addMonths(1)).isEmpty());
}

// ---------------------------------------------------------------- hotel supply

namespace {

namespace data = vx::data;

// The program's own calls against the demo, with a database of the test's.
class HotelDemoDataTest : public DbTest {
protected:
    // Like the fixture above, but built on the database test: the sync calls store what they
    // download in the test's database, and the tests read it back through db().
    void SetUp() override
    {
        DbTest::SetUp();
        base = startDemoBackend(demo, { "--client-key", DemoDataClientKey });
        ASSERT_FALSE(base.isEmpty());
        useSettings(QJsonObject { { "backend_url", base }, { "client_signing_key", DemoDataClientKey } });
    }
    void TearDown() override
    {
        vx::http::resetConnections();
        demo.kill();
        demo.waitForFinished();
        DbTest::TearDown();
    }

    // For requests that must succeed. One that is meant to be refused has to be sent directly,
    // since any status but 200 fails here.
    void post(const QByteArray &path, const QByteArray &body)
    {
        const auto response = run(vx::http::post(QUrl(base + QString::fromLatin1(path)), body,
            { { QByteArrayLiteral("Content-Type"), QByteArrayLiteral("application/json") } }));
        EXPECT_EQ(response.status, 200) << path.toStdString() << ": " << response.body.toStdString();
    }

    QProcess demo;
    QString base;
};

// Gives nothing when the customer is absent. The callers assert that it is there before they read
// through the result, because reading an empty optional is undefined.
std::optional<data::KhachHangModel> customerOf(const QList<data::KhachHangModel> &rows, const QString &uid)
{
    for (const auto &c : rows)
        if (c.uid == uid)
            return c;
    return std::nullopt;
}

// A complete batch in which the id, the place and the quantity left vary. The first quantity is
// fixed at 40, so a batch made with 40 is untouched.
data::LoHangModel batch(const QString &id, const QString &location, double quantity)
{
    data::LoHangModel b;
    b.loHangID = id;
    b.soLuongBanDau = 40;
    b.soLuongHienTai = quantity;
    b.ngayNhap = QStringLiteral("2026-01-05");
    b.ngayCapNhat = QStringLiteral("2026-01-05 10:00:00");
    b.hanSuDung = 12;
    b.trangThai = QStringLiteral("Bình thường");
    b.maHangID = QStringLiteral("HS001");
    b.khoHangID = QStringLiteral("KHO1");
    b.khuVucKhoID = location;
    return b;
}

} // namespace

TEST_F(HotelDemoDataTest, WhatTheProgramSendsComesBackInTheNextDownload)
{
    const QString user = QStringLiteral("quanly2");
    // Customers: a demo customer edited, a new one, and a contact of it.
    vx::hotel::CustomerBody edited;
    // The body carries the uid and the two changed fields and nothing more; the last argument of
    // submitCustomer tells an edit, true, from a new customer, false.
    edited.set("uid", QStringLiteral("KH001"));
    edited.set("tenDuAn", QStringLiteral("Khách sạn Hoa Sen (mới)"));
    edited.set("diaChi", QStringLiteral("14 Lê Lợi, Quận 1, TP.HCM"));
    run(vx::hotel::submitCustomer(edited, true));
    vx::hotel::CustomerBody fresh = vx::hotel::newCustomerBody(user);
    fresh.set("tenDuAn", QStringLiteral("Nhà nghỉ Bến Thành"));
    run(vx::hotel::submitCustomer(fresh, false));
    // The uid comes with the new body and is not chosen by the test, so it is read back here to
    // tie the contact to this customer and to find both again after the download.
    const QString freshUid = *fresh.value(QStringLiteral("uid"));
    vx::hotel::KhachHangContactDraft contact;
    contact.uid = QStringLiteral("con_1_1");
    // A contact points to its customer through boPhan, which holds the customer's uid.
    contact.boPhan = freshUid;
    contact.nguoiDung = user;
    contact.hoTen = QStringLiteral("Lê Thị Hoa");
    post("/hotelcontactmoi", contact.toJson());
    // A second create of the same customer is refused.
    const auto twice = run(vx::http::post(QUrl(base + "/hotelkhachhangmoi"), fresh.toJson(),
        { { QByteArrayLiteral("Content-Type"), QByteArrayLiteral("application/json") } }));
    EXPECT_EQ(twice.status, 409);

    // Goods: a new product and an edit of a demo one.
    data::DSHangModel product;
    product.uid = QStringLiteral("NK-MOI - Khăn mặt");
    product.maNhapKho = QStringLiteral("NK-MOI");
    product.tenSanPham = QStringLiteral("Khăn mặt");
    product.hangTieuHao = true;
    run(vx::hotel::postGoods(product));
    // Just the uid and the new name are set. HS002 is already in the demo's goods, so this must
    // change that product and not add another.
    data::DSHangModel renamed;
    renamed.uid = QStringLiteral("HS002");
    renamed.tenSanPham = QStringLiteral("Dầu gội 50ml");
    run(vx::hotel::postGoods(renamed));

    // Stock: a batch received, then moved; a demo batch and a branch batch
    // moved; an issue from the moved demo batch that posts its old location.
    const data::LoHangModel received = batch(QStringLiteral("LO-NHAN-1"), QStringLiteral("KHO1-T1"), 40);
    post("/hotelnewlohang/LO-NHAN-1", received.toMap().toJsonBytes());
    const struct {
        const char *batch, *to;
    } moves[] = { { "LO-NHAN-1", "KHO1-T1-B1" }, { "LO-1002", "KHO1-T1-F1" }, { "HN-LO-001", "HN-A-N1" } };
    for (const auto &m : moves)
        EXPECT_EQ(run(vx::warehouse::postTransfer(m.batch, m.to)).status, 200) << m.batch;
    // Brings the demo's batches into the local database, so that LO-1002 can be read with its real
    // quantity before the issue is made up from it.
    run(vx::hotel::syncLoHang());
    data::LoHangModel issued = *run(db().getLoHangById(QStringLiteral("LO-1002")));
    const double before = *issued.soLuongHienTai;
    // The issue takes 2.5 pieces, and the expected stock is worked out from the quantity
    // downloaded, so the test does not depend on the demo's own number.
    issued.soLuongHienTai = before - 2.5;
    issued.khuVucKhoID = QStringLiteral("KHO1-T1"); // what the issue screen held before the move
    post("/hotelupdatelohang/LO-1002", issued.toMap().toJsonBytes());

    // The four downloads come after all the changes. What is checked below therefore went to the
    // backend and back, and is not a local copy the test wrote itself.
    run(vx::hotel::syncKhachHang(user));
    run(vx::hotel::syncKhachHangContact(user));
    run(vx::hotel::syncDSHang());
    run(vx::hotel::syncLoHang());

    const auto customers = run(db().getAllKhachHang());
    ASSERT_TRUE(customerOf(customers, "KH001"));
    EXPECT_EQ(customerOf(customers, "KH001")->tenDuAn, "Khách sạn Hoa Sen (mới)");
    EXPECT_EQ(customerOf(customers, "KH001")->diaChi, "14 Lê Lợi, Quận 1, TP.HCM");
    EXPECT_EQ(customerOf(customers, "KH001")->loaiCongTrinh, "Khách sạn 4 sao"); // not in the body: kept
    ASSERT_TRUE(customerOf(customers, freshUid));
    EXPECT_EQ(customerOf(customers, freshUid)->tenDuAn, "Nhà nghỉ Bến Thành");
    bool contactBack = false;
    for (const auto &c : run(db().getAllKhachHangContact()))
        contactBack |= c.uid == "con_1_1" && c.boPhan == freshUid && c.hoTen == "Lê Thị Hoa";
    EXPECT_TRUE(contactBack);

    QHash<QString, data::DSHangModel> goods;
    for (const auto &g : run(db().getAllDSHang()))
        goods.insert(g.uid.value_or(QString()), g);
    EXPECT_EQ(goods.value("NK-MOI - Khăn mặt").tenSanPham, "Khăn mặt");
    EXPECT_EQ(goods.value("NK-MOI - Khăn mặt").hangTieuHao, true);
    EXPECT_EQ(goods.value("HS002").tenSanPham, "Dầu gội 50ml");
    // A product that nobody touched keeps its name, so the edit of HS002 did not spill over to its
    // neighbours.
    EXPECT_EQ(goods.value("HS001").tenSanPham, "Kem đánh răng 250g");

    // For LO-1002 this shows that the move wins: the issue posted the old place KHO1-T1
    // afterwards, yet the batch must still be at KHO1-T1-F1.
    for (const auto &m : moves)
        EXPECT_EQ(run(db().getLoHangById(m.batch))->khuVucKhoID, m.to) << m.batch;
    // The other half of the same request: its quantity is taken over even though its place is not.
    EXPECT_EQ(run(db().getLoHangById("LO-1002"))->soLuongHienTai, before - 2.5);
    EXPECT_EQ(run(db().getLoHangById("LO-NHAN-1"))->soLuongHienTai, 40);
}

TEST_F(HotelDemoDataTest, OrdersNameListedCustomersAndEveryWarehouseHasShelvesWithBatches)
{
    // The customer editor's sharing list asks for the user names unsigned.
    EXPECT_TRUE(run(vx::hotel::fetchUserList()).contains("giamsat1"));

    // The order cards show the customer's name from `tenKhachHang2`.
    run(vx::hotel::syncDonHang("quanly2"));
    const auto orders = run(db().getAllDonHang());
    ASSERT_FALSE(orders.isEmpty());
    // The summaries pick an order's branch from `thoiGianDatHang`; they show
    // the last month's orders first.
    const QSet<QString> branches { "HN", "HN2", "SG", "DN", "ĐN", "NT" };
    // ISO dates sort as text in the order of time, so the limit of 31 days ago can be compared
    // with an order's date without parsing it.
    const QString monthAgo = QDate::currentDate().addDays(-31).toString(Qt::ISODate);
    QStringList unnamed, unbranched;
    int recent = 0;
    for (const auto &o : orders) {
        // The name is required of all the orders, whatever their age; the branch is asked for
        // further down, of the recent ones alone.
        if (o.tenKhachHang2.value_or(QString()).isEmpty())
            unnamed << o.soPhieu.value_or(QString());
        if (o.ngay.value_or(QString()).left(10) < monthAgo)
            continue;
        ++recent;
        if (!branches.contains(o.thoiGianDatHang.value_or(QString())))
            unbranched << o.soPhieu.value_or(QString());
    }
    EXPECT_GT(recent, 0);
    EXPECT_TRUE(unnamed.isEmpty()) << unnamed.join(", ").toStdString();
    EXPECT_TRUE(unbranched.isEmpty()) << unbranched.join(", ").toStdString();

    // Warehouses, floors, shelf places and batches are four separate downloads. The loop below
    // joins them in the local database, so all four must be in before it starts.
    run(vx::hotel::syncKho());
    run(vx::hotel::syncKhuVucKho());
    run(vx::hotel::syncKhuVucKhoChiTiet());
    run(vx::hotel::syncLoHang());
    const auto warehouses = run(db().getAllKho());
    ASSERT_GE(warehouses.size(), 5);
    for (const auto &kho : warehouses) {
        const QString id = kho.khoHangID.value_or(QString());
        SCOPED_TRACE(id.toStdString());
        QSet<QString> rooms, shelves, locations;
        // Walks from the warehouse to its floors and from each floor to its places, collecting
        // rooms, shelves and place ids over the whole warehouse.
        for (const auto &floor : run(db().getKhuVucKhoByKhoID(id)))
            for (const auto &spot : run(db().getKhuVucKhoChiTietByKhuVucKhoID(floor.khuVucKhoID.value_or(QString())))) {
                rooms << spot.phong.value_or(QString());
                shelves << spot.ke.value_or(QString());
                locations << spot.chiTietID.value_or(QString());
            }
        EXPECT_FALSE(rooms.isEmpty());
        EXPECT_FALSE(shelves.isEmpty());
        int onShelves = 0;
        // A batch on a shelf holds the id of the place in khuVucKhoID, the field that otherwise
        // names a floor. Counting the matches with the place ids finds the batches the warehouse
        // map can put on a shelf.
        for (const auto &b : run(db().getAllLoHangByKhoID(id)))
            onShelves += locations.contains(b.khuVucKhoID.value_or(QString()));
        EXPECT_GT(onShelves, 0);
    }
}

// Reads the settings file from the source tree and needs no backend. It gathers each user's
// branches from four settings, which store them in different shapes, and then wants a single
// branch for each user.
TEST(DemoSettings, EachDemoUserHasOneBranchAcrossTheHotelSettings)
{
    QFile file(QStringLiteral(VX_SOURCE_DIR "/tools/demo_backend/demo_settings.json"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QJsonObject settings = QJsonDocument::fromJson(file.readAll()).object();
    QHash<QString, QSet<QString>> branches;
    for (const QJsonValue &pair : settings["hotelOrderBranchByUser"].toArray())
        branches[pair[0].toString()] << pair[1].toString();
    // These rows hold the user first and the branch third, unlike the pairs above.
    for (const QJsonValue &row : settings["hotelXnkStaffCodes"].toArray())
        branches[row[0].toString()] << row[2].toString();
    // Here the direction is reversed: each branch is a key with a list of users, so the key is
    // what gets added to each user's set.
    for (const char *key : { "dailyBranchUsers", "xnkBranchUsers" }) {
        const QJsonObject byBranch = settings[QLatin1String(key)].toObject();
        for (auto it = byBranch.begin(); it != byBranch.end(); ++it)
            for (const QJsonValue &name : it.value().toArray())
                branches[name.toString()] << it.key();
    }
    // A setting that is missing or renamed reads as empty and adds nobody. These two users must
    // therefore be present, or the loop below could pass without checking anything.
    ASSERT_TRUE(branches.contains("quanly2"));
    ASSERT_TRUE(branches.contains("giamsat1"));
    for (auto it = branches.begin(); it != branches.end(); ++it)
        EXPECT_EQ(it.value().size(), 1) << it.key().toStdString() << ": "
                                        << QStringList(it.value().values()).join(", ").toStdString();
}
