/*
 * Shared ground for the monthly attendance tests: it opens a screen for a user, answers its
 * dialogs by object name and catches what it shares. A test first writes settings, then opens a
 * screen, which creates the window if there is none yet. Sharing goes to a fake registered in
 * SetUp, so tests read the results from there and from the export folder.
 */
#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "attendance/chamcongthang.h"
#include "attendance/chamcongthang_data.h"
#include "attendance/chamcongthang_export.h"
#include "core/detach.h"
#include "core/export_folder.h"
#include "core/xlsx_reader.h"
#include "support/fake_share_sheet.h"

#include "attendance_fixture.h"

namespace vx::test {

// Takes a JSON array; ordered_json keeps the keys as written, which the copy sheets' column order
// depends on.
inline attendance::MonthList monthListOf(const char *json)
{
    attendance::MonthList out;
    for (auto &o : nlohmann::ordered_json::parse(json))
        out.push_back(o);
    return out;
}

// A visible widget of that name anywhere in the program (dialogs included).
template<class W = QWidget>
W *monthShown(const QString &name)
{
    for (QWidget *w : QApplication::allWidgets())
        if (w->objectName() == name && w->isVisible())
            if (auto *cast = qobject_cast<W *>(w))
                return cast;
    return nullptr;
}

// Clicks the button of that name in the visible dialog of that name.
inline bool monthAnswer(const QString &dialog, const QString &button)
{
    // The dialog may appear only after events have run, hence the wait. Callers must check the
    // result: false means no dialog in time or no such button.
    if (!waitUntil([&] { return monthShown<QDialog>(dialog) != nullptr; }))
        return false;
    auto *b = monthShown<QDialog>(dialog)->findChild<QAbstractButton *>(button);
    if (!b)
        return false;
    b->click();
    return true;
}

class MonthlyTest : public AttendanceTest {
protected:
    void SetUp() override
    {
        AttendanceTest::SetUp();
        share = std::make_shared<FakeShareSheet>();
        platform::Registry::instance().add(platform::channel::Share, share);
    }

    // Settings of the branch tests: two users with codes, one all-branch user.
    void useBranchSettings(const QJsonObject &extra = {})
    {
        QJsonObject values {
            { "backend_url", backend.baseUrl() },
            { "branchAccessByUser",
                QJsonObject { { "ke.toan", QJsonArray { "SANXUAT", "MIENNAM" } },
                    { "mot.ma", QJsonArray { "MIENBAC" } } } },
            { "allBranchUsers", QJsonArray { "tong.hop" } },
        };
        // Replaces whole top-level values: an extra branchAccessByUser drops both users above
        // instead of joining them.
        for (auto it = extra.begin(); it != extra.end(); ++it)
            values.insert(it.key(), it.value());
        useSettings(values);
    }

    template<class S = ChamCongThangScreen>
    S *openMonthly(const QString &user)
    {
        // A second call reuses the window and stacks its screen on the first.
        if (!nav)
            openWindow();
        auto *screen = new S(user);
        nav->push(screen);
        QCoreApplication::processEvents();
        return screen;
    }

    // The export folder's files.
    QStringList exportedFiles() const
    {
        return QDir(vx::exports::folder()).entryList(QDir::Files);
    }

    // Held here as well as in the registry, so a test can inspect the shares; new for each test,
    // so counts start from zero.
    std::shared_ptr<FakeShareSheet> share;
};

} // namespace vx::test
