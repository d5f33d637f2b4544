#pragma once

#include "platform/paths.h"

namespace vx::platform {

// Folders under the user's XDG folders, or all under one root folder (tests,
// portable runs). The program's own folders (vxgroup and below, or those
// under the root) are made readable by this user alone.
class LinuxPaths final : public Paths {
public:
    LinuxPaths();
    explicit LinuxPaths(const QString &root);

    QString documentsDir() const override;
    QString temporaryDir() const override;
    QString databaseDir() const override;
    QString configDir() const override;

private:
    struct Folder {
        QString base; // the desktop's (or the root): made if missing, left as it is
        QString own;  // the program's, below it
    };
    Folder m_documents, m_temporary, m_database, m_config;
};

} // namespace vx::platform
