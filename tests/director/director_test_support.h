#pragma once

#include <QJsonObject>
#include <QPointer>
#include <QStringList>

#include "core/http.h"
#include "core/navigator.h"
#include "data/db_helper.h"
#include "data/sqlite.h"
#include "projects/director/director_screen.h"
#include "support/fake_backend.h"
#include "support/fake_video.h"
#include "support/test_env.h"
#include "session/user_credentials.h"

namespace vx::test {

// Console lines of the director screens ("vx.director*") while alive.
class DirectorLog {
public:
    DirectorLog();
    ~DirectorLog();
    QStringList lines() const;
    QStringList matching(const QString &start) const;
};

// A director screen over a home page, signed in as abc against the fake backend;
// each test on its own database file, closed at the end.
class DirectorTest : public AppTest {
protected:
    void SetUp() override;
    void TearDown() override;

    vx::sqlite::Database &db() { return *await(vx::data::DBHelper::instance().database()); }
    QStringList column(const QString &sql);
    void settings(const QJsonObject &extra = {});

    // Pushes the screen over a home page; shown, its opening sequence runs.
    template <class Screen> Screen *open(bool shown)
    {
        auto *screen = new Screen;
        push(screen, shown);
        return screen;
    }
    void push(QWidget *screen, bool shown);
    void serveProjects();
    // Waits until no dialog route is open, then lets the closed dialogs go.
    bool dialogsClosed();

    FakeBackend backend;
    FakeVideo video;
    QPointer<Navigator> nav;
};

} // namespace vx::test
