#pragma once

#include <QCoroTask>
#include <QStringList>
#include <optional>

#include "data/models/staff_models.h"
#include "ui/barrier_dialog.h"

class QComboBox;
class QLabel;
class QPlainTextEdit;
class QStackedLayout;
class QVBoxLayout;
namespace vx::supervision {
class SupportCheckList;
}

// Records one worker's present status at a project: a status, the project's
// positions he is helping at and a note. Every save adds one record, first to
// the backend, then to vthistory.
class StaffStatusDialog final : public vx::ui::BarrierDialog {
    Q_OBJECT
public:
    StaffStatusDialog(
        QString maNV, QString viTri, QString boPhan, QString nguoiDung, QWidget *parent = nullptr);

    bool isLoading() const { return m_loading; }
    bool isSaving() const { return m_saving; }
    std::optional<QString> chosenStatus() const { return m_status; }
    QStringList chosenSupport() const { return m_support; }
    QStringList positions() const { return m_positions; }
    QString note() const;
    vx::supervision::SupportCheckList *supportList() const { return m_supportList; }

    void chooseStatus(const QString &status);
    void setSupport(const QString &position, bool ticked);
    void setNote(const QString &text);
    // The "Lưu" button; a press while a save runs is ignored.
    void save();
    QCoro::Task<> saveChanges();

Q_SIGNALS:
    void loaded();
    void saveFinished(bool ok);

private:
    QCoro::Task<> loadData();
    void showForm();

    QString m_maNV;
    QString m_viTri;
    QString m_boPhan;
    QString m_nguoiDung;
    bool m_loading = true;
    bool m_saving = false;
    std::optional<QString> m_status;
    QStringList m_support;
    QStringList m_positions;
    std::optional<vx::data::VTHistoryModel> m_previous;

    QStackedLayout *m_stack = nullptr;
    QComboBox *m_statusBox = nullptr;
    vx::supervision::SupportCheckList *m_supportList = nullptr;
    QPlainTextEdit *m_note = nullptr;
};
