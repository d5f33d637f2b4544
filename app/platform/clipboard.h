/*
 * Interface for reading and writing the system clipboard as text or reading it as an image; a host
 * implements it.
 */
#pragma once

#include <QImage>
#include <QString>

#include "platform/channels.h"
#include "platform/facility.h"

namespace vx::platform {

class Clipboard : public Facility {
public:
    static constexpr auto Channel = channel::Clipboard;

    virtual void setText(const QString &text) = 0;
    virtual QString text() const = 0;
    virtual QImage image() const = 0;
};

} // namespace vx::platform
