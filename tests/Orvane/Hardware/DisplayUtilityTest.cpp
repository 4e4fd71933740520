// The media-key manager and the display utility of another maker: requests,
// the take-over and its end, and reports turned into HUD hand-overs.
#include "Orvane/Hardware/MediaKeyManager.h"
#include "Orvane/Settings/SettingsKeys.h"
#include "Orvane/Settings/SettingsStore.h"
#include "Platform/Accessibility/AccessibilityTrust.h"
#include "Platform/DisplayUtility/DisplayUtility.h"
#include "Platform/Notifications/DistributedNotificationCenter.h"
#include "Platform/Workspace/Workspace.h"
#include "Runtime/Scheduler.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

namespace {
using Target = BrightnessManager::DisplayTargetPreference;
using Kind = BrightnessManager::DisplayTargetKind;

QString describe(std::optional<Target> t)
{
    if (!t) return QStringLiteral("none");
    switch (t->kind) {
    case Kind::display: return QStringLiteral("display(%1)").arg(t->displayID);
    case Kind::automatic: return QStringLiteral("automatic");
    case Kind::internalDisplay: return QStringLiteral("internal");
    case Kind::externalDisplay: return QStringLiteral("external");
    }
    return {};
}

struct UtilityFixture {
    explicit UtilityFixture(bool brightness = true, bool volume = true, Platform::Mode mode = Platform::Mode::simulated)
    {
        Platform::reset(mode);
        Scheduler::setMain(&scheduler);
        settings = std::make_unique<SettingsStore>(dir.filePath("com.pruvelkaston.Orvane.json"));
        SettingsStore::setShared(settings.get());
        settings->set(SettingsKeys::enableBrightness, brightness);
        settings->set(SettingsKeys::enableVolume, volume);
        keys = std::make_unique<MediaKeyManager>(*settings, Platform::current().get<DistributedNotificationCenter>());
        keys->betterDisplayReports = {
            [this](std::optional<quint32> id, std::optional<QString> uuid, std::optional<Target> target, bool recent,
                   float level) {
                reports.append(QStringLiteral("brightness id=%1 uuid=%2 target=%3 recent=%4 level=%5")
                                   .arg(id ? QString::number(*id) : "none", uuid.value_or("none"), describe(target))
                                   .arg(recent)
                                   .arg(double(level)));
            },
            [this](std::optional<float> level, bool muted) {
                reports.append(QStringLiteral("volume level=%1 muted=%2")
                                   .arg(level ? QString::number(double(*level)) : "none")
                                   .arg(muted));
            }};
    }
    ~UtilityFixture()
    {
        keys.reset();
        SettingsStore::setShared(nullptr);
        Scheduler::setMain(nullptr);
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
    RunningApplication utilityApp() { return {512, QString::fromLatin1(DisplayUtility::bundleIdentifier), {}, {}}; }
    void launchUtility()
    {
        workspace().launch(utilityApp());
        scheduler.runUntilIdle();
    }
    // "takeOver", "restore" or "other" for each recorded request.
    QStringList requestKinds()
    {
        QStringList kinds;
        for (const QString& text : utility().requests()) {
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
    }

    QTemporaryDir dir;
    ManualScheduler scheduler;
    std::unique_ptr<SettingsStore> settings;
    std::unique_ptr<MediaKeyManager> keys;
    QStringList reports;
};
}

class DisplayUtilityTest : public QObject {
    Q_OBJECT
private slots:
    void requestJson()
    {
        UtilityFixture f(false, false);
        const int before = f.utility().requests().size();
        QVERIFY(f.keys->sendBetterDisplayIntegrationRequest(false, false, true));
        QVERIFY(f.keys->sendBetterDisplayIntegrationRequest(true, true, false));
        const QStringList sent = f.utility().requests().mid(before);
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

    void launchTakesOverAndTerminationRestores()
    {
        UtilityFixture f;
        QVERIFY(!f.keys->isBetterDisplayRunning);
        f.launchUtility();
        QVERIFY(f.keys->isBetterDisplayRunning);
        QVERIFY(f.keys->isUsingBetterDisplayBrightness);
        QCOMPARE(f.requestKinds().last(), "takeOver");

        // A take-over is sent only while none is in force.
        const int count = f.utility().requests().size();
        f.keys->refreshMonitoring();
        QCOMPARE(f.utility().requests().size(), count);

        f.workspace().terminate(f.utilityApp());
        f.scheduler.runUntilIdle();
        QVERIFY(!f.keys->isBetterDisplayRunning);
        QVERIFY(!f.keys->isUsingBetterDisplayBrightness);
        QCOMPARE(f.requestKinds().mid(count), QStringList{"restore"});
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
        const int count = f.utility().requests().size();
        f.settings->set(SettingsKeys::enableBrightness, brightness);
        f.settings->set(SettingsKeys::enableVolume, volume);
        static_cast<SimulatedAccessibilityTrust&>(Platform::current().get<AccessibilityTrust>()).setTrusted(trusted);
        f.keys->refreshMonitoring();
        QCOMPARE(f.requestKinds().mid(count), QStringList{"restore"});
        QVERIFY(!f.keys->isUsingBetterDisplayBrightness);
        QVERIFY(!f.keys->isBetterDisplayNotificationObservationEnabled);
        // The subscriptions are gone: a later report reaches nothing.
        f.keys->isUsingBetterDisplayBrightness = true;
        f.post(DisplayUtility::osdNotificationName, R"({"systemIconID":1,"value":5,"maxValue":10})");
        QVERIFY(f.reports.isEmpty());
    }

    // A request that could not be encoded was never posted: the utility keeps
    // its own display, so the brightness keys must stay ours.
    void unsentTakeOverLeavesTheKeysToUs()
    {
        UtilityFixture f;
        f.keys->encodeBetterDisplayRequest = [](const QJsonObject&) { return std::optional<QByteArray>(); };
        const int count = f.utility().requests().size();
        f.launchUtility();
        QVERIFY(f.keys->isBetterDisplayRunning);
        QVERIFY(!f.keys->isUsingBetterDisplayBrightness);
        QCOMPARE(f.utility().requests().size(), count);
    }

    void reportsWhileNotTakenOverAreIgnored()
    {
        UtilityFixture f;
        QVERIFY(f.keys->isBetterDisplayNotificationObservationEnabled);
        f.post(DisplayUtility::osdNotificationName, R"({"systemIconID":1,"value":5,"maxValue":10})");
        QVERIFY(f.reports.isEmpty());
    }

    void reports_data()
    {
        QTest::addColumn<QString>("report");
        QTest::addColumn<QString>("handed");   // empty: ignored

        QTest::newRow("no icon means brightness")
            << R"({"value":40,"maxValue":80})" << "brightness id=none uuid=none target=none recent=0 level=0.5";
        QTest::newRow("display identifier precedence")
            << R"({"systemIconID":1,"value":1,"maxValue":4,"targetDisplayID":5,"displayID":7,"displayId":9})"
            << "brightness id=5 uuid=none target=none recent=0 level=0.25";
        QTest::newRow("displayID before displayId")
            << R"({"value":1,"maxValue":4,"displayID":7,"displayId":9})"
            << "brightness id=7 uuid=none target=none recent=0 level=0.25";
        QTest::newRow("displayId alone") << R"({"value":1,"maxValue":4,"displayId":9})"
                                         << "brightness id=9 uuid=none target=none recent=0 level=0.25";
        QTest::newRow("UUID precedence")
            << R"({"value":1,"maxValue":2,"uuid":"A","displayUUID":"B","targetUUID":"C"})"
            << "brightness id=none uuid=C target=none recent=0 level=0.5";
        QTest::newRow("displayUUID before uuid") << R"({"value":1,"maxValue":2,"uuid":"A","displayUUID":"B"})"
                                                 << "brightness id=none uuid=B target=none recent=0 level=0.5";
        QTest::newRow("keys in any order, unknown keys ignored")
            << R"({"extra":[1],"maxValue":2,"value":1,"systemIconID":1})"
            << "brightness id=none uuid=none target=none recent=0 level=0.5";
        QTest::newRow("brightness is not clamped here") << R"({"value":120,"maxValue":100})"
                                                        << "brightness id=none uuid=none target=none recent=0 level=1.2";
        QTest::newRow("brightness without a scale") << R"({"value":50})" << "";
        QTest::newRow("brightness with a zero scale") << R"({"value":50,"maxValue":0})" << "";
        QTest::newRow("volume 120 of 100 is full") << R"({"systemIconID":3,"value":120,"maxValue":100})"
                                                   << "volume level=1 muted=0";
        QTest::newRow("volume without values") << R"({"systemIconID":3})" << "volume level=none muted=0";
        QTest::newRow("mute with values") << R"({"systemIconID":4,"value":30,"maxValue":100})"
                                          << "volume level=0.3 muted=1";
        QTest::newRow("mute without values") << R"({"systemIconID":4})" << "volume level=none muted=1";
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
        QFETCH(QString, handed);
        UtilityFixture f;
        f.takeOver();
        f.post(DisplayUtility::osdNotificationName, report);
        QCOMPARE(f.reports, handed.isEmpty() ? QStringList{} : QStringList{handed});
    }

    void aReportSoonAfterAKeyPressGoesWhereTheKeyAimed()
    {
        UtilityFixture f;
        f.takeOver();
        f.keys->lastBrightnessKeyPressState = MediaKeyManager::BrightnessKeyPressState{
            f.scheduler.now(), Target{Kind::externalDisplay, 0}};
        f.scheduler.advance(0.9);
        f.post(DisplayUtility::osdNotificationName, R"({"value":3,"maxValue":4})");
        f.scheduler.advance(0.2);
        f.post(DisplayUtility::osdNotificationName, R"({"value":1,"maxValue":4})");
        QCOMPARE(f.reports, (QStringList{"brightness id=none uuid=none target=external recent=1 level=0.75",
                                         "brightness id=none uuid=none target=none recent=0 level=0.25"}));
    }

    // Natively no utility exists, and a notification under its name from any
    // process on the bus must not reach the HUDs.
    void nativeUtilityIsInert()
    {
        UtilityFixture f(true, true, Platform::Mode::native);
        QVERIFY(!Platform::current().get<DisplayUtility>().isRunning());
        QVERIFY(!f.keys->isUsingBetterDisplayBrightness);
        f.keys->isUsingBetterDisplayBrightness = true;
        f.post(DisplayUtility::osdNotificationName, R"({"systemIconID":1,"value":5,"maxValue":10})");
        f.post(DisplayUtility::launchedNotificationName);
        QVERIFY(f.reports.isEmpty());
        QVERIFY(!f.keys->isBetterDisplayRunning);
    }
};

QTEST_GUILESS_MAIN(DisplayUtilityTest)
#include "DisplayUtilityTest.moc"
