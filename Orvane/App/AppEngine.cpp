#include "Orvane/App/AppEngine.h"

#include "Orvane/App/QmlTypes.h"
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
    static QQmlEngine* engine = create();   // lives for the process, like the windows it feeds
    return *engine;
}
}
