#include "Orvane/App/QmlFaults.h"

#include <QLibraryInfo>
#include <QTest>

// Which warnings fail a test: every warning located in our own QML, as the engine writes them.
class QmlFaultsTest : public QObject {
    Q_OBJECT
private slots:
    void classifies_data()
    {
        const QString qtFile = QUrl::fromLocalFile(QLibraryInfo::path(QLibraryInfo::QmlImportsPath)
                                                   + QStringLiteral("/QtQuick/Controls/Basic/Button.qml"))
                                   .toString();
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("fault");
        QTest::newRow("type error") << "qrc:/Orvane/NotchViews/NotchLiveActivitiesView.qml:364: TypeError: Cannot read property 'isPlaying' of undefined" << true;
        QTest::newRow("reference error") << "qrc:/Orvane/A.qml:3: ReferenceError: strip is not defined" << true;
        QTest::newRow("unable to assign") << "qrc:/Orvane/NowPlayingViews/MediaControlStrip.qml:29:13: Unable to assign [undefined] to bool" << true;
        QTest::newRow("binding loop") << "qrc:/Orvane/UI/Controls/ListToggle.qml:43:13: QML QQuickText: Binding loop detected for property \"width\"" << true;
        QTest::newRow("non-existent property") << "qrc:/Orvane/A.qml:5:9: Cannot assign to non-existent property \"colour\"" << true;
        QTest::newRow("a test's own file") << "file:///src/tests/Orvane/UI/tst_Sliders.qml:40: TypeError: Cannot read property 'x' of null" << true;
        QTest::newRow("inline test scene") << "qrc:/tests/Inline.qml:2: ReferenceError: testController is not defined" << true;
        QTest::newRow("Qt's own file") << qtFile + ":12: TypeError: Cannot read property 'x' of null" << false;
        QTest::newRow("Qt's resources") << "qrc:/qt-project.org/imports/QtQuick/Controls/Basic/Button.qml:8: TypeError: x" << false;
        QTest::newRow("another warning of ours") << "qrc:/Orvane/NotchViews/NotchView.qml:10:5: QML Image: Cannot open: qrc:/x.png" << true;
        QTest::newRow("a file without a line") << "qrc:/Orvane/NotchViews/NotchLiveActivitiesView.qml: Setting initial properties failed: Item does not have a property called key" << true;
        QTest::newRow("Qt's file without a line") << qtFile + ": Setting initial properties failed: x" << false;
        QTest::newRow("a service's log line") << "com.pruvelkaston.Orvane.Focus: TypeError in the daemon's answer" << false;
        QTest::newRow("no location") << "<Unknown File>: TypeError: Cannot read property 'x' of undefined" << false;
    }
    void classifies()
    {
        QFETCH(QString, text);
        QFETCH(bool, fault);
        QCOMPARE(QmlFaults::isOwnFault(text), fault);
    }

    void findsTheFaultsOfAProgramsOutput()
    {
        const QString output = QStringLiteral(
            "Ping\n"
            "qrc:/Orvane/A.qml:3: ReferenceError: strip is not defined\n"
            "com.pruvelkaston.Orvane.Artwork: no picture for qrc:/Orvane/C.qml: 3\n"
            "qrc:/Orvane/B.qml:7:1: QML Text: Binding loop detected for property \"height\"\n");
        QCOMPARE(QmlFaults::ownFaults(output),
                 QStringList({QStringLiteral("qrc:/Orvane/A.qml:3: ReferenceError: strip is not defined"),
                              QStringLiteral("qrc:/Orvane/B.qml:7:1: QML Text: Binding loop detected for property \"height\"")}));
    }
};

QTEST_GUILESS_MAIN(QmlFaultsTest)
#include "QmlFaultsTest.moc"
