#pragma once

#include <QCoroTask>
#include <QHash>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <QWidget>
#include <optional>

class QPushButton;
class QStackedLayout;
class QTableView;

namespace vx::supervision {
// The newest staffing record of a worker's group, in table order: the later
// Ngay as a moment, then the greater Gio text; on a full tie the later row.
std::optional<QVariantMap> latestStaffingRecord(const QList<QVariantMap> &rows);
} // namespace vx::supervision

// Every worker of one project in a table: status, support positions and
// note; the changed workers are saved together, one new record each.
class StaffStatusTab final : public QWidget {
    Q_OBJECT
public:
    StaffStatusTab(QString boPhan, QString user, QWidget *parent = nullptr);

    QString boPhan() const { return m_boPhan; }
    QString user() const { return m_user; }

    bool isLoading() const { return m_loading; }
    bool isSaving() const { return m_saving; }
    QList<QVariantMap> rows() const { return m_rows; }
    QStringList positions() const { return m_positions; }
    QStringList changed() const { return m_changed; }
    QString statusOf(const QString &maNV) const { return m_status.value(maNV); }
    QStringList supportOf(const QString &maNV) const { return m_support.value(maNV); }
    QString noteOf(const QString &maNV) const { return m_note.value(maNV); }
    QPushButton *saveButton() const { return m_saveButton; }
    // One row per worker; the status and note cells take one shared editor
    // while edited, a tap on the support cell opens the support dialog.
    QTableView *table() const { return m_table; }
    // The cell's text as shown.
    QString cellText(int row, int column) const;

    // What the table's editors do.
    void setStatus(const QString &maNV, const QString &status);
    void setSupport(const QString &maNV, const QString &position, bool ticked);
    void setNote(const QString &maNV, const QString &note);
    void openSupportDialog(const QString &maNV);

    // The save button; a press while a save runs is ignored.
    void save();
    QCoro::Task<> saveChanges();

Q_SIGNALS:
    void loaded();
    void saveFinished(bool ok);

private:
    QCoro::Task<> loadData();
    void markChanged(const QString &maNV);
    void updateSaveButton();
    void buildTable();
    void refreshRowsOf(const QString &maNV);
    QString codeOfRow(int row) const;

    QString m_boPhan;
    QString m_user;
    bool m_loading = true;
    bool m_saving = false;
    QList<QVariantMap> m_rows;
    QStringList m_positions;
    QMap<QString, QString> m_status;
    QMap<QString, QStringList> m_support;
    QMap<QString, QString> m_note;
    QStringList m_changed;
    // Edits per worker, so a save that ran while the worker was edited again
    // keeps him in the changed set.
    QHash<QString, int> m_edits;

    QPushButton *m_saveButton = nullptr;
    QStackedLayout *m_stack = nullptr;
    QTableView *m_table = nullptr;
    class Model;
    Model *m_model = nullptr;
};
