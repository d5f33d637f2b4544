/*
 * Loads the tab-separated suggestion resource into a hash of areas and a sorted list of
 * descriptions, and answers lookups from them. The table is built by whichever lookup comes first
 * and then shared unchanged by the others.
 */
#include "projects/requests/work_suggestions.h"

#include <QFile>
#include <QHash>
#include <algorithm>

#include "projects/requests/requests_log.h"

namespace vx::requests {
namespace {

struct WorkSuggestionTable {
    QHash<QString, QStringList> areas;
    QStringList sortedDescriptions;
};

const WorkSuggestionTable &workSuggestionTable()
{
    static const WorkSuggestionTable table = [] {
        WorkSuggestionTable t;
        QFile file(QStringLiteral(":/data/work_suggestions.tsv"));
        // The empty table returned here is kept too, so the file is not tried again and lookups
        // find nothing.
        if (!file.open(QIODevice::ReadOnly)) {
            qCWarning(lcRequests) << "work suggestions resource missing";
            return t;
        }
        const QString text = QString::fromUtf8(file.readAll());
        for (const QString &line : text.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
            if (line.startsWith(QLatin1Char('#')))
                continue;
            // The first cell is the description and the rest are its areas: "A", "B", "C" gives A
            // the areas B and C. A line without a tab gets an empty area list.
            QStringList cells = line.split(QLatin1Char('\t'));
            const QString description = cells.takeFirst();
            t.areas.insert(description, cells);
            t.sortedDescriptions.append(description);
        }
        // QString's operator< compares UTF-16 code units, as the list must.
        std::sort(t.sortedDescriptions.begin(), t.sortedDescriptions.end());
        return t;
    }();
    return table;
}

} // namespace

QStringList WorkSuggestionsData::workDescriptions()
{
    QStringList copy = workSuggestionTable().sortedDescriptions;
    copy.detach();
    return copy;
}

QStringList WorkSuggestionsData::getAreasForWork(const QString &description)
{
    return workSuggestionTable().areas.value(description);
}

QString WorkSuggestionsData::firstMatching(const QString &typed)
{
    // Empty typed text is contained in any description, so it yields the first one.
    const QString needle = typed.toLower();
    for (const QString &d : workSuggestionTable().sortedDescriptions)
        if (d.toLower().contains(needle))
            return d;
    return {};
}

} // namespace vx::requests
