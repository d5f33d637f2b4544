#pragma once

#include <QByteArray>
#include <QEventLoop>
#include <exception>
#include <optional>
#include <QString>
#include <QStringList>
#include <QVariant>

#include "data/sqlite.h"
#include "platform/linux/json_preferences.h"
#include "platform/linux/linux_paths.h"
#include "support/db_log.h"
#include "support/test_env.h"

// Readable QString output in failed assertions.
inline void PrintTo(const QString &s, std::ostream *os) { *os << '"' << s.toStdString() << '"'; }

namespace vx::test {

// An XLSX file written with libxlsxwriter: one sheet per list of rows; a
// cell is a QString, a whole number, a double, a bool or invalid (no cell).
QByteArray makeWorkbook(const QList<QList<QVariantList>> &sheets, const QStringList &names = {});

// Opens a file directly, beside DBHelper's connection.
inline std::unique_ptr<sqlite::Database> openRaw(const QString &path) { return sqlite::Database::open(path); }

// Runs a task to completion; a failing task rethrows here.
template<class T>
T run(QCoro::Task<T> &&task)
{
    return await(std::move(task));
}
inline void run(QCoro::Task<> &&task) { await(std::move(task)); }

class DbTest : public AppTest {
protected:
    void TearDown() override;
    QString dbPath() const;
    void setFlag(bool value);
};

} // namespace vx::test
