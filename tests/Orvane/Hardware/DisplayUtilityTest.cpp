// The media-key manager and the display utility of another maker: requests,
// the take-over and its end, and reports shown as the notch's HUDs through the
// brightness and volume managers.
#include "Orvane/Hardware/HardwareFixture.h"
#include "Platform/DisplayUtility/DisplayUtility.h"
#include "Platform/Workspace/Workspace.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

using Notification = NotchController::Notification;
using namespace HardwareScreens;

namespace {
// The hardware controls on the simulated platform with the platform's display utility.
struct UtilityFixture : HardwareFixture {
    explicit UtilityFixture(bool brightness = true, bool volume = true)
    {
        settings.set(SettingsKeys::enableBrightness, brightness);
        settings.set(SettingsKeys::enableVolume, volume);
        keys->refreshMonitoring();
        scheduler.runUntilIdle();
        firstRequest = utility().requests().size();
    }
    ~UtilityFixture()
    {
        if (utility().isRunning()) workspace().terminate(utilityApp());
        scheduler.runUntilIdle();
    }

    SimulatedDisplayUtility& utility()
    {
        return static_cast<SimulatedDisplayUtility&>(Platform::current().get<DisplayUtility>());
    }
    SimulatedWorkspace& workspace() { return static_cast<SimulatedWorkspace&>(Platform::current().get<Workspace>()); }
    void post(const char* name, const QString& object = {})
    {
        Platform::current().get<DistributedNotificationCenter>().post(QString::fromLatin1(name), object);
        scheduler.runUntilIdle();
    }
    void report(const QString& object) { post(DisplayUtility::osdNotificationName, object); }
    RunningApplication utilityApp() { return {512, QString::fromLatin1(DisplayUtility::bundleIdentifier), {}, {}}; }
    void launchUtility()
    {
        workspace().launch(utilityApp());
        scheduler.runUntilIdle();
    }
    // "takeOver", "restore" or "other" for each request recorded since the fixture was made.
    QStringList requestKinds()
    {
        QStringList kinds;
        for (const QString& text : utility().requests().mid(firstRequest)) {
            const QJsonObject p = QJsonDocument::fromJson(text.toUtf8()).object().value("parameters").toObject();
            const QString shape = p.value("osdShowBasic").toString() + p.value("osdShowCustom").toString()
                + p.value("osdIntegrationNotification").toString();
            kinds.append(shape == "offoffon" ? "takeOver" : shape == "ononoff" ? "restore" : "other");
        }
        return kinds;
    }
    void takeOver()
    {
        launchUtility();
        QVERIFY(keys->isUsingBetterDisplayBrightness);
        QCOMPARE(requestKinds().last(), "takeOver");
    }
    // Which notches show (or are about to show) a HUD: "B" built-in, "E" external.
    QString showing(Notification kind)
    {
        QString on;
        if (shown(builtIn) == kind) on += 'B';
        if (shown(external) == kind) on += 'E';
        return on;
    }
    // What a report changed: the HUDs shown and the levels they show.
    QString outcome()
    {
        QStringList parts;
        if (const QString on = showing(Notification::didChangeBrightness); !on.isEmpty())
            parts << QStringLiteral("brightness on %1 at %2").arg(on).arg(brightness->currentBrightness());
        if (const QString on = showing(Notification::didChangeVolume); !on.isEmpty())
            parts << QStringLiteral("volume on %1 at %2 of %3%4")
                         .arg(on)
                         .arg(double(volume->volume()))
                         .arg(double(volume->actualVolume()))
                         .arg(volume->isMuted() ? " muted" : "");
        return parts.join("; ");
    }
    // The report with %B and %E as the built-in and external displays' identifiers.
    QString withDisplays(QString report)
    {
        return report.replace("%B", QString::number(displayID(builtIn))).replace("%E", QString::number(displayID(external)));
    }

    int firstRequest = 0;
};
}

class DisplayUtilityTest : public QObject {
    Q_OBJECT
    static bool brightnessKeysHeld(const SimulatedKeySource& keys)
    {
        for (const auto& c : keys.grabs())
            if (c.kind == KeyEvent::Kind::auxiliary && c.code == KeyTypes::brightnessUp && c.modifiers == KeyModifiers{})
                return true;
        return false;
    }

private slots:
    // Natively no utility exists, and a notification under its name from any
    // process on the bus must not reach the HUDs: the manager listens only to
    // the utility's service, which natively delivers nothing.
    void nativeUtilityIsInert()
    {
        Platform::reset(Platform::Mode::native);
        DisplayUtility& utility = Platform::current().get<DisplayUtility>();
        QSignalSpy received(&utility, &DisplayUtility::received);
        QVERIFY(!utility.isRunning());
        auto& distributed = Platform::current().get<DistributedNotificationCenter>();
        distributed.post(QString::fromLatin1(DisplayUtility::osdNotificationName), R"({"value":5,"maxValue":10})");
        distributed.post(QString::fromLatin1(DisplayUtility::launchedNotificationName), {});
        QCoreApplication::processEvents();
        QCOMPARE(received.size(), 0);
        Platform::reset(Platform::Mode::simulated);
    }

    void requestJson()
    {
        UtilityFixture f(false, false);
        QVERIFY(f.keys->sendBetterDisplayIntegrationRequest(false, false, true));
        QVERIFY(f.keys->sendBetterDisplayIntegrationRequest(true, true, false));
        const QStringList sent = f.utility().requests().mid(f.firstRequest);
        QCOMPARE(sent.size(), 2);
        const QRegularExpression upperUuid("^[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}$");
        QStringList uuids;
        const QList<QJsonObject> expectedParameters{
            {{"osdShowBasic", "off"}, {"osdShowCustom", "off"}, {"osdIntegrationNotification", "on"}},
            {{"osdShowBasic", "on"}, {"osdShowCustom", "on"}, {"osdIntegrationNotification", "off"}}};
        for (int i = 0; i < 2; ++i) {
            const QJsonObject request = QJsonDocument::fromJson(sent[i].toUtf8()).object();
            QCOMPARE(request.keys(), (QStringList{"commands", "parameters", "uuid"}));
            QCOMPARE(request.value("commands").toArray(), QJsonArray{"set"});
            QCOMPARE(request.value("parameters").toObject(), expectedParameters[i]);
            QVERIFY2(upperUuid.match(request.value("uuid").toString()).hasMatch(), qPrintable(sent[i]));
            uuids.append(request.value("uuid").toString());
        }
        QVERIFY(uuids[0] != uuids[1]);
    }

    // While the utility has taken over, the brightness keys are neither held
    // nor handled by us; once it quits they are ours again.
    void launchTakesOverAndTerminationRestores()
    {
        UtilityFixture f;
        QVERIFY(!f.keys->isBetterDisplayRunning);
        QVERIFY(brightnessKeysHeld(f.keySource));
        f.launchUtility();
        QVERIFY(f.keys->isBetterDisplayRunning);
        QVERIFY(f.keys->isUsingBetterDisplayBrightness);
        QCOMPARE(f.requestKinds(), QStringList{"takeOver"});
        QVERIFY(!brightnessKeysHeld(f.keySource));
        QVERIFY(!f.key("brightnessUp", KeyPhase::down));
        f.key("brightnessUp", KeyPhase::up);
        f.scheduler.runUntilIdle();
        QVERIFY(f.displays.writes.isEmpty());

        // A take-over is sent only while none is in force.
        f.keys->refreshMonitoring();
        QCOMPARE(f.requestKinds(), QStringList{"takeOver"});

        f.workspace().terminate(f.utilityApp());
        f.scheduler.runUntilIdle();
        QVERIFY(!f.keys->isBetterDisplayRunning);
        QVERIFY(!f.keys->isUsingBetterDisplayBrightness);
        QCOMPARE(f.requestKinds(), (QStringList{"takeOver", "restore"}));
        QVERIFY(brightnessKeysHeld(f.keySource));
        QVERIFY(f.key("brightnessUp", KeyPhase::down));
    }

    void endingTheTakeOverRestores_data()
    {
        QTest::addColumn<bool>("brightness");
        QTest::addColumn<bool>("volume");
        QTest::addColumn<bool>("trusted");
        QTest::newRow("brightness HUD off, volume HUD on") << false << true << true;
        // Otherwise the utility's own display would stay hidden while ours is off too.
        QTest::newRow("both HUDs off") << false << false << true;
        QTest::newRow("trust missing") << true << true << false;
    }
    void endingTheTakeOverRestores()
    {
        QFETCH(bool, brightness);
        QFETCH(bool, volume);
        QFETCH(bool, trusted);
        UtilityFixture f;
        f.takeOver();
        f.settings.set(SettingsKeys::enableBrightness, brightness);
        f.settings.set(SettingsKeys::enableVolume, volume);
        f.trust.setTrusted(trusted);
        f.keys->refreshMonitoring();
        f.scheduler.runUntilIdle();
        QCOMPARE(f.requestKinds(), (QStringList{"takeOver", "restore"}));
        QVERIFY(!f.keys->isUsingBetterDisplayBrightness);
        QVERIFY(!f.keys->isBetterDisplayNotificationObservationEnabled);
        // The subscriptions are gone: a later report reaches nothing.
        f.keys->isUsingBetterDisplayBrightness = true;
        f.report(R"({"systemIconID":1,"value":5,"maxValue":10})");
        QCOMPARE(f.outcome(), QString());
        f.keys->isUsingBetterDisplayBrightness = false;
        f.trust.setTrusted(true);
    }

    // A request that could not be encoded was never posted: the utility keeps
    // its own display, so the brightness keys must stay ours.
    void unsentTakeOverLeavesTheKeysToUs()
    {
        UtilityFixture f;
        f.keys->encodeBetterDisplayRequest = [](const QJsonObject&) { return std::optional<QByteArray>(); };
        f.launchUtility();
        QVERIFY(f.keys->isBetterDisplayRunning);
        QVERIFY(!f.keys->isUsingBetterDisplayBrightness);
        QCOMPARE(f.requestKinds(), QStringList{});
        QVERIFY(brightnessKeysHeld(f.keySource));
        f.keys->encodeBetterDisplayRequest = nullptr;
    }

    void reportsWhileNotTakenOverAreIgnored()
    {
        UtilityFixture f;
        QVERIFY(f.keys->isBetterDisplayNotificationObservationEnabled);
        f.report(R"({"systemIconID":1,"value":5,"maxValue":10})");
        f.report(R"({"systemIconID":3,"value":5,"maxValue":10})");
        QCOMPARE(f.outcome(), QString());
    }

    // Each report as the notch shows it: the HUD's displays (B built-in,
    // E external) and the level it shows. The output device plays on the
    // built-in display, and with no display named a brightness report goes
    // to the display the brightness follows (the built-in one).
    void reports_data()
    {
        QTest::addColumn<QString>("report");
        QTest::addColumn<QString>("shown");   // empty: ignored

        QTest::newRow("no icon means brightness") << R"({"value":40,"maxValue":80})" << "brightness on B at 0.5";
        QTest::newRow("display identifier precedence")
            << R"({"systemIconID":1,"value":1,"maxValue":4,"targetDisplayID":%E,"displayID":%B,"displayId":%B})"
            << "brightness on E at 0.25";
        QTest::newRow("displayID before displayId") << R"({"value":1,"maxValue":4,"displayID":%E,"displayId":%B})"
                                                    << "brightness on E at 0.25";
        QTest::newRow("displayId alone") << R"({"value":1,"maxValue":4,"displayId":%E})" << "brightness on E at 0.25";
        QTest::newRow("UUID precedence")
            << QStringLiteral(R"({"value":1,"maxValue":2,"uuid":"%1","displayUUID":"%1","targetUUID":"%2"})").arg(builtIn, external)
            << "brightness on E at 0.5";
        QTest::newRow("displayUUID before uuid")
            << QStringLiteral(R"({"value":1,"maxValue":2,"uuid":"%1","displayUUID":"%2"})").arg(builtIn, external)
            << "brightness on E at 0.5";
        QTest::newRow("keys in any order, unknown keys ignored")
            << R"({"extra":[1],"maxValue":2,"value":1,"systemIconID":1})" << "brightness on B at 0.5";
        QTest::newRow("brightness above the scale") << R"({"value":120,"maxValue":100})" << "brightness on B at 1";
        QTest::newRow("brightness without a scale") << R"({"value":50})" << "";
        QTest::newRow("brightness with a zero scale") << R"({"value":50,"maxValue":0})" << "";
        QTest::newRow("volume 120 of 100 is full") << R"({"systemIconID":3,"value":120,"maxValue":100})"
                                                   << "volume on B at 1 of 1";
        QTest::newRow("volume without values") << R"({"systemIconID":3})" << "volume on B at 0.5 of 0.5";
        QTest::newRow("mute with values") << R"({"systemIconID":4,"value":30,"maxValue":100})"
                                          << "volume on B at 0 of 0.3 muted";
        QTest::newRow("mute without values keeps the actual volume") << R"({"systemIconID":4})"
                                                                     << "volume on B at 0 of 0.5 muted";
        QTest::newRow("icon 0") << R"({"systemIconID":0,"value":1,"maxValue":2})" << "";
        QTest::newRow("icon 2") << R"({"systemIconID":2,"value":1,"maxValue":2})" << "";
        QTest::newRow("icon 5") << R"({"systemIconID":5,"value":1,"maxValue":2})" << "";
        QTest::newRow("negative icon") << R"({"systemIconID":-1,"value":1,"maxValue":2})" << "";
        QTest::newRow("a string where a number is due") << R"({"systemIconID":1,"value":"50","maxValue":100})" << "";
        QTest::newRow("a wrong type in an unused key") << R"({"value":50,"maxValue":100,"uuid":7})" << "";
        QTest::newRow("a display identifier beyond 32 bits")
            << R"({"value":50,"maxValue":100,"displayID":4294967296})" << "";
        QTest::newRow("not an object") << R"([1,2])" << "";
        QTest::newRow("not JSON") << "brightness 50" << "";
        QTest::newRow("no object") << "" << "";
        QTest::newRow("a report over 64 KiB")
            << QStringLiteral(R"({"value":50,"maxValue":100,"pad":"%1"})").arg(QString(64 * 1024, 'x')) << "";
    }
    void reports()
    {
        QFETCH(QString, report);
        QFETCH(QString, shown);
        UtilityFixture f;
        f.output.setVolume(f.output.defaultDevice()->uid, 0.5f);
        f.scheduler.runUntilIdle();
        f.takeOver();
        QCOMPARE(f.outcome(), QString());
        f.report(f.withDisplays(report));
        QCOMPARE(f.outcome(), shown);
    }

    // The key path records a brightness key's first press even while the key
    // passes to the utility: a report up to 1 s later shows on the display the
    // key aimed at (Control aims at the other display), a later one on the
    // display the brightness follows.
    void aReportSoonAfterAKeyPressGoesWhereTheKeyAimed()
    {
        UtilityFixture f;
        f.displays.setDisplay(external, 0.5f, true);
        f.takeOver();
        QVERIFY(!f.key("brightnessUp", KeyPhase::down, "control"));
        f.key("brightnessUp", KeyPhase::up, "control");
        f.scheduler.advance(0.9);
        f.report(R"({"value":3,"maxValue":4})");
        QCOMPARE(f.outcome(), "brightness on E at 0.75");
        f.scheduler.advance(0.2);
        f.report(R"({"value":1,"maxValue":4})");
        QCOMPARE(f.outcome(), "brightness on B at 0.25");
    }
};

QTEST_MAIN(DisplayUtilityTest)
#include "DisplayUtilityTest.moc"
