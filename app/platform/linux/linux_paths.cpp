#include "platform/linux/linux_paths.h"

#include <QDir>
#include <QStandardPaths>

namespace vx::platform {
namespace {
constexpr auto AppFolder = "vxgroup";

QString ensured(const QString &path)
{
    QDir().mkpath(path);
    return path;
}
} // namespace

LinuxPaths::LinuxPaths()
{
    const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    const QString cache = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    m_documents = data + QLatin1Char('/') + QLatin1String(AppFolder) + QStringLiteral("/documents");
    m_database = data + QLatin1Char('/') + QLatin1String(AppFolder) + QStringLiteral("/databases");
    m_temporary = cache + QLatin1Char('/') + QLatin1String(AppFolder) + QStringLiteral("/tmp");
    m_config = config + QLatin1Char('/') + QLatin1String(AppFolder);
}

LinuxPaths::LinuxPaths(const QString &root)
    : m_documents(root + QStringLiteral("/documents")),
      m_temporary(root + QStringLiteral("/tmp")),
      m_database(root + QStringLiteral("/databases")),
      m_config(root + QStringLiteral("/config"))
{
}

QString LinuxPaths::documentsDir() const { return ensured(m_documents); }
QString LinuxPaths::temporaryDir() const { return ensured(m_temporary); }
QString LinuxPaths::databaseDir() const { return ensured(m_database); }
QString LinuxPaths::configDir() const { return ensured(m_config); }

} // namespace vx::platform
