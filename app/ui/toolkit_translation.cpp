/*
 * Loads a translation from the program's resources and installs it on the application object,
 * which owns the translator.
 */
#include "ui/toolkit_translation.h"

#include <QCoreApplication>
#include <QLoggingCategory>
#include <QTranslator>

namespace vx::ui {
namespace {
Q_LOGGING_CATEGORY(lcTranslation, "vx.ui.translation")
} // namespace

void installToolkitTranslation()
{
    QCoreApplication *app = QCoreApplication::instance();
    // The named child marks the work as done, so a second call changes nothing.
    if (!app || app->findChild<QTranslator *>(QStringLiteral("vxToolkitTranslation")))
        return;
    auto *translator = new QTranslator(app);
    translator->setObjectName(QStringLiteral("vxToolkitTranslation"));
    if (!translator->load(QStringLiteral(":/translations/toolkit_vi.qm"))) {
        qCWarning(lcTranslation) << "the toolkit's translation is missing";
        // Removing the child also removes that mark, so a later call tries again.
        delete translator;
        return;
    }
    QCoreApplication::installTranslator(translator);
}

} // namespace vx::ui
