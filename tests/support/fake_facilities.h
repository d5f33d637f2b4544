/*
 * In-memory replacements for four platform interfaces. The store and the launcher keep their state
 * in public fields, which a test can seed beforehand and inspect afterwards; the clipboard keeps
 * text and picture behind setters, and the package info is fixed when constructed.
 */
#pragma once

#include <QHash>
#include <QList>
#include <QUrl>

#include "platform/clipboard.h"
#include "platform/package_info.h"
#include "platform/secure_store.h"
#include "platform/url_launcher.h"

namespace vx::test {

// Secrets in memory; counts the calls so tests can see what was touched.
class FakeSecureStore final : public platform::SecureStore {
public:
    QCoro::Task<std::optional<QString>> read(const QString &key) override;
    QCoro::Task<> write(const QString &key, const QString &value) override;
    QCoro::Task<> remove(const QString &key) override;
    QCoro::Task<> removeAll() override;
    bool memoryOnly() const override { return true; }

    QHash<QString, QString> values;
    // Counts removeAll() alone; remove() of a single key leaves it unchanged.
    int removeAllCalls = 0;
};

class FakeUrlLauncher final : public platform::UrlLauncher {
public:
    // Validity of the URL alone decides, not `succeed`: a valid URL can pass here and still make
    // launch() return false.
    bool canLaunch(const QUrl &url) const override { return url.isValid(); }
    bool launch(const QUrl &url, Mode mode) override;

    QList<QUrl> launched;
    // Entry i is the mode of entry i in `launched`; launch() appends to both even when it returns
    // false.
    QList<Mode> modes;
    bool succeed = true;
};

class FakeClipboard final : public platform::Clipboard {
public:
    void setText(const QString &text) override { m_text = text; }
    QString text() const override { return m_text; }
    QImage image() const override { return m_image; }
    // Not an override: it is how a test supplies the picture that image() returns, and setText()
    // leaves that picture in place.
    void setImage(const QImage &image) { m_image = image; }

private:
    QString m_text;
    QImage m_image;
};

class FixedPackageInfo final : public platform::PackageInfo {
public:
    explicit FixedPackageInfo(QString version = QStringLiteral("1.0.0"),
                              QString build = QStringLiteral("1"))
        : m_version(std::move(version)), m_build(std::move(build)) {}
    QString appName() const override { return QStringLiteral("VX GROUP"); }
    QString packageName() const override { return QStringLiteral("com.vxgroup.desktop"); }
    QString version() const override { return m_version; }
    QString buildNumber() const override { return m_build; }

private:
    QString m_version, m_build;
};

} // namespace vx::test
