#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QPair>
#include <QString>
#include <QWidget>

// The entry page of the contracts module.
class HDPage final : public QWidget {
    Q_OBJECT
public:
    explicit HDPage(QWidget *parent = nullptr);
};

namespace vx::contracts {

// Preferences the role step writes.
inline constexpr auto UserHdRoleKey = "user_hd_role";
inline constexpr auto CurrentPeriodKey = "hd_current_period";
inline constexpr auto NextPeriodKey = "hd_next_period";

inline constexpr auto RolePath = "/hdrole/";

// The nine steps' labels, in step order.
QStringList syncStepLabels();

} // namespace vx::contracts

// The contract download that HDPage runs one step at a time: step 1 the
// user's contract role and open periods, steps 2 to 9 one contract table each.
// It holds what the steps set on the page (role, periods, the user-error flag,
// the record counts) and announces every change with changed(), so the page
// redraws after each one.
class HDPageSync final : public QObject {
    Q_OBJECT
public:
    static constexpr int StepCount = 9;

    explicit HDPageSync(QObject *parent = nullptr);

    const QString &role() const { return m_role; }
    const QString &currentPeriod() const { return m_currentPeriod; }
    const QString &nextPeriod() const { return m_nextPeriod; }
    bool userError() const { return m_userError; }
    // Set by the page when a step fails, cleared before every step.
    void setUserError(bool on);
    // Table name and rows received, in the order the steps completed.
    const QList<QPair<QString, qint64>> &recordCounts() const { return m_recordCounts; }
    void clearRecordCounts();

    // One step, index 0 to 8. Fails with a vx::Error whose text is for the
    // console only. After a successful step `current_user` holds what it held
    // before the step.
    QCoro::Task<> _executeSyncStep(int index, QString username);

    // Steps 2 to 9: GET "/<pathWord>/<user>" and the reply into `table`.
    QCoro::Task<> _syncTableData(QString pathWord, QString username, QString table);
    // Replaces `table` with the rows of `listBody`, a JSON array of objects:
    // every object is read before the table is touched, and the clear and the
    // insert run in one transaction. Gives the number stored.
    static QCoro::Task<qint64> _saveTableData(QString table, QByteArray listBody);

Q_SIGNALS:
    void changed();

private:
    QCoro::Task<> syncRole(QString username);
    void setRecordCount(const QString &table, qint64 count);

    QString m_role;
    QString m_currentPeriod;
    QString m_nextPeriod;
    bool m_userError = false;
    QList<QPair<QString, qint64>> m_recordCounts;
};
