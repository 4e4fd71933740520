#pragma once

#include <QQmlEngine>

// The application's one QML engine; every panel and window hosts its views in it.
namespace AppEngine {
QQmlEngine& qml();
}
