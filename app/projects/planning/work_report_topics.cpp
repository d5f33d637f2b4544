/*
 * Answers the work-report screen's questions about topics, icons, default recipients and rows.
 * Topics and icons come from one JSON resource: a department code leads to the name of a list, and
 * that name to the list's texts. Recipients come from a setting instead. The rows are filtered and
 * sorted copies of the loaded reports.
 */
#include "projects/planning/work_report_topics.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>

#include "core/settings.h"
#include "projects/planning/plan_rules.h"
#include "projects/planning/work_report_backend.h"

namespace vx::planning {

namespace {

const QJsonObject &workReportTopicTable()
{
    // Loaded at the first use and kept for the life of the program, so the returned reference
    // stays valid.
    static const QJsonObject table
        = jsonResourceObject(QStringLiteral(":/work_reports/work_report_topics.json"));
    return table;
}

QStringList workReportListOf(const QString &code)
{
    const QJsonObject &table = workReportTopicTable();
    const QJsonValue list = table.value(QStringLiteral("codes")).toObject().value(code);
    // Codes that carry the same list name share one list. An unknown code, or a value that is not
    // text, yields no topics.
    if (!list.isString())
        return {};
    return jsonTextsOf(table.value(QStringLiteral("lists")).toObject().value(list.toString()));
}

} // namespace

QStringList workReportTopics(const std::optional<QString> &departmentCode)
{
    if (departmentCode) {
        QStringList own = workReportListOf(*departmentCode);
        // A known code whose list is empty gets the fallback topics too.
        if (!own.isEmpty())
            return own;
    }
    return workReportListOf(WorkReportFallbackCode);
}

QStringList workReportTopicCodes()
{
    return workReportTopicTable().value(QStringLiteral("codes")).toObject().keys();
}

QString workReportTopicIcon(const QString &topic)
{
    const QJsonValue icon
        = workReportTopicTable().value(QStringLiteral("icons")).toObject().value(topic);
    return icon.isString() ? icon.toString() : QStringLiteral("📄");
}

int workReportIconCount()
{
    return int(workReportTopicTable().value(QStringLiteral("icons")).toObject().size());
}

QStringList workReportDefaultRecipients(const std::optional<QString> &departmentCode)
{
    if (!departmentCode)
        return {};
    const QJsonObject byCode
        = vx::Settings::current().value(QString::fromLatin1(WorkReportShareSetting)).toObject();
    return jsonTextsOf(byCode.value(*departmentCode));
}

QList<vx::data::BaocaoModel> workReportRows(
    const QList<vx::data::BaocaoModel> &reports, const QString &user, bool mine)
{
    QList<vx::data::BaocaoModel> out;
    for (const vx::data::BaocaoModel &report : reports) {
        if (report.nhom != WorkReportGroupName)
            continue;
        const bool own = report.nguoiDung == user;
        // The user's own reports stay out of the other tab even when they are shared with the
        // user.
        if (mine ? own : (!own && planSharedWith(report, user)))
            out.append(report);
    }
    // Stable, so reports equal in all compared values keep their loaded order.
    std::stable_sort(out.begin(), out.end(),
        [](const vx::data::BaocaoModel &a, const vx::data::BaocaoModel &b) {
            if (a.ngay.at != b.ngay.at)
                return a.ngay.at > b.ngay.at;
            // QDateTime resolves only milliseconds, so the separate microsecond value decides
            // between equal times. After that "14:30" comes before "09:15".
            if (a.ngay.microsecond != b.ngay.microsecond)
                return a.ngay.microsecond > b.ngay.microsecond;
            return a.gio > b.gio;
        });
    return out;
}

} // namespace vx::planning
