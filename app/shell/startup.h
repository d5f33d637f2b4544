#pragma once

#include <QCoroTask>
#include <QString>
#include <functional>

class QWidget;

// The steps of start-up, each a seam that the module owning it fills. They
// run in the order of the members; the first one that throws ends start-up
// and the error page replaces the whole interface.
struct StartupSteps {
    std::function<void()> initToolkit;
    std::function<void()> loadSettings;
    std::function<void()> initVideoEngine;
    std::function<QCoro::Task<>()> settle;          // the short pause before the window
    std::function<void()> initWindowManager;
    std::function<void()> prepareWindow;            // shows and maximises when ready; not awaited
    std::function<QCoro::Task<>()> loadFileCache;
    std::function<QCoro::Task<>()> openDatabase;    // opens, then logs the database status
    std::function<QCoro::Task<>()> provideSession; // the session objects, loaded
    std::function<QWidget *()> buildRoot;           // the root object with its home page
    std::function<void(QWidget *root)> showRoot;    // puts the root in the window
    std::function<QCoro::Task<>()> checkVersion;    // once, after the first frame
    std::function<void(QWidget *errorPage)> showError;
};

// Console lines read as the bare message, without the logging category.
void useBareConsoleLines();

// Runs the steps; true when every step succeeded.
QCoro::Task<bool> runStartup(StartupSteps steps);

// The steps of the real program, over the registered platform facilities.
StartupSteps defaultStartupSteps();
