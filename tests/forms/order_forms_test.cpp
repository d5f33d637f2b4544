/*
 * Checks which form generator OrderForms calls for each list and button, what it passes on, and
 * how it reports a failed read. A recorder is installed as the current generators and notes each
 * call instead of making a form. The callback in host() writes the fixture's loading flag and the
 * recorder reads it through a pointer, so a test can tell whether the flag went off before the
 * hand-over. Order lines come from the test database, where addLine() puts them.
 */
#include "data/column_map.h"
#include "forms_fixture.h"
#include "hotel/orders/order_forms.h"

namespace vx::test {
namespace {

using hotel::OrderForms;
using hotel::OrderFormsHost;
using hotel::OrderListKind;

// Records which generator was handed what, and whether the list's loading
// flag was already off by then.
class RecordingGenerators final : public hotel::FormGenerators {
public:
    // One call as the generator saw it. For the picking slip lineIds holds order numbers and
    // number stays empty; for the other forms it holds the lines' uids and user stays empty.
    struct Call {
        QString which;
        QWidget *context;
        QStringList lineIds;
        QString number;
        QString user;
        bool loadingWhenCalled;
    };
    QCoro::Task<> deliveryRequest(QWidget *c, QList<data::ChiTietDonModel> l, data::DonHangModel o) override
    {
        record(QStringLiteral("request"), c, l, o);
        co_return;
    }
    QCoro::Task<> deliveryNote(QWidget *c, QList<data::ChiTietDonModel> l, data::DonHangModel o) override
    {
        record(QStringLiteral("note"), c, l, o);
        co_return;
    }
    QCoro::Task<> purchaseOrder(QWidget *c, QList<data::ChiTietDonModel> l, data::DonHangModel o) override
    {
        record(QStringLiteral("purchase"), c, l, o);
        co_return;
    }
    QCoro::Task<> pickingSlip(QWidget *c, QString user, QList<data::DonHangModel> orders) override
    {
        QStringList numbers;
        // An order without a number adds an empty string, so positions still match the list handed
        // in.
        for (const auto &o : orders)
            numbers << o.soPhieu.value_or(QString());
        calls.append({ QStringLiteral("slip"), c, numbers, QString(), user, *loading });
        co_return;
    }
    void record(const QString &which, QWidget *c, const QList<data::ChiTietDonModel> &lines, const data::DonHangModel &o)
    {
        QStringList ids;
        for (const auto &l : lines)
            ids << l.uid.value_or(QString());
        // The flag is copied at the moment of the call, since its later value would not show the
        // order of events.
        calls.append({ which, c, ids, o.soPhieu.value_or(QString()), QString(), *loading });
    }
    QList<Call> calls;
    // Points at the fixture's flag and is read on every call, so it must be set before the
    // generators are used.
    bool *loading = nullptr;
};

class OrderFormsTest : public FormsTest {
protected:
    void SetUp() override
    {
        FormsTest::SetUp();
        generators = std::make_shared<RecordingGenerators>();
        generators->loading = &loading;
        // The current generators are global, so TearDown() takes the recorder out again before the
        // base fixture goes.
        hotel::FormGenerators::setCurrent(generators);
        screen = showScreen();
    }
    void TearDown() override
    {
        hotel::FormGenerators::setCurrent(nullptr);
        FormsTest::TearDown();
    }
    // The callback keeps both the current state and the full sequence of changes. It captures the
    // fixture, so a host must not outlive the test. The name "kho_list" is the user expected when
    // no preference is set.
    OrderFormsHost host(OrderListKind kind)
    {
        return { screen, kind, QStringLiteral("kho_list"), [this](bool on) {
                    loading = on;
                    loadingChanges << on;
                } };
    }
    // Sets just the uid and the order number, which is all these tests compare.
    void addLine(const QString &uid, const QString &number)
    {
        run(db().insert("chitietdon", data::ColumnMap { { "uid", uid }, { "soPhieu", number } }));
    }

    std::shared_ptr<RecordingGenerators> generators;
    QWidget *screen = nullptr;
    bool loading = false;
    QList<bool> loadingChanges;
};

// Which generator each list's buttons reach, with the order's stored lines
// and the flag already off.
TEST_F(OrderFormsTest, ButtonsReachTheirGenerators)
{
    addLine(QStringLiteral("L1"), QStringLiteral("D1"));
    addLine(QStringLiteral("L2"), QStringLiteral("D1"));
    // A line of another order, which must not turn up among the lines of D1.
    addLine(QStringLiteral("L3"), QStringLiteral("D2"));
    struct Case {
        OrderListKind kind;
        bool pxk;
        QString which;
    };
    // The request is the same for all three lists, while the other button gives a delivery note
    // for Mine and Daily but a purchase order for Xnk.
    for (const Case &c : { Case { OrderListKind::Mine, false, "request" }, Case { OrderListKind::Daily, false, "request" },
                           Case { OrderListKind::Xnk, false, "request" }, Case { OrderListKind::Mine, true, "note" },
                           Case { OrderListKind::Daily, true, "note" }, Case { OrderListKind::Xnk, true, "purchase" } }) {
        // Both records grow with every call, so each case starts from empty ones.
        generators->calls.clear();
        loadingChanges.clear();
        const data::DonHangModel o = order(QStringLiteral("D1"));
        if (c.pxk)
            await(OrderForms::_generatePXK(host(c.kind), o));
        else
            await(OrderForms::_generatePYC(host(c.kind), o));
        // Stops the test here if there was no call, before the first entry is read.
        ASSERT_EQ(generators->calls.size(), 1);
        const auto &call = generators->calls[0];
        EXPECT_EQ(call.which, c.which);
        EXPECT_EQ(call.context, screen);
        EXPECT_EQ(call.lineIds, (QStringList { "L1", "L2" }));
        EXPECT_EQ(call.number, QStringLiteral("D1"));
        EXPECT_FALSE(call.loadingWhenCalled);
        // Together with the check above, this shows that the flag went on for the read and off
        // before the generator ran, with no further change.
        EXPECT_EQ(loadingChanges, (QList<bool> { true, false }));
    }
}

// No number: nothing at all, not even the flag. No lines: the generator all
// the same, with none.
TEST_F(OrderFormsTest, NoNumberDoesNothingNoLinesStillHandsOver)
{
    data::DonHangModel o = order(QStringLiteral("X"));
    o.soPhieu.reset();
    await(OrderForms::_generatePYC(host(OrderListKind::Mine), o));
    await(OrderForms::_generatePXK(host(OrderListKind::Xnk), o));
    EXPECT_TRUE(generators->calls.isEmpty());
    EXPECT_TRUE(loadingChanges.isEmpty());

    // No line is stored under this number. The single call counted below is this one, as the two
    // before made none.
    await(OrderForms::_generatePXK(host(OrderListKind::Daily), order(QStringLiteral("EMPTY"))));
    ASSERT_EQ(generators->calls.size(), 1);
    EXPECT_TRUE(generators->calls[0].lineIds.isEmpty());
}

// A failed read: the flag off again and the list's own red message, on
// every list (the delivery note's included).
TEST_F(OrderFormsTest, FailedReadShowsListMessage)
{
    // With the table gone, reading the lines fails in every case below.
    raw().exec(QStringLiteral("DROP TABLE chitietdon"));
    struct Case {
        OrderListKind kind;
        bool pxk;
        QString prefix;
    };
    // The Xnk list keeps the delivery note's wording in its message, although its button makes a
    // purchase order.
    for (const Case &c : { Case { OrderListKind::Mine, false, "Lỗi khi tạo phiếu yêu cầu: " },
                           Case { OrderListKind::Xnk, false, "Lỗi khi tạo phiếu yêu cầu: " },
                           Case { OrderListKind::Mine, true, "Lỗi khi tạo phiếu xuất kho: " },
                           Case { OrderListKind::Daily, true, "Lỗi khi tạo phiếu xuất kho: " },
                           Case { OrderListKind::Xnk, true, "Lỗi khi tạo phiếu xuất kho: " } }) {
        loadingChanges.clear();
        // Replaces the message of the case before. Neighbouring cases expect the same prefix, so
        // an old text could otherwise pass for a new one.
        nav->showSnackBar(QString());
        if (c.pxk)
            await(OrderForms::_generatePXK(host(c.kind), order(QStringLiteral("D1"))));
        else
            await(OrderForms::_generatePYC(host(c.kind), order(QStringLiteral("D1"))));
        EXPECT_TRUE(nav->lastSnackBarText().startsWith(c.prefix)) << nav->lastSnackBarText().toStdString();
        // Some text must follow the prefix, so a message without the error's details fails.
        EXPECT_GT(nav->lastSnackBarText().size(), c.prefix.size());
        EXPECT_EQ(nav->lastSnackBarColor(), QColor(0xD3, 0x2F, 0x2F));
        EXPECT_EQ(loadingChanges, (QList<bool> { true, false }));
    }
    EXPECT_TRUE(generators->calls.isEmpty());
}

// The picking slip: the user of the "username" preference, else the list's;
// the list's filtered orders as they are, an empty list included.
TEST_F(OrderFormsTest, PickingSlipUserAndOrders)
{
    // Runs before the preference is set, so the list's user is expected. B comes before A to show
    // that the orders are not sorted on the way.
    await(OrderForms::_generatePT(host(OrderListKind::Daily), { order(QStringLiteral("B")), order(QStringLiteral("A")) }));
    prefs().setString(QStringLiteral("username"), QStringLiteral("kho_pref"));
    await(OrderForms::_generatePT(host(OrderListKind::Daily), {}));
    ASSERT_EQ(generators->calls.size(), 2);
    EXPECT_EQ(generators->calls[0].user, QStringLiteral("kho_list"));
    EXPECT_EQ(generators->calls[0].lineIds, (QStringList { "B", "A" }));
    EXPECT_FALSE(generators->calls[0].loadingWhenCalled);
    EXPECT_EQ(generators->calls[1].user, QStringLiteral("kho_pref"));
    EXPECT_TRUE(generators->calls[1].lineIds.isEmpty());
}

} // namespace
} // namespace vx::test
