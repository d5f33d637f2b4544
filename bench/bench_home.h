#pragma once

// A benchmark's own home, registered as the program registers its
// facilities: the folders under a temporary directory, the preferences file
// in it and the in-memory secure store.
#include <QDir>
#include <QTemporaryDir>
#include <memory>

#include "memory_secure_store.h"
#include "platform/linux/json_preferences.h"
#include "platform/linux/linux_paths.h"
#include "platform/registry.h"

namespace vx::bench {

class BenchHome {
public:
    BenchHome()
    {
        using namespace vx::platform;
        m_paths = std::make_shared<LinuxPaths>(m_dir.path());
        Registry::instance().add(channel::Paths, m_paths);
        Registry::instance().add(channel::Preferences,
            std::make_shared<JsonPreferences>(QDir(m_paths->configDir()).filePath("p.json")));
        Registry::instance().add(channel::SecureStore, std::make_shared<BenchSecureStore>());
    }

    QString path() const { return m_dir.path(); }

private:
    QTemporaryDir m_dir;
    std::shared_ptr<vx::platform::LinuxPaths> m_paths;
};

} // namespace vx::bench
