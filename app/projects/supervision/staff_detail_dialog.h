#pragma once

#include <QCoroTask>
#include <QDate>
#include <QStringList>
#include <QVariantMap>
#include <optional>

#include "ui/barrier_dialog.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedLayout;
class QVBoxLayout;

// One worker of a project: his position there (stafflist), three profile
// values (height, weight, uniform issue date) and his personnel profile.
// Closes with Accepted after a position change the backend took.
class StaffDetailDialog final : public vx::ui::BarrierDialog {
    Q_OBJECT
public:
    StaffDetailDialog(
        QVariantMap worker, QString boPhan, QString nguoiDung, QWidget *parent = nullptr);

    bool isLoading() const { return m_loading; }
    QStringList positionChoices() const { return m_positions; }
    std::optional<QString> chosenPosition() const { return m_chosen; }
    std::optional<QVariantMap> profile() const { return m_profile; }
    QString heightText() const;
    QString weightText() const;
    std::optional<QDate> uniformDate() const { return m_uniformDate; }
    bool canSavePosition() const;
    // The profile list as shown: label and value of each row.
    QList<QPair<QString, QString>> profileRows() const;

    void choosePosition(const QString &position);
    void setHeightText(const QString &text);
    void setWeightText(const QString &text);
    void setUniformDate(std::optional<QDate> date);

    QCoro::Task<> saveChanges(); // "Lưu vị trí"
    QCoro::Task<> saveBioChanges(); // "Lưu thông tin"

Q_SIGNALS:
    void loaded();
    void positionSaveFinished(bool ok);
    void bioSaveFinished(bool ok);

private:
    QCoro::Task<> loadData();
    QCoro::Task<> pickUniformDate();
    void showPositions();
    void showProfile();
    void updateButtons();

    QVariantMap m_worker;
    QString m_boPhan;
    QString m_nguoiDung;
    std::optional<QString> m_originalVT;
    std::optional<QString> m_chosen;
    bool m_loading = true;
    bool m_positionSaving = false;
    bool m_bioSaving = false;
    QStringList m_positions;
    std::optional<QVariantMap> m_profile;
    std::optional<QDate> m_uniformDate;

    QStackedLayout *m_stack = nullptr;
    QComboBox *m_positionBox = nullptr;
    QPushButton *m_savePosition = nullptr;
    QLineEdit *m_height = nullptr;
    QLineEdit *m_weight = nullptr;
    QPushButton *m_dateButton = nullptr;
    QPushButton *m_saveBio = nullptr;
    QVBoxLayout *m_profileList = nullptr;
};
