#include "Orvane/App/AppEngine.h"
#include "Orvane/Settings/Palette.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QTest>

// The helpers as views reach them: singletons of the Orvane module and the
// symbol provider registered on the application's engine.
class UtilitiesQmlTest : public QObject {
    Q_OBJECT
private slots:
    void viewsReachTheHelpers()
    {
        QQmlComponent component(&AppEngine::qml());
        component.setData(R"(
            import QtQuick
            import Orvane
            Item {
                property color rose: ColorPalette.colors.OrvaneRoseColor
                property string duration: TextFormatting.compactDuration(5400)
                property string playback: TextFormatting.playbackTime(65)
                property var sections: DisplayOptions.sections()
                SymbolImage { id: mapped; objectName: "mapped"; name: "speaker.wave.2.fill"; pointSize: 16 }
                SymbolImage { id: unmapped; objectName: "unmapped"; name: "no.such.symbol"; pointSize: 16 }
            })", QUrl("qrc:/UtilitiesQmlTest.qml"));
        std::unique_ptr<QObject> item(component.create());
        QVERIFY2(item, qPrintable(component.errorString()));
        QCOMPARE(item->property("rose").value<QColor>(), ColorAssets::OrvaneRoseColor().color(Palette::shared().isDark()));
        QCOMPARE(item->property("duration").toString(), "1h 30m");
        QCOMPARE(item->property("playback").toString(), "1:05");
        QVERIFY(!item->property("sections").toList().isEmpty());
        for (const char* name : {"mapped", "unmapped"}) {
            QObject* image = item->findChild<QObject*>(name);
            QVERIFY(image);
            QTRY_COMPARE(image->property("status").toInt(), 1);   // Image.Ready: the glyph or its stand-in
        }
    }
};

QTEST_MAIN(UtilitiesQmlTest)
#include "UtilitiesQmlTest.moc"
