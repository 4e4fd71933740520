#include "Platform/SystemEvents/SystemEvents.h"

#include <QGuiApplication>

NativeSystemEvents::NativeSystemEvents()
{
    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        connect(app, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
            if (state == Qt::ApplicationActive) emit didBecomeActive();
        });
    }
}

NativeSystemEvents::~NativeSystemEvents() = default;
