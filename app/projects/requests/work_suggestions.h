#pragma once

#include <QString>
#include <QStringList>

namespace vx::requests {

// The fixed table of cleaning tasks a request may describe, each with its
// suggested work areas. Built into the program (a resource file), read once
// on first use. Descriptions are compared exactly: "TVS Ghế" and "TVS ghế"
// are two entries.
class WorkSuggestionsData final {
public:
    // Every description, sorted by UTF-16 code units; a fresh list each call.
    static QStringList workDescriptions();
    // The areas of exactly this description in their stored order; empty for
    // any other text.
    static QStringList getAreasForWork(const QString &description);
    // The first description, in workDescriptions() order, whose lower-cased
    // text contains the lower-cased `typed` text; empty when none does.
    static QString firstMatching(const QString &typed);
};

} // namespace vx::requests
