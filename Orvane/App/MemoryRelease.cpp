#include "Orvane/App/MemoryRelease.h"

#include "Orvane/App/AppEngine.h"

#include <QCoreApplication>
#include <QMetaObject>

#include <malloc.h>

namespace MemoryRelease {
void afterWindowClosed()
{
    auto* app = QCoreApplication::instance();
    if (!app) return;
    QMetaObject::invokeMethod(
        app,
        [] {
            QQmlEngine& engine = AppEngine::qml();
            engine.collectGarbage();
            engine.trimComponentCache();
            malloc_trim(0);
        },
        Qt::QueuedConnection);
}
}
