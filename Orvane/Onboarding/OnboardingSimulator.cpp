#include "Orvane/Onboarding/OnboardingSimulator.h"

#include "Orvane/App/AppCommands.h"
#include "Orvane/App/ModalControllers.h"
#include "Orvane/Onboarding/AccessibilityViewModel.h"
#include "Orvane/Onboarding/BluetoothViewModel.h"
#include "Orvane/Onboarding/IntroViewModel.h"
#include "Platform/Permissions/AutomationPermission.h"
#include "Platform/Platform.h"
#include "Platform/Screens/Screens.h"
#include "Platform/Simulator/SimulatorControl.h"

#include <QJsonObject>
#include <QQuickItem>
#include <QQuickWindow>

namespace {
struct Page {
    const char* name;
    OnboardingPageController* controller;
};

QList<Page> pages()
{
    return {{"music", &MusicController::shared()},
            {"browser", &BrowserController::shared()},
            {"calendar", &CalendarController::shared()},
            {"bluetooth", &BluetoothController::shared()},
            {"accessibility", &AccessibilityController::shared()},
            {"intro", &IntroController::shared()}};
}

QJsonValue onboardingState()
{
    QJsonObject state;
    QJsonValue page;
    QObject* model = nullptr;
    for (const Page& p : pages()) {
        if (!p.controller->windowController()) continue;
        page = QString::fromLatin1(p.name);
        model = p.controller->page();
        break;
    }
    state.insert("page", page);

    auto* accessibility = qobject_cast<AccessibilityViewModel*>(model);
    state.insert("isWaitingForAccessibilityReturn", accessibility && accessibility->isWaitingForAccessibilityReturn());
    auto* bluetooth = qobject_cast<BluetoothViewModel*>(model);
    state.insert("carouselIndex", bluetooth ? QJsonValue(bluetooth->currentIndex()) : QJsonValue());
    state.insert("demo", accessibility ? QJsonValue(QJsonObject{{"kind", accessibility->demoKind()},
                                                                {"progress", accessibility->demoProgress()},
                                                                {"isMuted", accessibility->demoIsMuted()},
                                                                {"hasNotification", accessibility->hasDemoNotification()}})
                                       : QJsonValue());
    auto* intro = qobject_cast<IntroViewModel*>(model);
    QJsonArray entered;
    for (bool flag : intro ? intro->entered() : std::array<bool, 5>{}) entered.append(flag);
    state.insert("entered", entered);
    state.insert("isHovering", intro && intro->isHovering());

    const auto& requests = OnboardingPageController::requests();
    state.insert("requests",
                 QJsonObject{{"automation", QJsonArray::fromStringList(
                                                Platform::current().get<AutomationPermission>().asked())},
                             {"calendar", requests.calendar},
                             {"bluetooth", requests.bluetooth},
                             {"accessibility", requests.accessibility}});
    return state;
}

void collect(QQuickItem* item, QList<QQuickItem*>& found)
{
    if (!item->objectName().isEmpty() && item->inherits("QQuickAbstractButton")) found.append(item);
    for (QQuickItem* child : item->childItems()) collect(child, found);
}
}

QJsonArray windowControls(QWindow* window)
{
    QJsonArray list;
    auto* quick = qobject_cast<QQuickWindow*>(window);
    if (!quick) return list;
    QList<QQuickItem*> buttons;
    collect(quick->contentItem(), buttons);
    auto& screens = Platform::current().get<Screens>();
    for (QQuickItem* button : buttons) {
        const QRectF scene = button->mapRectToScene(QRectF(0, 0, button->width(), button->height()));
        const QRectF global = scene.translated(window->geometry().topLeft());
        const QRectF frame = screens.fromQt(global);
        list.append(QJsonObject{{"id", button->objectName()},
                                {"title", button->property("text").toString()},
                                {"enabled", button->isEnabled() && button->isVisible()},
                                {"frame", QJsonArray{frame.x(), frame.y(), frame.width(), frame.height()}}});
    }
    return list;
}

void installOnboardingSimulator()
{
    auto& control = SimulatorControl::shared();
    control.addMethod("RunCommand", "s", "", {"command"}, [](const QVariantList& args) -> QVariantList {
        const QString command = args.value(0).toString();
        auto& commands = AppCommands::shared();
        if (command == QLatin1String("resetOnboarding")) commands.resetOnboarding();
        else if (command == QLatin1String("resetPermissions")) commands.resetPermissions();
        else if (command == QLatin1String("about")) commands.about();
        else if (command == QLatin1String("settings")) commands.settings();
        else SimulatorControl::fail(QStringLiteral("command: unknown command %1").arg(command));
        return {};
    });
    control.addStateProvider("onboarding", [] { return onboardingState(); });
}
