#pragma once

#include <QAbstractButton>
#include <QCoreApplication>
#include <QJsonObject>
#include <QLabel>
#include <QPointer>
#include <QTest>
#include <exception>
#include <memory>

#include "core/errors.h"
#include "core/http.h"
#include "core/navigator.h"
#include "support/db_test_support.h"
#include "support/fake_backend.h"

namespace vx::test {

// A task started without waiting for it: done once it ends, with its failure.
struct ContractsRunning {
    bool done = false;
    QString failure;
};

inline QCoro::Task<> contractsRunTracked(QCoro::Task<> task, std::shared_ptr<ContractsRunning> state)
{
    try {
        co_await std::move(task);
    } catch (const vx::Error &e) {
        state->failure = e.message();
    } catch (...) {
        state->failure = QStringLiteral("<other failure>");
    }
    state->done = true;
}

inline std::shared_ptr<ContractsRunning> contractsStart(QCoro::Task<> task)
{
    auto state = std::make_shared<ContractsRunning>();
    QCoro::connect(contractsRunTracked(std::move(task), state), qApp, [] {});
    return state;
}

// The contracts module against the fake backend, on a real database file in
// the test's own folder, with a window holding a root navigator.
class ContractsTest : public OpenDbTest {
protected:
    void SetUp() override
    {
        OpenDbTest::SetUp();
        useSettings(QJsonObject { { "backend_url", backend.baseUrl() } });
    }
    void TearDown() override
    {
        if (nav)
            Navigator::setRoot(nullptr);
        delete nav.data();
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        http::resetConnections();
        OpenDbTest::TearDown();
    }

    Navigator *showHome(QSize size = QSize(1280, 800))
    {
        home = new QWidget;
        nav = new Navigator(home);
        window().setCentralWidget(nav);
        window().resize(size);
        window().show();
        Navigator::setRoot(nav);
        return nav;
    }

    static void click(QAbstractButton *button)
    {
        ASSERT_NE(button, nullptr);
        QTest::mouseClick(button, Qt::LeftButton);
        QCoreApplication::processEvents();
    }

    // The snack bar's text and whether it is red.
    QString noticeText() const { return nav ? nav->lastSnackBarText() : QString(); }
    bool noticeIsRed() const
    {
        return nav && Navigator::isFailureColor(nav->lastSnackBarColor());
    }

    QString pref(const char *key)
    {
        return prefs().getString(QString::fromLatin1(key)).value_or(QStringLiteral("<none>"));
    }

    FakeBackend backend;
    QPointer<Navigator> nav;
    QPointer<QWidget> home;
};

} // namespace vx::test

#include "core/clock.h"
#include "data/models/contracts_models.h"
#include "support/fake_video.h"
#include "ui/message_bar.h"

namespace vx::test {

// The contract screens: a fixed clock at 10:00 on 15 May 2024, timers a
// hundred times faster and a fake video engine.
class ContractScreensTest : public ContractsTest {
protected:
    void SetUp() override
    {
        ContractsTest::SetUp();
        clock = std::make_shared<FixedClock>(QDateTime(QDate(2024, 5, 15), QTime(10, 0)));
        Clock::setCurrent(clock);
        Delay::setCurrent(std::make_shared<ScaledDelay>(100));
        video = installFakeVideo();
    }
    void TearDown() override
    {
        ContractsTest::TearDown();
        Clock::setCurrent(nullptr);
        Delay::setCurrent(nullptr);
    }

    QWidget *top() const { return nav ? nav->widgetOf(nav->topRoute()) : nullptr; }
    void insertContracts(const QList<LinkHopDongModel> &rows)
    {
        run(db().batchInsertLinkHopDongs(rows));
    }
    // The widget saved as a PNG in the build folder, to look at by hand.
    static void savePicture(QWidget *widget, const QString &name)
    {
        QCoreApplication::processEvents();
        widget->grab().save(QStringLiteral(VX_BINARY_DIR "/") + name + QStringLiteral(".png"));
    }

    std::shared_ptr<FixedClock> clock;
    FakeVideo video;
};

// Every snack bar a navigator shows, in order, with its colour (over a page
// or inside a dialog's window alike).
class SnackRecorder final : public QObject {
public:
    explicit SnackRecorder(Navigator *navigator)
    {
        connect(navigator->messageBar(), &ui::MessageBar::shown, this,
            [this](const QString &text, const QColor &colour) {
                texts << text;
                colours << colour;
            });
    }
    QStringList texts;
    QList<QColor> colours;
};

} // namespace vx::test
