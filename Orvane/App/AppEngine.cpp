#include "Orvane/App/AppEngine.h"

#include "Orvane/App/QmlTypes.h"

namespace AppEngine {
QQmlEngine& qml()
{
    static QQmlEngine* engine = [] {
        registerOrvaneQmlTypes();
        auto* e = new QQmlEngine;   // lives for the process, like the windows it feeds
        e->addImportPath(QStringLiteral("qrc:/"));
        return e;
    }();
    return *engine;
}
}
