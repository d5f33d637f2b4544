#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QPointer>
#include <QString>
#include <QVariantList>

#include "core/navigator.h"

class ProjectManagement;
class SyncProgressDialog;

// One step of the supervisor's download: what it asks for and how a failure
// reads. `store` reads every object of the reply, then replaces the step's
// table.
struct DownloadStep {
    int number;
    QString title;
    const char *path;
    bool withUser;
    QString failureText; // after "Exception: " when the reply is not 200
    QString consolePrefix; // empty: no console line
    QString snackPrefix;
    bool endsRun;
    QCoro::Task<> (*store)(QByteArray body);
};

// The eleven-step download of one screen's data. Requests and table writes
// go on when the screen closes mid-way; dialogs and messages only appear
// while it is there.
class ProjectDownload final {
public:
    static constexpr int StepCount = 11;

    ProjectDownload(ProjectManagement *screen, QString user);
    QCoro::Task<> run();

private:
    QCoro::Task<bool> projectList();
    QCoro::Task<bool> plainStep(const DownloadStep &step);
    QCoro::Task<> staffProfiles();
    QCoro::Task<> uniforms();
    QCoro::Task<bool> quotas(const DownloadStep &step);
    QCoro::Task<bool> timeSheets(const DownloadStep &step);
    QCoro::Task<bool> askForProfiles();
    QCoro::Task<QByteArray> fetch(QByteArray path, QString failureText);

    QByteArray pathOf(const DownloadStep &step) const;
    void openProgress(int number, const QString &title);
    void closeProgress();
    void fail(const DownloadStep &step, const QString &error);
    void notify(const QString &text, const QColor &background);
    vx::Navigator *navigator() const;

    QPointer<ProjectManagement> m_screen;
    QPointer<vx::Navigator> m_nav;
    QString m_user;
    QPointer<SyncProgressDialog> m_progress;
};
