#include "shell/main.h"

#include <QCoreApplication>

#include "shell/startup.h"
#include "ui/toolkit_translation.h"

void appMain()
{
    // Before any dialog: the toolkit's own speak Vietnamese too.
    vx::ui::installToolkitTranslation();
    QCoro::connect(runStartup(defaultStartupSteps()), qApp, [](bool) {});
}
