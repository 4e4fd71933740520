#include "Orvane/Onboarding/AppActivation.h"

#include "Orvane/Settings/AppInfo.h"
#include "Platform/Platform.h"
#include "Platform/Workspace/Workspace.h"

#include <QGuiApplication>

AppActivation::AppActivation(QObject* parent) : QObject(parent)
{
    auto& platform = Platform::current();
    if (platform.isSimulated()) {
        connect(&platform.get<Workspace>(), &Workspace::didActivateApplication, this,
                [this](const std::optional<RunningApplication>& application) {
                    if (application && application->bundleIdentifier == AppInfo::identifier())
                        emit didBecomeActive();
                });
        return;
    }
    connect(qGuiApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        if (state == Qt::ApplicationActive) emit didBecomeActive();
    });
}
