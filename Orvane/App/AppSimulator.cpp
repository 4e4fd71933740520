#include "Orvane/App/AppSimulator.h"

#include "Orvane/App/AppState.h"
#include "Orvane/Settings/DisplayIdentification.h"
#include "Orvane/Settings/CallbackMenu.h"
#include "Orvane/UI/Controls/ControlsSimulator.h"
#include "Platform/Log/LogSource.h"
#include "Platform/Processes/Processes.h"
#include "Platform/Simulator/SimulatorControl.h"
#include "Platform/Spaces/WindowSpaces.h"
#include "Platform/Workspace/Workspace.h"
#include "Runtime/Clock.h"

#include <QJsonObject>

namespace AppSimulator {
void install(AppState& state)
{
    auto& control = SimulatorControl::shared();
    control.addStateProvider("statusItem", [&state] {
        return QJsonValue(QJsonObject{{"visible", state.isStatusItemVisible()}, {"menu", state.statusMenuJson()}});
    });
    ControlsSimulator::install([&state]() -> QMenu* {
        auto& menu = state.statusMenu();
        state.refreshStatusMenu(menu);
        return &menu;
    });
    control.addMethod("AppendLog", "ss", "", {"process", "message"}, [](const QVariantList& args) -> QVariantList {
        auto* log = simulatedService<SimulatedLogSource, LogSource>("AppendLog");
        auto* processes = simulatedService<SimulatedProcesses, Processes>("AppendLog");
        if (!log || !processes) return {};
        auto& platform = Platform::current();
        const QString process = args.value(0).toString();
        if (process.isEmpty()) {
            SimulatorControl::fail(QStringLiteral("AppendLog needs a process name"));
            return {};
        }
        const bool running = processes->pidOf(process) != 0;
        const qint32 pid = processes->ensure(process);
        if (!running) {
            if (auto* workspace = dynamic_cast<SimulatedWorkspace*>(&platform.get<Workspace>()))
                workspace->launch({pid, std::nullopt, std::nullopt, process});
        }
        LogEntry entry;
        entry.message = args.value(1).toString();
        entry.date = Clock::main().now();
        entry.process = process;
        entry.processID = pid;
        log->append(entry);
        return {};
    });
    control.addMethod("SetFullscreen", "sb", "", {"displayUUID", "fullscreen"}, [](const QVariantList& args) -> QVariantList {
        auto* spaces = simulatedService<SimulatedWindowSpaces, WindowSpaces>("SetFullscreen");
        if (!spaces) return {};
        const QString uuid = args.value(0).toString();
        if (!DisplayIdentification::screen(uuid)) {
            SimulatorControl::fail(QStringLiteral("SetFullscreen: no display has the UUID ") + uuid);
            return {};
        }
        spaces->setFullscreen(uuid, args.value(1).toBool());
        return {};
    });
}
}
