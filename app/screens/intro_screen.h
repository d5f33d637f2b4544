#pragma once

#include <QCoroTask>
#include <QJsonObject>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <optional>

class QAbstractButton;
class QLabel;
class QProgressBar;
class QPushButton;
class QScrollArea;
class QVBoxLayout;
namespace vx::ui {
class BarrierDialog;
}

// One salary line of the signed-in user in the staff spreadsheet.
struct SalaryRecord {
    QString period; // column B
    QString item;   // column C
    QString amount; // column D, as written
    friend bool operator==(const SalaryRecord &, const SalaryRecord &) = default;
};

// The Guide tab: who is signed in, the company's introduction page, and a side
// pane with the attendance lines, the salary lines or the application notes;
// the password change, the installer links, the installed version and log-out.
class IntroScreen final : public QWidget {
    Q_OBJECT
public:
    // The setting holding the introduction page's address; without it the
    // page under the web host's "/demo/groupintro" is shown.
    static constexpr auto IntroPageSetting = "intro_page_url";

    explicit IntroScreen(std::optional<QJsonObject> userData = std::nullopt, QWidget *parent = nullptr);
    ~IntroScreen() override;

    // The rows of the first sheet whose column A is exactly `username`.
    // Only those rows leave this function. Throws FormatError for a workbook
    // that cannot be read.
    static QList<SalaryRecord> salaryRecordsFor(const QByteArray &xlsx, const QString &username);
    // The amount as a whole number grouped by commas ("1,500,000").
    static QString formatAmount(const QString &amount);
    // What is wrong with a new password (already trimmed), or nothing.
    static std::optional<QString> passwordProblem(const QString &password);

    QList<SalaryRecord> salaryRecords() const { return m_salary; }
    QString notesText() const { return m_notes; }
    QString versionText() const { return m_version; }
    bool isLoadingData() const { return m_loadingData; }
    bool isLoadingPage() const { return m_loadingPage; }
    QWidget *sidePane() const { return m_pane; }
    QPushButton *passwordButton() const { return m_passwordButton; }
    QLabel *versionLabel() const { return m_versionLabel; }

    // "chamcong", "luong" or "app".
    void selectSegment(const QString &value);
    // Opens the password dialog; returns it.
    vx::ui::BarrierDialog *openPasswordDialog();
    void copyInstallerLink(bool mac);
    QCoro::Task<> logOut();
    QCoro::Task<> loadData();

private:
    QString username() const;
    void getAppVersion();
    void buildWebView(QWidget *holder);
    void refreshPane();
    QCoro::Task<> confirmPassword(QPointer<vx::ui::BarrierDialog> dialog, QPointer<QProgressBar> busy,
                                  QString text);

    std::optional<QJsonObject> m_userData;
    QString m_version;
    bool m_loadingPage = true;
    bool m_salarySelected = false;
    bool m_notesSelected = false;
    QString m_notes;
    QList<SalaryRecord> m_salary;
    bool m_loadingData = false;
    QString m_newPassword; // the password field's text, kept between openings

    QLabel *m_versionLabel = nullptr;
    QPushButton *m_passwordButton = nullptr;
    QProgressBar *m_pageBusy = nullptr;
    QWidget *m_pane = nullptr;
    QVBoxLayout *m_paneLayout = nullptr;
};
