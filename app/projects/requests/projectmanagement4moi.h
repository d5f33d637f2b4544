#pragma once

#include <QCoroTask>
#include <QDateTime>
#include <QPointer>
#include <QWidget>
#include <optional>

#include "data/models/requests_models.h"
#include "projects/requests/request_submission.h"
#include "ui/day_calendar.h"

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QStackedWidget;
class QVBoxLayout;

namespace vx::ui {
class BusyRing;
}

namespace vx::projects {
class PaintedRowsView;
}

namespace vx::requests {

// The three-step form that files a new cleaning work request: location and
// inspectors, schedule, details of the work. Closes with true once the
// request and its jobs were sent and stored.
class CreateWorkRequestScreen final : public QWidget {
    Q_OBJECT
public:
    explicit CreateWorkRequestScreen(QWidget *parent = nullptr);

    // Reads the user name and the accounts; run once the screen is on a navigator.
    QCoro::Task<> open();

    // The fixed choice lists of the third step.
    static const QStringList &machineTypes();
    static const QStringList &toolTypes();
    static const QStringList &chemicalTypes();

    // What the form holds now, as the submission gets it.
    WorkRequestEntries entries() const;
    int currentStep() const { return m_step; }
    QString requestId() const { return m_requestId; }
    QString errorLine() const { return m_errorLine; }
    QStringList locationOptions() const { return m_locationOptions; }
    const QList<BriskoTaiKhoanModel> &eligibleInspectors() const { return m_eligible; }
    int jobCount() const;

    void _onLocationSelected(const QString &location);
    void _toggleUserSelection(const BriskoTaiKhoanModel &account);
    void _onDaySelected(const QDateTime &day, const QDateTime &focused);
    void _onWorkDescriptionChanged(const std::optional<QString> &description);
    void _onWorkAreaChanged(const std::optional<QString> &area);
    void _toggleCustomDescription();
    void _toggleCustomArea();
    void setRepetition(const QString &repetition);
    void removeChosenDay(QDate day);
    void continueStep();
    void goBackStep();
    QCoro::Task<> _submitWorkRequest();

private:
    QWidget *buildStepBasic();
    QWidget *buildStepSchedule();
    QWidget *buildStepDetails();
    QWidget *buildStepHeader(int index, const QString &title);
    void updateSteps();
    void buildInspectorList();
    void updateInspectors();
    void updateSchedule();
    void updateDescriptionCard();
    void updateEquipment();
    void updateSubmitButton();
    void onDescriptionEdited();
    bool validateForm();
    QCoro::Task<> showConfirmationDialog();
    QCoro::Task<> pickEquipment(int which);
    QCoro::Task<> pickTime(QLineEdit *field);
    bool eventFilter(QObject *watched, QEvent *event) override;

    // held values
    int m_step = 0;
    bool m_loading = true;
    bool m_submitting = false;
    QString m_errorLine;
    QString m_username;
    QString m_requestId;
    QList<BriskoTaiKhoanModel> m_accounts;
    QStringList m_locationOptions;
    std::optional<QString> m_location;
    QList<BriskoTaiKhoanModel> m_eligible;
    QStringList m_inspectors;
    std::optional<QString> m_address;
    std::optional<QString> m_position;
    int m_workerCount = 1;
    QString m_repetition = OneTimeRepetition;
    QDateTime m_startDay;
    QDateTime m_endDay;
    QList<QDateTime> m_chosenDays;
    QDateTime m_focusedDay;
    QString m_acceptanceMode = QStringLiteral("Tự động");
    std::optional<QString> m_description;
    bool m_freeDescription = false;
    QStringList m_suggestedAreas;
    std::optional<QString> m_area;
    bool m_freeArea = false;
    QStringList m_equipment[3];
    bool m_syncing = false;

    // widgets
    QStackedWidget *m_pages;
    QLabel *m_stepCircles[3];
    QLabel *m_stepTitles[3];
    QWidget *m_stepBodies[3];
    QPushButton *m_continue[3];
    QLabel *m_submitBusyText = nullptr;
    vx::ui::BusyRing *m_submitBusy = nullptr;
    QComboBox *m_locationBox;
    QLabel *m_locationError;
    QWidget *m_afterLocation;
    // One painted row per eligible inspector, its tick box drawn from one hidden check box.
    vx::projects::PaintedRowsView *m_inspectorList;
    QCheckBox *m_inspectorTick;
    QLineEdit *m_addressEdit;
    QLabel *m_addressError;
    QButtonGroup *m_workerGroup;
    QRadioButton *m_oneTime;
    QRadioButton *m_manyTimes;
    QLabel *m_dayHeading;
    vx::ui::DayCalendar *m_calendar;
    QLabel *m_dayInfo;
    QWidget *m_chips;
    QButtonGroup *m_acceptGroup;
    QPushButton *m_descriptionToggle;
    QComboBox *m_descriptionBox;
    QLabel *m_descriptionLabel;
    QPlainTextEdit *m_descriptionEdit;
    QLabel *m_descriptionError;
    QPushButton *m_areaToggle;
    QComboBox *m_areaBox;
    QLabel *m_areaLabel;
    QLineEdit *m_areaEdit;
    QLabel *m_areaError;
    QLabel *m_areaHint;
    QLineEdit *m_volumeEdit;
    QLabel *m_volumeError;
    QLineEdit *m_requirementEdit;
    QLabel *m_requirementError;
    QLineEdit *m_startTimeEdit;
    QLabel *m_startTimeError;
    QLineEdit *m_endTimeEdit;
    QLabel *m_endTimeError;
    QPushButton *m_equipmentBoxes[3];
    QPlainTextEdit *m_notesEdit;
    QLabel *m_errorLabel;
};

// Pushes the wizard over `over`'s navigator; true when it created a request.
QCoro::Task<bool> openCreateWorkRequest(QWidget *over);

} // namespace vx::requests
