#pragma once

#include "platform/paths.h"

namespace vx::platform {

// Folders under the user's XDG folders, or all under one root folder (tests, portable runs).
class LinuxPaths final : public Paths {
public:
    LinuxPaths();
    explicit LinuxPaths(const QString &root);

    QString documentsDir() const override;
    QString temporaryDir() const override;
    QString databaseDir() const override;
    QString configDir() const override;

private:
    QString m_documents, m_temporary, m_database, m_config;
};

} // namespace vx::platform
