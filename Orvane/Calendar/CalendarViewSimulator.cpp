#include "Orvane/Calendar/CalendarViewSimulator.h"

#include "Platform/Input/KeyboardModifiers.h"
#include "Platform/Permissions/Applications.h"
#include "Platform/Platform.h"
#include "Platform/Simulator/SimulatorControl.h"

#include <QJsonArray>
#include <QRegularExpression>

namespace {
std::optional<Qt::KeyboardModifiers> modifiersNamed(const QString& text)
{
    Qt::KeyboardModifiers modifiers;
    if (text.isEmpty()) return modifiers;
    for (const QString& name : text.split(QLatin1Char('+'))) {
        if (name == QLatin1String("shift")) modifiers |= Qt::ShiftModifier;
        else if (name == QLatin1String("control")) modifiers |= Qt::ControlModifier;
        else if (name == QLatin1String("option")) modifiers |= Qt::AltModifier;
        else if (name == QLatin1String("command")) modifiers |= Qt::MetaModifier;
        else return std::nullopt;
    }
    return modifiers;
}
}   // namespace

void installCalendarViewSimulator()
{
    auto& control = SimulatorControl::shared();
    control.addMethod("SetDefaultHandler", "ss", "", {"scheme", "application"}, [](const QVariantList& args) -> QVariantList {
        static const QRegularExpression scheme(QStringLiteral("^[a-z][a-z0-9+.-]{0,31}$"));
        static const QRegularExpression identifier(QStringLiteral("^[A-Za-z0-9._-]{1,200}$"));
        const QString name = args.value(0).toString();
        const QString application = args.value(1).toString();
        if (!scheme.match(name).hasMatch() || (!application.isEmpty() && !identifier.match(application).hasMatch())) {
            SimulatorControl::fail(QStringLiteral("SetDefaultHandler takes a URL scheme and an application identifier (letters, digits, '.', '_', '-') or \"\""));
            return {};
        }
        auto* applications = simulatedService<SimulatedApplications, Applications>(QStringLiteral("SetDefaultHandler"));
        if (!applications) return {};
        if (application.isEmpty()) {
            applications->setDefaultHandler(name, std::nullopt);
            return {};
        }
        applications->install(application, QStringLiteral("/simulated/applications/") + application);
        applications->setDefaultHandler(name, application);
        return {};
    });
    control.addMethod("SetKeyboardModifiers", "s", "", {"modifiers"}, [](const QVariantList& args) -> QVariantList {
        const auto modifiers = modifiersNamed(args.value(0).toString());
        if (!modifiers) {
            SimulatorControl::fail(QStringLiteral("SetKeyboardModifiers takes names joined by '+': shift, control, option, command (\"\": none)"));
            return {};
        }
        if (auto* keys = simulatedService<SimulatedKeyboardModifiers, KeyboardModifiers>(QStringLiteral("SetKeyboardModifiers")))
            keys->setHeld(*modifiers);
        return {};
    });
    control.addStateProvider("launchedApplications", [] {
        QJsonArray launched;
        if (auto* applications = dynamic_cast<SimulatedApplications*>(&Platform::current().get<Applications>()))
            for (const QString& id : std::as_const(applications->launched)) launched.append(id);
        return QJsonValue(launched);
    });
}
