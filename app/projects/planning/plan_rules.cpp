/*
 * Holds the planning rules that need no widget: reading the server's list of plans, sorting and
 * filtering it for display, and building the body of a new plan. planReadAnswer() turns an answer
 * into plans, and the selection, grouping and filter functions derive new lists from them without
 * changing their input. They take a plan's day from planDay(), so grouping and date ranges agree
 * on it. planBody() goes the other way, from a draft to JSON. The template table is cached for the
 * life of the process, while default recipients are looked up in the settings on each call.
 */
#include "projects/planning/plan_rules.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>

#include "core/clock.h"
#include "core/errors.h"
#include "core/settings.h"
#include "data/tables/table_download.h"
#include "data/tables/table_rows.h"

namespace vx::planning {

// planAppointmentBody() spells out "Cả ngày" on its own, so a change to the wording here does not
// reach it.
QStringList planTimeSlots()
{
    return { QStringLiteral("Sáng"), QStringLiteral("Chiều"), QStringLiteral("Cả ngày"),
        QStringLiteral("Tối") };
}

// A file that cannot be opened, invalid JSON and a root that is not an object all give an empty
// object, so callers see missing keys rather than an error.
QJsonObject jsonResourceObject(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QJsonObject();
    return QJsonDocument::fromJson(file.readAll()).object();
}

// Accepts a single text or a list of texts. "a" gives one entry and "" none; ["a", 1, ""] gives
// "a" and "", since only the type is checked inside a list. Other kinds of value give an empty
// list.
QStringList jsonTextsOf(const QJsonValue &value)
{
    QStringList out;
    if (value.isString()) {
        if (!value.toString().isEmpty())
            out << value.toString();
    } else {
        for (const QJsonValue &item : value.toArray())
            if (item.isString())
                out << item.toString();
    }
    return out;
}

namespace {

const QJsonObject &planTemplateTable()
{
    // Read on the first call and kept from then on. A failed read is kept too, as an empty table.
    static const QJsonObject table
        = jsonResourceObject(QStringLiteral(":/planning/plan_templates.json"));
    return table;
}

} // namespace

// Looks up in two steps, so several codes can share one list: with codes {"x": "p"} and lists
// {"p": ["a", "b"]}, the code "x" gives a and b.
QStringList planTemplates(const std::optional<QString> &departmentCode)
{
    if (!departmentCode)
        return {};
    const QJsonObject &table = planTemplateTable();
    const QJsonValue list = table.value(QStringLiteral("codes")).toObject().value(*departmentCode);
    // An unknown code yields an undefined value, which is not a string and so ends here.
    if (!list.isString())
        return {};
    return jsonTextsOf(table.value(QStringLiteral("lists")).toObject().value(list.toString()));
}

QStringList planDefaultRecipients(const std::optional<QString> &departmentCode)
{
    if (!departmentCode)
        return {};
    // One object keyed by department code; each entry may be a text or a list, as jsonTextsOf()
    // takes both. A missing setting or code gives no recipients.
    const QJsonObject byCode
        = vx::Settings::current().value(QString::fromLatin1(PlanShareSetting)).toObject();
    return jsonTextsOf(byCode.value(*departmentCode));
}

// Works in three steps: check that the answer is a list, read its elements while counting them,
// then judge the counts. A failure at any step throws, so a caller never receives part of a list.
QList<Plan> planReadAnswer(const QByteArray &body)
{
    try {
        // Called for its check alone; the result is not used. The error is rethrown with a message
        // for the user and keeps its detail.
        vx::data::listReply(body);
    } catch (const vx::FormatError &e) {
        throw vx::FormatError(
            QStringLiteral("Danh sách kế hoạch không đúng định dạng."), e.detail());
    }
    QList<Plan> plans;
    // An element that is no object reads as an empty one: no plan of the group.
    const vx::data::RecordPlan<Plan> plan;
    // A list none of whose elements holds a field of a row is no answer of
    // rows (an error notice in a list): the plans shown stay.
    const auto usable = vx::data::UsableElement::of<Plan>(plan.keys, {});
    // Counts objects and skipped elements alike, as both callbacks raise it.
    qsizetype elements = 0;
    qsizetype usableCount = 0;
    bool reading = false; // a record's own rule failed, not the JSON
    try {
        vx::data::json::readObjectsSkipping(
            body, plan.keys,
            [&](qsizetype, const vx::data::json::ObjectView &object) {
                ++elements;
                if (usable(object))
                    ++usableCount;
                // Set just around the read: if that throws, the flag stays true, and the handler
                // passes the error on unchanged. An error in the JSON itself finds it false and
                // gets the "FormatException" prefix.
                reading = true;
                Plan read = plan.read(object);
                reading = false;
                // The group is tested after the record was read, so a record of another group must
                // satisfy the reading rules too.
                if (read.nhom == PlanGroupName)
                    plans.append(std::move(read));
            },
            [&](qsizetype) { ++elements; });
    } catch (const vx::FormatError &e) {
        if (reading)
            throw;
        throw vx::FormatError(QStringLiteral("FormatException: %1").arg(e.message()));
    }
    // The usable count covers rows of other groups as well. Three elements, two with known fields
    // and none of this group, are judged as 3 and 2 and give an empty list of plans.
    vx::data::requireUsableElement(elements, usableCount);
    return plans;
}

QDate planDay(const Plan &plan)
{
    // Never through toLocalTime(): west of UTC a "…T00:00:00.000Z" would fall
    // on the day before.
    return plan.ngay.at.date();
}

// The map is ordered by day, and the plans of one day keep their order from the input. A day
// without plans has no key.
QMap<QDate, QList<Plan>> planByDay(const QList<Plan> &plans)
{
    QMap<QDate, QList<Plan>> byDay;
    for (const Plan &plan : plans)
        byDay[planDay(plan)].append(plan);
    return byDay;
}

// Qt numbers the days from Monday 1 to Sunday 7, so a Monday moves by 0, a Wednesday by -2 and a
// Sunday by -6. An invalid day stays invalid.
QDate planWeekMonday(QDate day)
{
    return day.addDays(1 - day.dayOfWeek());
}

bool planSharedWith(const Plan &plan, const QString &user)
{
    // Exact pieces: "a, b" names "a" and " b", not "b".
    return plan.chiaSe.split(QLatin1Char(',')).contains(user);
}

// With `mine` set it gives the user's own plans, otherwise those of others shared with the user.
// An own plan that also lists its author as a recipient appears only in the first group.
QList<Plan> planSelection(const QList<Plan> &plans, const QString &user, bool mine)
{
    QList<Plan> out;
    for (const Plan &plan : plans) {
        const bool own = plan.nguoiDung == user;
        if (mine ? own : (!own && planSharedWith(plan, user)))
            out.append(plan);
    }
    // Newest first. The stable sort keeps plans with equal times in the order they came in.
    std::stable_sort(
        out.begin(), out.end(), [](const Plan &a, const Plan &b) { return a.ngay.at > b.ngay.at; });
    return out;
}

// Each author once, in order of first appearance, so the result depends on how `plans` is sorted.
QStringList planAuthors(const QList<Plan> &plans)
{
    QStringList authors;
    for (const Plan &plan : plans)
        if (!authors.contains(plan.nguoiDung))
            authors << plan.nguoiDung;
    return authors;
}

// Author and date range apply independently, and an unset one lets everything through. The range
// needs both ends and includes them: 1 to 3 March keeps plans of the 1st, 2nd and 3rd.
QList<Plan> planFiltered(const QList<Plan> &plans, const PlanFilter &filter)
{
    QList<Plan> out;
    for (const Plan &plan : plans) {
        if (filter.author && plan.nguoiDung != *filter.author)
            continue;
        if (filter.start && filter.end) {
            const QDate day = planDay(plan);
            if (day < *filter.start || day > *filter.end)
                continue;
        }
        out.append(plan);
    }
    return out;
}

// Gives positions instead of copies, by the same tests as planFiltered(); a change to one belongs
// in the other. The positions hold only for this list in its present order.
QList<int> planFilteredRows(const QList<Plan> &plans, const PlanFilter &filter)
{
    const bool range = filter.start && filter.end;
    QList<int> out;
    for (int i = 0; i < plans.size(); ++i) {
        const Plan &plan = plans.at(i);
        if (filter.author && plan.nguoiDung != *filter.author)
            continue;
        if (range) {
            const QDate day = planDay(plan);
            if (day < *filter.start || day > *filter.end)
                continue;
        }
        out.append(i);
    }
    return out;
}

// With one end missing it shows the prompt, in line with the filters, which then ignore the range.
// The year is left out: "01/03 - 03/03".
QString planRangeText(const PlanFilter &filter)
{
    if (!filter.start || !filter.end)
        return QStringLiteral("Chọn ngày");
    return filter.start->toString(QStringLiteral("dd/MM")) + QStringLiteral(" - ")
        + filter.end->toString(QStringLiteral("dd/MM"));
}

QColor planStatusTint(const QString &xetDuyet)
{
    // An alpha of 26 out of 255 is about 10 %, a light wash over the background. A status other
    // than these two gets no tint.
    if (xetDuyet == PlanApproved)
        return QColor(0x4C, 0xAF, 0x50, 26);
    if (xetDuyet == PlanRejected)
        return QColor(0xF4, 0x43, 0x36, 26);
    return QColor(Qt::transparent);
}

bool planNeedsDecision(const Plan &plan)
{
    return plan.phatSinh == PlanUnplanned && plan.xetDuyet == PlanWaiting;
}

// Each template starts its own "- " line: "" becomes "- a", and adding b gives "- a" with "- b" on
// the next line. Text already typed is kept as it stands.
QString planAppendTemplate(const QString &detail, const QString &templateText)
{
    if (detail.isEmpty())
        return QStringLiteral("- ") + templateText;
    return detail + QStringLiteral("\n- ") + templateText;
}

// A chosen day is written as midnight with a "Z" but not converted: 5 March 2027 becomes
// "2027-03-05T00:00:00.000Z". planDay() takes the date as written, so the same day comes back in
// every time zone.
nlohmann::ordered_json planBody(const PlanDraft &draft, const QString &user)
{
    const auto utf8 = [](const QString &s) { return s.toStdString(); };
    nlohmann::ordered_json body;
    body["nguoiDung"] = utf8(user);
    // No day: an edit saved before any day was tapped goes out with "now".
    body["ngay"] = draft.day.isValid()
        ? utf8(draft.day.toString(QStringLiteral("yyyy-MM-dd"))) + "T00:00:00.000Z"
        : utf8(vx::localIsoTimestamp(vx::Clock::current().microsecondsSinceEpoch()));
    // Without a project the key is still present, holding JSON null rather than an empty text.
    body["boPhan"] = draft.project ? nlohmann::ordered_json(utf8(*draft.project))
                                   : nlohmann::ordered_json(nullptr);
    body["phanLoai"] = utf8(draft.timeSlot);
    body["moTaChung"] = utf8(draft.detail);
    // Joined without blanks, because planSharedWith() compares whole pieces and a blank after the
    // comma would become part of the name.
    body["chiaSe"] = utf8(draft.share.join(QLatin1Char(',')));
    body["nhom"] = utf8(PlanGroupName);
    body["phatSinh"] = utf8(draft.phatSinh);
    // An unplanned plan starts as waiting and so meets planNeedsDecision(); any other counts as
    // approved from the start.
    body["xetDuyet"] = utf8(draft.phatSinh == PlanUnplanned ? PlanWaiting : PlanApproved);
    return body;
}

} // namespace vx::planning
