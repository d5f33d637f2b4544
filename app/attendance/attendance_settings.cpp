/*
 * Answers who approves attendance from the settings file's object of codes and user names. Each
 * table query reads the current settings afresh, so nothing is cached between calls.
 */
#include "attendance/attendance_settings.h"

#include <QJsonObject>

#include "core/settings.h"

namespace vx::attendance {

namespace {
QJsonObject attendanceApproverTable()
{
    return Settings::current().value(QString::fromLatin1(setting::Approvers)).toObject();
}
} // namespace

std::optional<QString> approverOf(const QString &role)
{
    const QJsonObject table = attendanceApproverTable();
    const auto it = table.constFind(role);
    // A value that is not a string counts as no entry here, although hasCode still finds its key.
    if (it == table.constEnd() || !it->isString())
        return std::nullopt;
    return it->toString();
}

bool isApprover(const QString &username)
{
    const QJsonObject table = attendanceApproverTable();
    for (auto it = table.constBegin(); it != table.constEnd(); ++it)
        if (it->isString() && it->toString() == username)
            return true;
    return false;
}

QString defaultApprover()
{
    return Settings::current().text(QString::fromLatin1(setting::DefaultApprover));
}

bool hasCode(const QString &code)
{
    return attendanceApproverTable().contains(code);
}

} // namespace vx::attendance
