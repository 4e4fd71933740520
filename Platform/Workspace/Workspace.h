#pragma once

#include "Platform/Platform.h"

#include <QObject>
#include <QString>

#include <memory>
#include <optional>

// One running application as the shell sees it. Natively the bundle identifier
// is the desktop-entry id when one is known, else the executable's name; the
// bundle path is the executable's path.
struct RunningApplication {
    qint64 processIdentifier = 0;
    std::optional<QString> bundleIdentifier;
    std::optional<QString> bundlePath;
    std::optional<QString> localizedName;

    bool operator==(const RunningApplication& other) const = default;
};

// The frontmost application and application launches and terminations.
// Natively: EWMH's active window and client list, with /proc for the details.
class Workspace : public QObject {
    Q_OBJECT
public:
    virtual std::optional<RunningApplication> frontmostApplication() const = 0;
    virtual QList<RunningApplication> runningApplications() const = 0;

    static std::unique_ptr<Workspace> create(Platform::Mode mode);

signals:
    // The application (if any) that became frontmost.
    void didActivateApplication(const std::optional<RunningApplication>& application);
    void didLaunchApplication(const RunningApplication& application);
    void didTerminateApplication(const RunningApplication& application);
};

class SimulatedWorkspace final : public Workspace {
    Q_OBJECT
public:
    std::optional<RunningApplication> frontmostApplication() const override { return m_frontmost; }
    QList<RunningApplication> runningApplications() const override { return m_running; }

    // Each posts the matching notification.
    void activate(const std::optional<RunningApplication>& application);
    void launch(const RunningApplication& application);
    void terminate(const RunningApplication& application);

private:
    std::optional<RunningApplication> m_frontmost;
    QList<RunningApplication> m_running;
};
