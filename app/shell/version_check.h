#pragma once

#include <QCoroTask>
#include <QString>
#include <optional>

#include "ui/barrier_dialog.h"

namespace vx::version {

inline constexpr auto VersionFilePath = "/api/document/versiondesktop.txt";
inline constexpr auto Unknown = "Unknown";

struct Comparison {
    bool newer = false;  // the installed version is numerically greater
    bool forced = false; // the update is compulsory
};

// Dot-separated decimal whole numbers, e.g. "1.0.5".
bool isDottedVersion(const QString &text);

// Compares the installed version with the published one, both padded with
// zeros to three parts and to each other's length. Throws FormatError when a
// part is not a decimal whole number.
Comparison compare(const QString &current, const QString &server);

struct CheckResult {
    QString current;
    QString server = QString::fromLatin1(Unknown);
    bool fetched = false;
    bool newer = false;
    bool forced = false;
};

// Reads the installed version and fetches and compares the published one
// (5 seconds at most). Throws only when the installed version cannot be read.
QCoro::Task<CheckResult> fetch();

// The installer addresses in the storage bucket.
QString macInstallerUrl();
QString windowsInstallerUrl();

} // namespace vx::version

// "Thông tin phiên bản": the two versions, the verdict and the installer
// buttons; a forced update cannot be dismissed.
class VersionDialog final : public vx::ui::BarrierDialog {
    Q_OBJECT
public:
    explicit VersionDialog(const vx::version::CheckResult &result, QWidget *parent = nullptr);

    QString statusText() const;

private:
    void openInstaller(const QString &url);

    vx::version::CheckResult m_result;
};

// The start-up version check: compares, and shows the version dialog on the
// root navigator unless the installed version is newer; finishes when the
// dialog is closed. Reports its own failures on the console.
QCoro::Task<> checkAppVersion();
