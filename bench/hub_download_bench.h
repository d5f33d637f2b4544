#pragma once

// The hub's two-list download benchmarks: the two replies served from
// 127.0.0.1 with the backend setting pointing there, and the download timed
// best of `runs` against reading the same bodies into rows and replacing the
// tables with those rows alone.

#include <QCoroTask>
#include <QElapsedTimer>
#include <QJsonObject>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <httplib.h>
#include <string>
#include <thread>
#include <vector>

#include "bench_wait.h"
#include "core/errors.h"
#include "core/settings.h"
#include "data/db_helper.h"
#include "data/tables/table_rows.h"

namespace vx::bench {

// Serves each body at its path pattern until destroyed.
class TwoListServer {
public:
    TwoListServer(const char *firstPath, const std::string &first, const char *secondPath, const std::string &second)
    {
        m_server.Get(firstPath, [&first](const httplib::Request &, httplib::Response &res) {
            res.set_content(first, "application/vnd.vx-list");
        });
        m_server.Get(secondPath, [&second](const httplib::Request &, httplib::Response &res) {
            res.set_content(second, "application/vnd.vx-list");
        });
        const int port = m_server.bind_to_any_port("127.0.0.1");
        m_serving = std::thread([this] { m_server.listen_after_bind(); });
        vx::Settings::setCurrent(vx::Settings(
            QJsonObject {{"backend_url", QStringLiteral("http://127.0.0.1:%1").arg(port)},
                {"client_signing_key", "khoa_do_hieu_nang"}},
            "bench"));
    }
    ~TwoListServer()
    {
        m_server.stop();
        m_serving.join();
    }

private:
    httplib::Server m_server;
    std::thread m_serving;
};

struct HubDownloadTimes {
    double download = 1e18; // fetch, read, replace
    double read = 1e18;     // the bodies into rows
    double replace = 1e18;  // the converted rows replacing the tables
    qint64 stored = 0;      // rows in the tables afterwards (countSql)
    bool failed = false;
};

inline double msSince(const QElapsedTimer &t) { return double(t.nsecsElapsed()) / 1e6; }

inline HubDownloadTimes timeHubDownload(int runs, const std::function<QCoro::Task<>()> &download,
    const std::function<std::vector<vx::data::TableRows>()> &convertedTables, const QString &countSql)
{
    HubDownloadTimes times;
    for (int r = 0; r < runs; ++r) {
        QElapsedTimer t;
        t.start();
        waitFor([](const std::function<QCoro::Task<>()> &run, bool &failed) -> QCoro::Task<> {
            try {
                co_await run();
            } catch (...) {
                std::fprintf(stderr, "download failed: %s\n",
                    qPrintable(vx::describeError(std::current_exception())));
                failed = true;
            }
        }(download, times.failed));
        if (times.failed)
            return times;
        times.download = std::min(times.download, msSince(t));

        t.restart();
        std::vector<vx::data::TableRows> tables = convertedTables();
        times.read = std::min(times.read, msSince(t));
        t.restart();
        waitFor([](std::vector<vx::data::TableRows> rows) -> QCoro::Task<> {
            co_await vx::data::replaceTables(std::move(rows));
        }(std::move(tables)));
        times.replace = std::min(times.replace, msSince(t));
    }
    waitFor([](const QString &sql, qint64 &n) -> QCoro::Task<> {
        const auto rows = co_await vx::data::DBHelper::instance().rawQuery(sql);
        n = rows.first().value("n").toLongLong();
    }(countSql, times.stored));
    return times;
}

} // namespace vx::bench
