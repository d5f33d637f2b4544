#pragma once

#include <QAbstractTableModel>
#include <QCoroTask>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <QWidget>
#include <optional>

class QComboBox;
class QLabel;
class QPushButton;
class QTableView;
class QToolButton;

namespace vx::ui {
class BusyOverlay;
class PageHeader;
class SearchPickBox;
}

namespace vx::payroll {

// The rows of the allowance table as the view shows them: the screen's row
// maps, names, marks and the typed text of each money field.
class AllowanceTableModel final : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Role { StoredRole = Qt::UserRole + 1, ModifiedRole, NameRole, InvalidRole };
    static constexpr int CodeColumn = 0, ClassColumn = 1, TruyLinhColumn = 2, TruyThuColumn = 3;

    using QAbstractTableModel::QAbstractTableModel;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    static QString fieldOf(int column);

    // Everything the view reads lives in the screen; the model only tells the
    // view when it changed.
    QList<QVariantMap> *rows = nullptr;
    QHash<QString, QString> *names = nullptr;
    QList<QVariantMap> *modified = nullptr;
    QHash<QString, QString> *controllers = nullptr;
    // Money texts that are no whole number, by controller key.
    QHash<QString, QString> *invalid = nullptr;

    void reset();
    void rowChanged(int row);
};

// "Phụ cấp công nhân dự án": the special class, back pay and deductions of one
// project's payroll rows for a month, saved locally and uploaded.
class ProjectWorkerPC final : public QWidget {
    Q_OBJECT
public:
    explicit ProjectWorkerPC(QString user, QWidget *parent = nullptr);
    ~ProjectWorkerPC() override;

    // The operations of the screen.
    QCoro::Task<> initializeData();
    QCoro::Task<> loadAllowanceData();
    void handleValueChange(int index, const QString &field, const QString &typed);
    void updateRecordValue(int index, const QString &field, const QVariant &value);
    // True when the changes were stored and uploaded (or there were none);
    // false when the save was refused or failed.
    QCoro::Task<bool> saveChanges();
    QCoro::Task<> syncData();
    // True when nothing is unsaved or the user lets it go ("Tiếp tục").
    QCoro::Task<bool> discardChangesFor(QString questionName, QString text);
    QCoro::Task<> pickProject(QString project);
    QCoro::Task<> pickMonth(QString month);
    QCoro::Task<> goBack();
    // The text of a money field's controller, made from the stored value on first use.
    QString controllerText(const QString &uid, const QString &field, const QVariant &stored);

    bool isLoading() const { return m_loading > 0; }
    bool hasUnsavedChanges() const { return m_hasUnsavedChanges; }
    // Unsaved changes, or typed amounts that do not read.
    bool hasPendingEdits() const { return m_hasUnsavedChanges || !m_invalid.isEmpty(); }
    QStringList projectList() const { return m_projectList; }
    QStringList monthList() const { return m_monthList; }
    std::optional<QString> selectedProject() const { return m_selectedProject; }
    std::optional<QString> selectedMonth() const { return m_selectedMonth; }
    const QList<QVariantMap> &allowanceData() const { return m_rows; }
    const QList<QVariantMap> &modifiedRecords() const { return m_modified; }
    const QHash<QString, QString> &staffNames() const { return m_names; }
    std::optional<QDateTime> lastSyncTime() const { return m_lastSyncTime; }
    QTableView *table() const { return m_table; }
    AllowanceTableModel *model() const { return m_model; }
    QLabel *emptyLabel() const { return m_empty; }
    QToolButton *saveIcon() const { return m_saveIcon; }

private:
    void setBusy(bool on);
    void refresh();
    void clearControllers();
    void snack(const QString &text, int tone);
    void closeScreen();

    QString m_user;
    int m_loading = 0;
    QStringList m_projectList;
    std::optional<QString> m_selectedProject;
    std::optional<QString> m_selectedMonth;
    QStringList m_monthList;
    QList<QVariantMap> m_rows;
    QHash<QString, QString> m_names;
    std::optional<QDateTime> m_lastSyncTime;
    bool m_hasUnsavedChanges = false;
    QList<QVariantMap> m_modified;
    QHash<QString, QString> m_controllers;
    // Money texts that are no whole number, by controller key: refused at save.
    QHash<QString, QString> m_invalid;
    quint64 m_loadTicket = 0;

    vx::ui::PageHeader *m_header = nullptr;
    QToolButton *m_saveIcon = nullptr;
    vx::ui::SearchPickBox *m_projectBox = nullptr;
    QComboBox *m_monthBox = nullptr;
    QLabel *m_syncLine = nullptr;
    QLabel *m_badge = nullptr;
    QTableView *m_table = nullptr;
    AllowanceTableModel *m_model = nullptr;
    QLabel *m_empty = nullptr;
    vx::ui::BusyOverlay *m_overlay = nullptr;
};

} // namespace vx::payroll

using vx::payroll::ProjectWorkerPC;
