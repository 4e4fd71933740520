#include "Orvane/App/AppEngine.h"

#include "Orvane/App/QmlTypes.h"
#include "Orvane/NowPlaying/ArtworkImageProvider.h"
#include "Orvane/Settings/SymbolImage.h"
#include "Orvane/UI/Styles/TextRendering.h"

namespace AppEngine {
QQmlEngine& qml()
{
    static QQmlEngine* engine = [] {
        registerOrvaneQmlTypes();
        TextRendering::useGreyscaleAntialiasing();
        auto* e = new QQmlEngine;   // lives for the process, like the windows it feeds
        e->addImportPath(QStringLiteral("qrc:/"));
        e->addImageProvider(QStringLiteral("symbol"), new SymbolImageProvider);
        e->addImageProvider(QStringLiteral("artwork"), new ArtworkImageProvider);
        return e;
    }();
    return *engine;
}
}
