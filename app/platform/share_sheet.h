#pragma once

#include <QCoroTask>
#include <QString>
#include <QStringList>

#include "platform/channels.h"
#include "platform/facility.h"

namespace vx::platform {

// Hands local files (and a line of text) to the user to pass on. Completes
// when the sheet has been closed, whatever the user did with the files.
class ShareSheet : public Facility {
public:
    static constexpr auto Channel = channel::Share;

    virtual QCoro::Task<> share(QStringList files, QString text) = 0;
};

} // namespace vx::platform
