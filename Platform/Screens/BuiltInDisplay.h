#pragma once

#include "Platform/Platform.h"

#include <QString>

#include <memory>
#include <optional>

class Screens;

// Whether the machine has a built-in panel at all, lit or not, listed among the
// screens or not (a laptop with its lid closed still has one).
class BuiltInDisplay {
public:
    virtual ~BuiltInDisplay() = default;
    virtual bool isPresent() const = 0;

    static std::unique_ptr<BuiltInDisplay> create(Platform::Mode mode);
};

// Asks the kernel on every call: a backlight device or an internal DRM connector.
class NativeBuiltInDisplay final : public BuiltInDisplay {
public:
    explicit NativeBuiltInDisplay(QString backlightRoot = QStringLiteral("/sys/class/backlight"),
                                  QString drmRoot = QStringLiteral("/sys/class/drm"));
    bool isPresent() const override;

private:
    QString m_backlightRoot;
    QString m_drmRoot;
};

// Follows the simulated screens (a panel exists while a built-in screen is
// listed) unless a test pins the answer, e.g. a closed lid with an external display.
class SimulatedBuiltInDisplay final : public BuiltInDisplay {
public:
    explicit SimulatedBuiltInDisplay(const Screens& screens);
    bool isPresent() const override;
    void setPresent(std::optional<bool> present) { m_present = present; }

private:
    const Screens& m_screens;
    std::optional<bool> m_present;
};
