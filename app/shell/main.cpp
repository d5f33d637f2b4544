#include "shell/main.h"

#include <QCoreApplication>

#include "shell/startup.h"

void appMain()
{
    QCoro::connect(runStartup(defaultStartupSteps()), qApp, [](bool) {});
}
