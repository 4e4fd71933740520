#include "Platform/Workspace/WorkspaceSimulator.h"

#include "Platform/Permissions/Applications.h"
#include "Platform/Simulator/SimulatorControl.h"
#include "Platform/Workspace/Workspace.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>

namespace {
qint64 nextProcessIdentifier(const SimulatedWorkspace& workspace)
{
    qint64 pid = 4000;
    for (const auto& app : workspace.runningApplications()) pid = std::max(pid, app.processIdentifier + 1);
    return pid;
}
}

void installWorkspaceSimulator()
{
    auto& control = SimulatorControl::shared();
    control.addMethod(QStringLiteral("LaunchApplication"), QStringLiteral("s"), QString(), {QStringLiteral("application")},
                      [](const QVariantList& args) -> QVariantList {
        auto* workspace = simulatedService<SimulatedWorkspace, Workspace>("LaunchApplication");
        if (!workspace) return {};
        const QJsonDocument document = QJsonDocument::fromJson(args.value(0).toString().toUtf8());
        if (!document.isObject()) {
            SimulatorControl::fail(QStringLiteral("the application is not a JSON object"));
            return {};
        }
        const QJsonObject object = document.object();
        const QJsonValue identifier = object.value(QLatin1String("bundleIdentifier"));
        if (!identifier.isString() || identifier.toString().isEmpty()) {
            SimulatorControl::fail(QStringLiteral("bundleIdentifier: a non-empty string is required"));
            return {};
        }
        RunningApplication app;
        app.bundleIdentifier = identifier.toString();
        const QJsonValue pid = object.value(QLatin1String("pid"));
        if (pid.isUndefined() || pid.isNull()) {
            app.processIdentifier = nextProcessIdentifier(*workspace);
        } else if (pid.isDouble() && pid.toDouble() >= 1 && pid.toDouble() <= 4194304
                   && pid.toDouble() == std::floor(pid.toDouble())) {
            app.processIdentifier = qint64(pid.toDouble());
        } else {
            SimulatorControl::fail(QStringLiteral("pid: a process identifier (integer >= 1) is required"));
            return {};
        }
        const QJsonValue name = object.value(QLatin1String("name"));
        if (name.isString()) app.localizedName = name.toString();
        else if (!name.isUndefined() && !name.isNull()) {
            SimulatorControl::fail(QStringLiteral("name: a string is required"));
            return {};
        }
        if (auto* applications = dynamic_cast<SimulatedApplications*>(&Platform::current().get<Applications>()))
            applications->install(*app.bundleIdentifier, QStringLiteral("/opt/simulated/") + *app.bundleIdentifier);
        workspace->launch(app);
        return {};
    });
    control.addMethod(QStringLiteral("TerminateApplication"), QStringLiteral("s"), QString(),
                      {QStringLiteral("bundleIdentifier")}, [](const QVariantList& args) -> QVariantList {
        auto* workspace = simulatedService<SimulatedWorkspace, Workspace>("TerminateApplication");
        if (!workspace) return {};
        const QString identifier = args.value(0).toString();
        bool found = false;
        for (const auto& app : workspace->runningApplications()) {
            if (app.bundleIdentifier != identifier) continue;
            workspace->terminate(app);
            found = true;
        }
        if (!found) SimulatorControl::fail(QStringLiteral("no running application has the identifier ") + identifier);
        return {};
    });
}
