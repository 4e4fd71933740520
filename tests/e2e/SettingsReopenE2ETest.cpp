#include "e2e/AppProcess.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

#include <memory>

// The settings window closed from every tab with the pointer over its pane, and
// opened again by launching the program a second time while it runs: the
// application lives on, the closed window is freed, and each relaunch opens it.
namespace {
QJsonObject settingsWindow(const QJsonObject& state)
{
    for (const QJsonValue& w : state.value("windows").toArray())
        if (w.toObject().value("kind").toString() == "settings") return w.toObject();
    return {};
}
}

class SettingsReopenE2ETest : public QObject {
    Q_OBJECT
    std::unique_ptr<AppProcess> m_app;

    // Opens the settings window on `tab` (empty: as it stands), checks it shows that tab and
    // leaves the pointer over its pane, where the pane's hover areas are live when it closes.
    void expectOpen(const QString& tab)
    {
        AppProcess& app = *m_app;
        const QJsonObject state = app.state();
        const QJsonObject settings = state.value("settings").toObject();
        QVERIFY2(settings.value("open").toBool(), QJsonDocument(settings).toJson().constData());
        if (!tab.isEmpty()) QCOMPARE(settings.value("effectiveTab").toString(), tab);
        const QJsonObject window = settingsWindow(state);
        QVERIFY(window.value("visible").toBool());
        const QJsonArray f = window.value("frame").toArray();
        app.call("MovePointer", {f.at(0).toDouble() + f.at(2).toDouble() * 0.7, f.at(1).toDouble() + f.at(3).toDouble() / 2});
        app.advance(0.5);
    }

    void closeAndExpectFreed()
    {
        AppProcess& app = *m_app;
        app.call("CloseWindow", {QStringLiteral("settings")});
        app.advance(0.5);
        QVERIFY2(app.process().state() == QProcess::Running, qPrintable(app.output()));
        const QJsonObject state = app.state();
        QVERIFY(!state.value("settings").toObject().value("open").toBool());
        // Not hidden and kept: the window and its view are gone until the next opening.
        QVERIFY2(settingsWindow(state).isEmpty(), QJsonDocument(settingsWindow(state)).toJson().constData());
    }

private slots:
    void initTestCase()
    {
        // A battery, so that the Battery tab can be chosen.
        m_app = std::make_unique<AppProcess>(QStringList{QStringLiteral(
            R"(ORVANE_SIM_POWER={"internal":true,"level":80,"charging":false,"pluggedIn":false,"lowPowerMode":false})")});
        QVERIFY2(m_app->startPastOnboarding(), qPrintable(m_app->output()));
    }

    void init()
    {
        QVERIFY2(m_app && m_app->process().state() == QProcess::Running, m_app ? qPrintable(m_app->output()) : "");
    }

    void closesFromEveryTab_data()
    {
        QTest::addColumn<QString>("tab");
        for (const char* tab : {"general", "battery", "connectivity", "focus", "display", "sound", "nowPlaying",
                                "calendar", "lockScreen", "about"})
            QTest::newRow(tab) << QString::fromLatin1(tab);
    }
    void closesFromEveryTab()
    {
        QFETCH(QString, tab);
        m_app->call("OpenSettings", {tab});
        m_app->advance(3);
        expectOpen(tab);
        closeAndExpectFreed();
        // The next opening starts on General.
        QCOMPARE(m_app->state().value("settings").toObject().value("currentTab").toString(), QStringLiteral("general"));
    }

    void relaunchOpensItAgain_data()
    {
        QTest::addColumn<int>("round");
        for (int round = 1; round <= 3; ++round) QTest::newRow(qPrintable(QStringLiteral("round %1").arg(round))) << round;
    }
    void relaunchOpensItAgain()
    {
        // The program started again as a user would: the same session, no simulator control.
        QProcess second;
        QProcessEnvironment env = m_app->process().processEnvironment();
        env.remove(QStringLiteral("ORVANE_SIMULATOR_CONTROL"));
        second.setProcessEnvironment(env);
        second.setProcessChannelMode(QProcess::MergedChannels);
        second.start(qEnvironmentVariable("ORVANE_E2E_BINARY"), {});
        QVERIFY(second.waitForStarted(5000));
        QVERIFY2(second.waitForFinished(60000), "the second launch did not hand over and end");
        QVERIFY2(second.exitStatus() == QProcess::NormalExit && second.exitCode() == 0, second.readAll().constData());
        m_app->advance(0.5);
        expectOpen(QStringLiteral("general"));
        closeAndExpectFreed();
    }

    void cleanupTestCase()
    {
        if (!m_app) return;
        QVERIFY2(m_app->terminate(10000) >= 0, qPrintable(m_app->output()));
        QCOMPARE(m_app->process().exitStatus(), QProcess::NormalExit);
    }
};

QTEST_GUILESS_MAIN(SettingsReopenE2ETest)
#include "SettingsReopenE2ETest.moc"
