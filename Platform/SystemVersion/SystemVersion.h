#pragma once

#include "Platform/Platform.h"

#include <QObject>
#include <QVersionNumber>

#include <memory>
#include <optional>

// The operating-system version the feature branches ask about. Natively this
// reports the baseline; the simulated one lets tests pick the version, and says
// when it changed so that views reading it follow.
class SystemVersion : public QObject {
    Q_OBJECT
public:
    ~SystemVersion() override = default;
    virtual QVersionNumber version() const = 0;
    bool isAtLeast(int major, int minor = 0) const { return version() >= QVersionNumber(major, minor); }

    // "26.0", "15.4.1": one to three non-negative numbers; nullopt otherwise.
    static std::optional<QVersionNumber> parse(const QString& text);

    static std::unique_ptr<SystemVersion> create(Platform::Mode mode);

signals:
    void versionChanged();
};

class FixedSystemVersion final : public SystemVersion {
    Q_OBJECT
public:
    explicit FixedSystemVersion(QVersionNumber version = QVersionNumber(15, 0)) : m_version(std::move(version)) {}
    QVersionNumber version() const override { return m_version; }
    void setVersion(QVersionNumber version)
    {
        if (version == m_version) return;
        m_version = std::move(version);
        emit versionChanged();
    }

private:
    QVersionNumber m_version;
};
