#include "Orvane/UI/Styles/TextRendering.h"

#include <QFont>
#include <QGuiApplication>

namespace TextRendering {

void useGreyscaleAntialiasing()
{
    if (!qGuiApp) return;
    QFont font = QGuiApplication::font();
    font.setStyleStrategy(QFont::StyleStrategy(font.styleStrategy() | QFont::NoSubpixelAntialias));
    QGuiApplication::setFont(font);
}

}
