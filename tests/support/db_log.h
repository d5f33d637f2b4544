#pragma once

#include <QByteArrayList>
#include <QString>
#include <QStringList>

namespace vx::test {

// Collects the console lines of the given logging categories while alive.
class CategoryLog {
public:
    explicit CategoryLog(QByteArrayList categories);
    ~CategoryLog();
    CategoryLog(const CategoryLog &) = delete;
    CategoryLog &operator=(const CategoryLog &) = delete;

    QStringList lines() const;
    void clear();
    bool has(const QString &line) const { return lines().contains(line); }
    QStringList matching(const QString &start) const;
};

// The database layer's lines (category "vx.db") and its per-batch trace
// ("vx.db.batches", when turned on).
class DbLog final : public CategoryLog {
public:
    DbLog() : CategoryLog({ "vx.db", "vx.db.batches" }) {}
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
