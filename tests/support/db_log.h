#pragma once

#include <QString>
#include <QStringList>

namespace vx::test {

// Collects the database layer's console lines (category "vx.db") while alive.
class DbLog {
public:
    DbLog();
    ~DbLog();
    DbLog(const DbLog &) = delete;
    DbLog &operator=(const DbLog &) = delete;

    QStringList lines() const;
    void clear();
    bool has(const QString &line) const { return lines().contains(line); }
    QStringList matching(const QString &start) const;
};

// A logging rule (such as "vx.db.batches.info=true", for a trace that is off
// by default) for the life of the object.
class LoggingRule {
public:
    explicit LoggingRule(const char *rule);
    ~LoggingRule();
    LoggingRule(const LoggingRule &) = delete;
    LoggingRule &operator=(const LoggingRule &) = delete;
};

} // namespace vx::test
