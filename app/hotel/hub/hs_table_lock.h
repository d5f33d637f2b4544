#pragma once

#include <QCoroTask>
#include <QObject>
#include <QSet>
#include <QString>

namespace vx::hotel {

// One download of a table at a time: the on-entry download and the orders
// group both clear and fill donhang, and interleaved they would clash on its
// key. A download holds its table's lock from its request to its commit.
class TableLocks final : public QObject {
    Q_OBJECT
public:
    static TableLocks &instance();
    bool isBusy(const QString &table) const { return m_busy.contains(table); }
    void take(const QString &table) { m_busy.insert(table); }
    void release(const QString &table);

Q_SIGNALS:
    void released();

private:
    QSet<QString> m_busy;
};

class TableLock {
public:
    explicit TableLock(QString table) : m_table(std::move(table)) {}
    TableLock(TableLock &&other) noexcept : m_table(std::move(other.m_table)) { other.m_table.clear(); }
    TableLock(const TableLock &) = delete;
    TableLock &operator=(const TableLock &) = delete;
    TableLock &operator=(TableLock &&) = delete;
    ~TableLock();

private:
    QString m_table;
};

// Waits until no other download holds `table`, then holds it.
QCoro::Task<TableLock> lockTable(QString table);

} // namespace vx::hotel
