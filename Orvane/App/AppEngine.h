#pragma once

#include <QQmlEngine>

// The application's QML engine; every panel and window hosts its views in it,
// but for a window that makes an engine of its own, set up the same way, so that
// what its views compiled and made goes with it.
namespace AppEngine {
QQmlEngine& qml();
// A new engine with the application's imports and image providers, owned by the caller.
QQmlEngine* create();
}
