#pragma once

#include <QCoroTask>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace vx::payroll {

// The generation runs of the monthly payroll table, on the table's state.
// The hosting screen supplies how to ask, tell and reload; the runs hold no
// state of their own beyond the busy and batch flags the screen shows.
class PayrollGeneration {
public:
    enum class Tone { Failure, Success, Notice };

    struct Hooks {
        // A dialog with "Hủy" and "Tiếp tục": true only for "Tiếp tục".
        std::function<QCoro::Task<bool>(QString title, QString content)> confirm;
        // A snack bar, shown only while the screen is open.
        std::function<void(QString text, Tone tone)> message;
        // The closing dialog of the batch run ("OK" reloads); not awaited.
        std::function<void(QString title, QString content)> finished;
        std::function<QCoro::Task<>()> reload;
        // Called after every change of the busy or batch fields.
        std::function<void()> changed;
    };

    QString selectedMonth; // "yyyy-MM"; empty: none chosen
    QString selectedProject;
    QStringList projectList; // with "Tất cả"
    bool canEdit = false;
    bool isLoading = false;
    bool isBatchRunning = false;
    int batchIndex = 0;
    int batchTotal = 0;
    QString batchText;
    int pauseBetweenProjectsMs = 1000;

    explicit PayrollGeneration(Hooks hooks);

    QCoro::Task<> createAutoData();
    QCoro::Task<> createAutoDataForAllProjects();
    // One project of the batch run: the failure's text, or nothing.
    QCoro::Task<std::optional<QString>> createAutoDataForSingleProject(QString project);

    static QString confirmText();
    static QString confirmAllText();

private:
    void notify();
    Hooks m_hooks;
};

} // namespace vx::payroll
