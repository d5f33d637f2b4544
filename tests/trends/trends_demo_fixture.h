#pragma once
// The demo backend for the trend tests that read its own data: started on
// the real today with the test signing key, stopped after each test.

#include <QDateTime>
#include <QJsonObject>
#include <QProcess>

#include "core/http.h"
#include "support/demo_backend_process.h"

namespace vx::test::trends {

template <typename Base>
class WithDemoBackend : public Base {
protected:
    void SetUp() override
    {
        Base::SetUp();
        // The demo dates its business back from the real today.
        this->clock->set(QDateTime::currentDateTime());
        base = startDemoBackend(demo, { "--client-key", "khoa_thu_nghiem" });
        this->useSettings(
            QJsonObject { { "backend_url", base }, { "client_signing_key", "khoa_thu_nghiem" } });
    }
    void TearDown() override
    {
        vx::http::resetConnections();
        demo.kill();
        demo.waitForFinished();
        Base::TearDown();
    }

    QProcess demo;
    QString base;
};

} // namespace vx::test::trends
