#include "platform/linux/facility_module.h"

#include <QFileInfo>
#include <QLibrary>
#include <dlfcn.h>

namespace vx::platform {

void *facilityModuleEntry(const QString &name, const char *entry, QString *openError)
{
    Dl_info self {};
    dladdr(reinterpret_cast<void *>(&facilityModuleEntry), &self);
    QLibrary module(
        QFileInfo(QString::fromLocal8Bit(self.dli_fname)).absolutePath() + QLatin1Char('/') + name);
    if (!module.load()) {
        *openError = module.errorString();
        return nullptr;
    }
    return reinterpret_cast<void *>(module.resolve(entry));
}

std::shared_ptr<Facility> facilityFromModule(const QString &name, const char *entry, QWidget *window)
{
    QString openError;
    auto make = reinterpret_cast<MakeFacility>(facilityModuleEntry(name, entry, &openError));
    if (!openError.isEmpty())
        return std::make_shared<UnavailableFacility>(
            QStringLiteral("không mở được mô-đun %1: %2").arg(name, openError));
    std::shared_ptr<Facility> facility;
    if (make)
        make(window, &facility);
    if (!facility)
        return std::make_shared<UnavailableFacility>(
            QStringLiteral("mô-đun %1 của bản này bị hỏng").arg(name));
    return facility;
}

} // namespace vx::platform
