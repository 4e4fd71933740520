#include "Orvane/App/AppEngine.h"

#include "Orvane/App/QmlTypes.h"
#include "Orvane/App/SlicedIncubationController.h"
#include "Orvane/NowPlaying/ArtworkImageProvider.h"
#include "Orvane/Settings/SymbolImage.h"
#include "Orvane/UI/Styles/TextRendering.h"

namespace AppEngine {
QQmlEngine* create()
{
    // The types and the text rendering are the process's, set once.
    static const bool setUp = [] {
        registerOrvaneQmlTypes();
        TextRendering::useGreyscaleAntialiasing();
        return true;
    }();
    Q_UNUSED(setUp);
    auto* e = new QQmlEngine;
    e->addImportPath(QStringLiteral("qrc:/"));
    e->addImageProvider(QStringLiteral("symbol"), new SymbolImageProvider);
    e->addImageProvider(QStringLiteral("artwork"), new ArtworkImageProvider);
    return e;
}

QQmlEngine& qml()
{
    // Lives for the process, like the windows it feeds. What it incubates is built a
    // few milliseconds a turn: left to the first view made on it, incubation would
    // follow that window's frames, and a window not yet shown draws none.
    static QQmlEngine* engine = [] {
        QQmlEngine* e = create();
        SlicedIncubationController::installOn(*e);
        return e;
    }();
    return *engine;
}
}
