#pragma once

#include "Platform/Platform.h"

#include <QString>

#include <memory>
#include <optional>

// The system's own login-window interface as the container hosts it: a
// background with its clock and date, a status area and the two hint lines
// under the user's picture. No Linux desktop offers these elements to another
// program, so natively there is nothing to load; the simulated interface hands
// out stand-ins so the container's own rules run.
class LoginWindowElements {
public:
    virtual ~LoginWindowElements() = default;

    // Each element may be missing; the container skips what is not there.
    virtual bool hasBackground() const = 0;
    virtual bool hasStatusArea() const = 0;
    // Clock and date controllers of the container's own, else the system's stay.
    virtual bool hasOwnClockAndDate() const = 0;
    virtual bool hasHintArea() const = 0;
    virtual bool hasMainHintLine() const = 0;
    virtual bool hasSubHintLine() const = 0;
    // The system's localised hint; none when the hint has no localisation.
    virtual std::optional<QString> hintText() const = 0;
    virtual QString subHintText() const = 0;

    // The interface of this system; none where it has no login-window bundle.
    static std::unique_ptr<LoginWindowElements> load(Platform::Mode mode);
};

// Stand-in elements, every one present unless a test takes it away.
class SimulatedLoginWindowElements final : public LoginWindowElements {
public:
    bool background = true;
    bool statusArea = true;
    bool ownClockAndDate = true;
    bool hintArea = true;
    bool mainHintLine = true;
    bool subHintLine = true;
    std::optional<QString> hint;
    QString subHint = QStringLiteral("Enter Password");

    bool hasBackground() const override { return background; }
    bool hasStatusArea() const override { return statusArea; }
    bool hasOwnClockAndDate() const override { return ownClockAndDate; }
    bool hasHintArea() const override { return hintArea; }
    bool hasMainHintLine() const override { return mainHintLine; }
    bool hasSubHintLine() const override { return subHintLine; }
    std::optional<QString> hintText() const override { return hint; }
    QString subHintText() const override { return subHint; }
};
