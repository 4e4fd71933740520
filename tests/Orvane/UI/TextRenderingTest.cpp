#include "Orvane/UI/Styles/TextRendering.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QTest>

// Views set sizes and weights on their text; the greyscale strategy set on the
// application font must survive into each of them.
class TextRenderingTest : public QObject {
    Q_OBJECT
private slots:
    void viewsKeepGreyscaleAntialiasing()
    {
        TextRendering::useGreyscaleAntialiasing();
        QQmlEngine engine;
        QQmlComponent component(&engine);
        component.setData(R"(import QtQuick
            Item {
                property alias plain: plain
                property alias styled: styled
                Text { id: plain; text: "On" }
                Text { id: styled; text: "On"; font.pixelSize: 13; font.weight: Font.DemiBold; font.family: "Inter" }
            })", QUrl());
        std::unique_ptr<QObject> root(component.create());
        QVERIFY2(root, qPrintable(component.errorString()));
        for (const char* name : {"plain", "styled"}) {
            const QFont font = root->property(name).value<QObject*>()->property("font").value<QFont>();
            QVERIFY2(font.styleStrategy() & QFont::NoSubpixelAntialias, name);
        }
    }
};

QTEST_MAIN(TextRenderingTest)
#include "TextRenderingTest.moc"
