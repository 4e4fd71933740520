#include "Orvane/Status/FocusSimulator.h"

#include "Orvane/Status/FocusManager.h"
#include "Platform/DoNotDisturb/DoNotDisturb.h"
#include "Platform/Log/LogSource.h"
#include "Platform/Processes/Processes.h"
#include "Platform/SessionLock/SessionLock.h"
#include "Platform/Simulator/SimulatorControl.h"
#include "Platform/SystemEvents/SystemEvents.h"
#include "Runtime/Clock.h"

#include <QJsonDocument>
#include <QJsonParseError>

namespace {
QJsonValue orNull(const std::optional<QString>& text) { return text ? QJsonValue(*text) : QJsonValue(); }
}

namespace FocusSimulator {
Line daemonLine(const QString& json)
{
    QStringList values{QStringLiteral("(null)"), QStringLiteral("(null)"), QStringLiteral("(null)"),
                       QStringLiteral("(null)")};
    // A document holds an object or an array, so the bare null is taken as it stands.
    if (json.trimmed() != QLatin1String("null")) {
        QJsonParseError error{};
        const QJsonDocument document = QJsonDocument::fromJson(json.toUtf8(), &error);
        if (error.error != QJsonParseError::NoError) return {{}, QStringLiteral("SetFocus: the mode is not JSON")};
        if (!document.isObject()) return {{}, QStringLiteral("SetFocus: the mode is neither an object nor null")};
        const QJsonObject mode = document.object();
        const QStringList fields{QStringLiteral("identifier"), QStringLiteral("symbol"), QStringLiteral("tint"),
                                 QStringLiteral("name")};
        for (int i = 0; i < fields.size(); ++i) {
            const QJsonValue value = mode.value(fields[i]);
            if (value.isUndefined() || value.isNull()) {
                if (i == 0) return {{}, QStringLiteral("SetFocus: identifier is required")};
                continue;
            }
            if (!value.isString()) return {{}, QStringLiteral("SetFocus: %1 is not a text").arg(fields[i])};
            values[i] = value.toString();
        }
    }
    return {QStringLiteral("%1: activeModeIdentifier: %2; symbolImageName: %3; tintColorName: %4; name: %5")
                .arg(QLatin1String(FocusManager::stateUpdateMessage), values[0], values[1], values[2], values[3]),
            {}};
}
}

void installFocusSimulator()
{
    auto& control = SimulatorControl::shared();
    control.addMethod("SetFocus", "s", "", {"mode"}, [](const QVariantList& args) -> QVariantList {
        auto* log = simulatedService<SimulatedLogSource, LogSource>("SetFocus");
        auto* processes = simulatedService<SimulatedProcesses, Processes>("SetFocus");
        if (!log || !processes) return {};
        const auto line = FocusSimulator::daemonLine(args.value(0).toString());
        if (!line.error.isEmpty()) {
            SimulatorControl::fail(line.error);
            return {};
        }
        // As the Focus daemon writes it, so the whole road from the log is taken.
        LogEntry entry;
        entry.message = line.text;
        entry.date = Clock::main().now();
        entry.process = QString::fromLatin1(FocusManager::daemonProcess);
        entry.processID = processes->ensure(entry.process);
        log->append(entry);
        return {};
    });
    control.addMethod("SetDoNotDisturb", "b", "", {"on"}, [](const QVariantList& args) -> QVariantList {
        if (auto* dnd = simulatedService<SimulatedDoNotDisturb, DoNotDisturb>("SetDoNotDisturb"))
            dnd->setOn(args.value(0).toBool());
        return {};
    });
    control.addMethod("PostSystemEvent", "s", "", {"name"}, [](const QVariantList& args) -> QVariantList {
        auto* events = simulatedService<SimulatedSystemEvents, SystemEvents>("PostSystemEvent");
        if (!events) return {};
        const QString name = args.value(0).toString();
        if (!events->post(name))
            SimulatorControl::fail(QStringLiteral("PostSystemEvent: name is not one of %1")
                                       .arg(SystemEvents::eventNames().join(QStringLiteral(", "))));
        return {};
    });
    control.addMethod("SetSessionLocked", "b", "", {"locked"}, [](const QVariantList& args) -> QVariantList {
        if (auto* lock = simulatedService<SimulatedSessionLock, SessionLock>("SetSessionLocked"))
            lock->setLocked(args.value(0).toBool());
        return {};
    });
    control.addStateProvider("focus", [] {
        const auto& focus = FocusManager::shared();
        QJsonValue mode;
        if (const auto& m = focus.focusMode()) {
            mode = QJsonObject{{"identifier", m->identifier}, {"symbol", m->symbol}, {"tint", m->tintColor},
                               {"rawName", orNull(m->rawName)}, {"nameKey", orNull(m->nameKey)}};
        }
        return QJsonValue(QJsonObject{{"isFocus", focus.isFocus()},
                                      {"hasBeenFocused", focus.hasBeenFocused()},
                                      {"focusMode", mode}});
    });
}
