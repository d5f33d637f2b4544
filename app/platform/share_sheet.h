#pragma once

#include <QCoroTask>
#include <QString>
#include <QStringList>

#include "platform/channels.h"
#include "platform/facility.h"

namespace vx::platform {

// Hands local files (and a line of text, under an optional subject) to the
// user to pass on. Completes when the sheet has been closed, whatever the
// user did with the files.
class ShareSheet : public Facility {
public:
    static constexpr auto Channel = channel::Share;

    // `mimeType` names the kind of every file ("application/pdf"); empty
    // when the files are of mixed or unknown kinds.
    virtual QCoro::Task<> share(QStringList files, QString text, QString subject, QString mimeType) = 0;

    // Without a type, and without a subject. Implementations add
    // `using ShareSheet::share;` so that these forms stay visible on them.
    QCoro::Task<> share(QStringList files, QString text, QString subject)
    {
        return share(std::move(files), std::move(text), std::move(subject), QString());
    }
    QCoro::Task<> share(QStringList files, QString text)
    {
        return share(std::move(files), std::move(text), QString(), QString());
    }
};

} // namespace vx::platform
