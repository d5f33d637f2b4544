/*
 * Opens a module library from the folder of the library holding this code and turns one of its
 * exported functions into a facility. Each function builds on the one before: a raw address, then
 * an address or a Vietnamese reason, then a facility that is never null, because every failure
 * becomes an UnavailableFacility.
 */
#include "platform/linux/facility_module.h"

#include <QFileInfo>
#include <QLibrary>
#include <dlfcn.h>

namespace vx::platform {

namespace {
QString brokenModule(const QString &name)
{
    return QStringLiteral("mô-đun %1 của bản này bị hỏng").arg(name);
}
} // namespace

void *facilityModuleEntry(const QString &name, const char *entry, QString *openError)
{
    Dl_info self {};
    dladdr(reinterpret_cast<void *>(&facilityModuleEntry), &self);
    // The QLibrary object going out of scope does not unload the module, so the address returned
    // below stays valid.
    QLibrary module(
        QFileInfo(QString::fromLocal8Bit(self.dli_fname)).absolutePath() + QLatin1Char('/') + name);
    if (!module.load()) {
        *openError = module.errorString();
        return nullptr;
    }
    return reinterpret_cast<void *>(module.resolve(entry));
}

ModuleEntry moduleEntry(const QString &name, const char *entry)
{
    QString openError;
    void *address = facilityModuleEntry(name, entry, &openError);
    // A module that opened but lacks the entry leaves openError empty, so it falls to the null
    // check below.
    if (!openError.isEmpty())
        return { nullptr, QStringLiteral("không mở được mô-đun %1: %2").arg(name, openError) };
    if (!address)
        return { nullptr, brokenModule(name) };
    return { address, {} };
}

std::shared_ptr<Facility> facilityFromModule(const QString &name, const char *entry, QWidget *window)
{
    const ModuleEntry found = moduleEntry(name, entry);
    if (!found.address)
        return std::make_shared<UnavailableFacility>(found.failure);
    std::shared_ptr<Facility> facility;
    reinterpret_cast<MakeFacility>(found.address)(window, &facility);
    if (!facility)
        return std::make_shared<UnavailableFacility>(brokenModule(name));
    return facility;
}

} // namespace vx::platform
