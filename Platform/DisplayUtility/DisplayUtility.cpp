#include "Platform/DisplayUtility/DisplayUtility.h"

#include "Platform/Notifications/DistributedNotificationCenter.h"
#include "Platform/Workspace/Workspace.h"

std::unique_ptr<DisplayUtility> DisplayUtility::create(Platform::Mode mode)
{
    if (mode == Platform::Mode::simulated) {
        auto& platform = Platform::current();
        return std::make_unique<SimulatedDisplayUtility>(platform.get<DistributedNotificationCenter>(),
                                                         platform.get<Workspace>());
    }
    return std::make_unique<NativeDisplayUtility>();
}

SimulatedDisplayUtility::SimulatedDisplayUtility(DistributedNotificationCenter& distributed, Workspace& workspace)
    : m_distributed(distributed), m_workspace(workspace)
{
    connect(&distributed, &DistributedNotificationCenter::received, this, [this](const QString& name, const QString& object) {
        if (name == QLatin1String(osdNotificationName) || name == QLatin1String(launchedNotificationName)
            || name == QLatin1String(terminatedNotificationName))
            emit received(name, object);
    });
    // The utility announces its own launch and termination.
    const auto isUtility = [](const RunningApplication& app) {
        return app.bundleIdentifier == QLatin1String(bundleIdentifier);
    };
    connect(&workspace, &Workspace::didLaunchApplication, this, [this, isUtility](const RunningApplication& app) {
        if (isUtility(app)) m_distributed.post(QString::fromLatin1(launchedNotificationName));
    });
    connect(&workspace, &Workspace::didTerminateApplication, this, [this, isUtility](const RunningApplication& app) {
        if (isUtility(app)) m_distributed.post(QString::fromLatin1(terminatedNotificationName));
    });
}

bool SimulatedDisplayUtility::isRunning() const
{
    for (const auto& app : m_workspace.runningApplications())
        if (app.bundleIdentifier == QLatin1String(bundleIdentifier)) return true;
    return false;
}

void SimulatedDisplayUtility::post(const QString& name, const QString& object)
{
    if (name == QLatin1String(requestNotificationName)) m_requests.append(object);
}
