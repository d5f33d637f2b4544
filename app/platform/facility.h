#pragma once

#include <QString>

namespace vx::platform {

// A service of the machine the program runs on, handed to the library by the host.
class Facility {
public:
    virtual ~Facility() = default;
    virtual bool available() const { return true; }
};

// The registry entry of a facility this machine does not offer (yet).
class UnavailableFacility final : public Facility {
public:
    explicit UnavailableFacility(QString reason) : m_reason(std::move(reason)) {}
    bool available() const override { return false; }
    QString reason() const { return m_reason; }

private:
    QString m_reason;
};

} // namespace vx::platform
