/*
 * Checks the ground the other scenes stand on: the application starts and answers, its virtual
 * clock moves by exactly what is asked, it writes a screenshot, ends on SIGTERM and survives a
 * malformed request. Both tests start a process of their own.
 */
#include "e2e/AppProcess.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QJsonArray>
#include <QTest>

class LaunchE2ETest : public QObject {
    Q_OBJECT
private slots:
    void startsAnswersAndStopsOnSigterm()
    {
        AppProcess app;
        QVERIFY2(app.start(), qPrintable(app.output()));

        QJsonObject state = app.state();
        QCOMPARE(state.value("launched").toBool(), true);
        QVERIFY(state.value("windows").isArray());

        const QString before = app.call("Now").toString();
        QCOMPARE(before, QStringLiteral("2026-01-05T09:00:00.000+00:00"));
        app.advance(90.5);
        // 09:00:00.000 plus 90.5 s is 09:01:30.500; nothing else may move the clock in between.
        QCOMPARE(app.call("Now").toString(), QStringLiteral("2026-01-05T09:01:30.500+00:00"));

        const QString shot = QDir(artifactsFolder()).filePath("launch.png");
        // An image left by an earlier run would otherwise load below and hide a failed screenshot.
        QFile::remove(shot);
        QVERIFY(app.call("Screenshot", {shot}).toBool());
        const QImage image(shot);
        QVERIFY(!image.isNull());
        QVERIFY(image.width() > 0 && image.height() > 0);

        const qint64 took = app.terminate(2000);
        QVERIFY2(took >= 0, "Orvane did not end within 2 s of SIGTERM");
        // A process killed by the signal itself would report CrashExit, so the program has to
        // handle SIGTERM and exit on its own.
        QCOMPARE(app.process().exitStatus(), QProcess::NormalExit);
    }

    void rejectsMalformedScreens()
    {
        AppProcess app;
        QVERIFY2(app.start(), qPrintable(app.output()));
        QDBusInterface control("com.pruvelkaston.Orvane.Simulator", "/Simulator", "com.pruvelkaston.Orvane.Simulator");
        // The frame has two numbers where a full one has four. The call is made directly on the
        // interface so that the type of the reply can be inspected.
        const QDBusMessage reply = control.call("SetScreens", QStringLiteral("[{\"frame\":[0,0]}]"));
        QCOMPARE(reply.type(), QDBusMessage::ErrorMessage);
        QVERIFY(app.state().value("launched").toBool());   // still alive and answering
    }
};

QTEST_GUILESS_MAIN(LaunchE2ETest)
#include "LaunchE2ETest.moc"
