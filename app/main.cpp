/*
 * Starts the default startup steps in the background, tied to qApp.
 */
#include "main.h"

#include <QCoreApplication>

#include "startup.h"

void appMain()
{
    QCoro::connect(runStartup(defaultStartupSteps()), qApp, [](bool) {});
}
