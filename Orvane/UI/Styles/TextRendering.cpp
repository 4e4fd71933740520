#include "Orvane/UI/Styles/TextRendering.h"

#include <QFont>
#include <QGuiApplication>

namespace TextRendering {

void useGreyscaleAntialiasing()
{
    // Checked, not cast: a program without a GUI application has no fonts to set.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return;
    QFont font = QGuiApplication::font();
    font.setStyleStrategy(QFont::StyleStrategy(font.styleStrategy() | QFont::NoSubpixelAntialias));
    QGuiApplication::setFont(font);
}

}
