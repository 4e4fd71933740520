#pragma once

#include "Platform/Platform.h"

#include <QVersionNumber>

#include <memory>

// The operating-system version the feature branches ask about. Natively this
// reports the baseline; the simulated one lets tests pick the version.
class SystemVersion {
public:
    virtual ~SystemVersion() = default;
    virtual QVersionNumber version() const = 0;
    bool isAtLeast(int major, int minor = 0) const { return version() >= QVersionNumber(major, minor); }

    static std::unique_ptr<SystemVersion> create(Platform::Mode mode);
};

class FixedSystemVersion final : public SystemVersion {
public:
    explicit FixedSystemVersion(QVersionNumber version = QVersionNumber(15, 0)) : m_version(std::move(version)) {}
    QVersionNumber version() const override { return m_version; }
    void setVersion(QVersionNumber version) { m_version = std::move(version); }

private:
    QVersionNumber m_version;
};
