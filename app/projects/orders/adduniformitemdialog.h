#pragma once

#include <QCoroTask>
#include <QList>
#include <QString>
#include <QVariantMap>
#include <array>
#include <functional>
#include <optional>

#include "core/running_writes.h"
#include "data/models/orders_models.h"
#include "projects/orders/uniform_options.h"
#include "ui/barrier_dialog.h"

class QComboBox;
class QFrame;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QSlider;
class QWidget;

// Puts lines on a uniform order: one for an employee of the department, or
// a batch for new hires of one gender. Each line is posted and then stored;
// `onDone` runs once when every line of a save is stored. It never closes
// itself.
class AddUniformItemDialog final : public vx::ui::BarrierDialog {
    Q_OBJECT
public:
    AddUniformItemDialog(
        QString orderUID, QString boPhan, std::function<void()> onDone, QWidget *parent = nullptr);

    // Kind and size of each garment, in the order shirt, trousers, shoes, other.
    struct Choice {
        std::optional<QString> kind;
        std::optional<QString> size;
    };

    QCoro::Task<> loadStaffList();
    QCoro::Task<> loadStaffbioData(QString maNV);
    // Picks the row of the staff list (the drop-down's entry).
    void pickEmployee(int index);
    void toggleOrderMode(const QString &gender);
    void backToEmployees();
    void setCount(int count);
    void chooseKind(vx::uniforms::Garment garment, const QString &kind);
    void chooseSize(vx::uniforms::Garment garment, const QString &size);
    QCoro::Task<> saveItem();

    bool isLoaded() const { return m_loaded; }
    bool isNewHireMode() const { return m_newHire; }
    bool isSaving() const { return m_saving; }
    int count() const { return m_count; }
    QString workingGender() const;
    const QList<QVariantMap> &staff() const { return m_staff; }
    const std::optional<QVariantMap> &profile() const { return m_profile; }
    Choice choice(vx::uniforms::Garment garment) const { return m_choices[size_t(garment)]; }
    QComboBox *kindBox(vx::uniforms::Garment garment) const { return m_kindBoxes[size_t(garment)]; }
    QComboBox *sizeBox(vx::uniforms::Garment garment) const { return m_sizeBoxes[size_t(garment)]; }
    QPushButton *saveButton() const { return m_save; }

Q_SIGNALS:
    void profileLoaded();
    void saveEnded();

private:
    void refresh();
    QString saveText() const;
    static QCoro::Task<> submitItemToServer(const vx::RunningWrite &running, ChiTietDPModel line);

    QString m_orderUID;
    QString m_boPhan;
    std::function<void()> m_onDone;
    QList<QVariantMap> m_staff;
    std::optional<QVariantMap> m_employee;
    std::optional<QVariantMap> m_profile;
    bool m_loaded = false;
    bool m_newHire = false;
    QString m_gender;
    int m_count = 1;
    std::array<Choice, 4> m_choices;
    bool m_saving = false;

    QWidget *m_employeePart;
    QComboBox *m_employeeBox;
    QFrame *m_newHireCard;
    QLabel *m_newHireTitle;
    QSlider *m_slider;
    QLabel *m_countLabel;
    QWidget *m_garmentPart;
    std::array<QComboBox *, 4> m_kindBoxes {};
    std::array<QComboBox *, 4> m_sizeBoxes {};
    std::array<QWidget *, 4> m_sizeRows {};
    QPlainTextEdit *m_note;
    QPushButton *m_save;
};
