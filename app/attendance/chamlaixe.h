#pragma once

#include <QCoroTask>
#include <QDateTime>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <nlohmann/json.hpp>

class QButtonGroup;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace vx::platform {
class SoundEffect;
}
namespace vx::ui {
class BusyRing;
class ConfettiWidget;
} // namespace vx::ui

namespace vx::attendance {

namespace driverpath {
inline constexpr auto Record = "/chamcongmoilx";
inline constexpr auto Fallback = "/chamcongmoi";
} // namespace driverpath

inline constexpr auto DriverSuccessSound = ":/assets/alt/success.mp3";

// The manager's drivers and technicians from the settings, in list order.
QStringList driversOf(const QString &manager);

// "today", "yesterday", "day-2" … "day-4": how many days back; -1 for others.
int driverOptionDaysBack(const QString &option);
// The option naming `picked` seen from `today`; "custom" beyond four days back
// or ahead of today.
QString driverOptionFor(QDate picked, QDate today);

// The standard day (08:00 to 17:00, one full day) of `driver` recorded by
// `manager`, the 28 keys in their order.
nlohmann::ordered_json driverDayRecord(
    const QString &driver, const QString &manager, const QDateTime &selected);

} // namespace vx::attendance

// A manager records a standard day for one of their drivers or technicians:
// checked with the backend first, then posted as a whole check-in day.
class ChamLaiXeScreen final : public QWidget {
    Q_OBJECT
public:
    explicit ChamLaiXeScreen(QString username, QWidget *parent = nullptr);

    QString username() const { return m_username; }
    const QStringList &drivers() const { return m_drivers; }
    QString selectedDriver() const { return m_selectedDriver; }
    QString dateOption() const { return m_dateOption; }
    QDateTime selectedDate() const { return m_selectedDate; }
    bool submitting() const { return m_submitting; }
    bool soundReady() const { return m_soundReady; }
    QString statusText() const { return m_status; }
    QPushButton *submitButton() const { return m_submit; }
    QLineEdit *noteField() const { return m_note; }
    vx::ui::ConfettiWidget *confetti() const { return m_confetti; }
    QString shownDate() const;
    int submissionsFinished() const { return m_submissionsFinished; }

    void selectDriver(const QString &driver);
    void selectOption(const QString &option);

    void _loadAvailableDrivers();
    void _updateSelectedDateFromOption();
    QCoro::Task<> _selectDate();
    QCoro::Task<> _submitAttendance();
    void _playSuccessSound();

private:
    void buildLayout();
    void redraw();

    QString m_username;
    QStringList m_drivers;
    QString m_selectedDriver;
    QString m_dateOption = QStringLiteral("today");
    QDateTime m_selectedDate;
    bool m_submitting = false;
    QString m_status;
    bool m_soundReady = false;
    int m_submissionsFinished = 0;

    vx::ui::ConfettiWidget *m_confetti = nullptr;
    QPointer<vx::platform::SoundEffect> m_sound;
    QComboBox *m_driverBox = nullptr;
    QButtonGroup *m_options = nullptr;
    QPushButton *m_dateField = nullptr;
    QPushButton *m_submit = nullptr;
    vx::ui::BusyRing *m_submitRing = nullptr;
    QLabel *m_statusLabel = nullptr;
    QLineEdit *m_note = nullptr;
};
