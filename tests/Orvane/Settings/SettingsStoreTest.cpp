#include "Orvane/App/QmlTypes.h"
#include "Orvane/Settings/Settings.h"
#include "Orvane/Settings/SettingsKeys.h"

#include <QDir>
#include <QFile>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QSaveFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {
QJsonValue parse(const QString& text)
{
    if (text.isEmpty()) return QJsonValue(QJsonValue::Undefined);
    return QJsonDocument::fromJson("[" + text.toUtf8() + "]").array().first();
}

QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QSaveFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    QVERIFY(file.commit());
}

WeatherManager::CachedWeather sampleWeather(double temperature)
{
    WeatherManager::CachedWeather cached;
    cached.weather.temperatureCelsius = temperature;
    cached.weather.condition = QStringLiteral("rain");
    cached.lastFetchDate = WeatherManager::dateFromReferenceSeconds(800000000);
    cached.lastFetchLocation = {52.5, 13.4, 0};
    return cached;
}
}

class SettingsStoreTest : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    std::unique_ptr<SettingsStore> m_store;
    QString path() const { return m_dir.filePath("com.pruvelkaston.Orvane.json"); }

private slots:
    void init()
    {
        QFile::remove(path());
        for (const QString& name : QDir(m_dir.path()).entryList(QDir::Files)) QFile::remove(m_dir.filePath(name));
        m_store = std::make_unique<SettingsStore>(path());
        SettingsStore::setShared(m_store.get());
    }
    void cleanup()
    {
        SettingsStore::setShared(nullptr);
        m_store.reset();
    }

    void everyKeyIsDeclaredOnceWithItsDefault()
    {
        QSet<QString> names;
        for (const AnyKey* key : SettingsKeys::all()) {
            QVERIFY2(!names.contains(key->name()), qPrintable(key->name()));
            names.insert(key->name());
            QCOMPARE(SettingsKeys::find(key->name()), key);
            // Exactly the optional keys register no default.
            QCOMPARE(key->encodedDefault().isUndefined(), key->isOptional());
        }
        QCOMPARE(names.size(), 132);
        QVERIFY(!SettingsKeys::find("LaunchAtLogin"));
    }

    void freshDomainReadsDefaultsAndRegistersOnFirstUse()
    {
        QVERIFY(!m_store->registeredDefaults().contains("lockScreenWidgetOrder"));
        QCOMPARE(m_store->get(SettingsKeys::lockScreenWidgetOrder),
                 (QList<LockScreenWidgetType>{LockScreenWidgetType::battery, LockScreenWidgetType::connectivity,
                                              LockScreenWidgetType::focus, LockScreenWidgetType::calendar,
                                              LockScreenWidgetType::weather}));
        QCOMPARE(m_store->registeredDefaults().value("lockScreenWidgetOrder"),
                 parse(R"(["battery","connectivity","focus","calendar","weather"])"));

        QCOMPARE(m_store->get(SettingsKeys::showOnDisplayUUID), std::nullopt);
        QCOMPARE(m_store->get(SettingsKeys::cachedWeather), std::nullopt);
        QVERIFY(!m_store->registeredDefaults().contains("showOnDisplayUUID"));
        QVERIFY(!m_store->registeredDefaults().contains("cachedWeather"));
        QCOMPARE(m_store->get(SettingsKeys::showOnDisplay), DisplayType::mainScreen);
        QCOMPARE(m_store->get(SettingsKeys::enableBrightness), false);
        QCOMPARE(m_store->get(SettingsKeys::songTitleBadge), NowPlayingTitleBadge::explicit_);
        QCOMPARE(m_store->get(SettingsKeys::showOnDisplaySymbol), QStringLiteral("display"));
        QVERIFY(m_store->storedValues().isEmpty());
        QVERIFY(!QFile::exists(path()));   // reading writes nothing
    }

    void storedFormsDecodeByKind_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("reads");
        QTest::newRow("boolean") << "enableVolume" << "true" << "true";
        QTest::newRow("string where a boolean belongs") << "enableBattery" << R"("false")" << "true";
        QTest::newRow("number where a boolean belongs") << "enableBattery" << "0" << "true";
        QTest::newRow("double kept unrounded") << "lowBatteryThreshold" << "15.5" << "15.5";
        QTest::newRow("whole number as double") << "hoverDuration" << "2" << "2";
        QTest::newRow("string where a double belongs") << "hoverDuration" << R"("2")" << "0";
        QTest::newRow("string") << "showOnDisplayName" << R"("Écran Dell")" << R"("Écran Dell")";
        QTest::newRow("optional string of wrong kind") << "showOnDisplayUUID" << "5" << "null";
        QTest::newRow("enumeration raw value") << "showOnDisplay" << R"("allDisplays")" << R"("allDisplays")";
        QTest::newRow("enumeration other case") << "showOnDisplay" << R"("alldisplays")" << R"("mainScreen")";
        QTest::newRow("enumeration trailing blank") << "showOnDisplay" << R"("allDisplays ")" << R"("mainScreen")";
        QTest::newRow("title key is no raw value") << "controlChoice" << R"("repeat")" << R"("shuffle")";
        QTest::newRow("raw value differs from title") << "controlChoice" << R"("repeating")" << R"("repeating")";
        QTest::newRow("explicit badge") << "songTitleBadge" << R"("none")" << R"("none")";
        QTest::newRow("optional enumeration unknown") << "pendingLocationPermissionTarget" << R"("bogus")" << "null";
        QTest::newRow("optional enumeration")
            << "pendingLocationPermissionTarget" << R"("notifyWhenTimeToLeave")" << R"("notifyWhenTimeToLeave")";
        QTest::newRow("array drops bad elements, keeps order")
            << "lockScreenWidgetOrder" << R"(["weather","Focus",3,"battery"])" << R"(["weather","battery"])";
        QTest::newRow("array of wrong kind")
            << "lockScreenWidgetOrder" << R"("battery")" << R"(["battery","connectivity","focus","calendar","weather"])";
        QTest::newRow("set collapses duplicates") << "excludedCalendars" << R"(["b","a","b",7])" << R"(["a","b"])";
        QTest::newRow("dictionary drops non-strings")
            << "calendarDisplayModes" << R"({"A":"expandedView","B":3})" << R"({"A":"expandedView"})";
        QTest::newRow("dictionary of wrong kind") << "calendarDisplayModes" << R"(["A"])" << "{}";
        QTest::newRow("malformed weather text") << "cachedWeather" << "\"{\\\"weather\\\":\"" << "null";
        QTest::newRow("weather record not as text")
            << "cachedWeather" << R"({"weather":{},"lastFetchDate":1,"latitude":1,"longitude":2})" << "null";
        QTest::newRow("weather text")
            << "cachedWeather"
            << "\"{\\\"altitude\\\":9,\\\"lastFetchDate\\\":1,\\\"latitude\\\":1,\\\"longitude\\\":2,\\\"weather\\\":{}}\""
            << R"({"altitude":0,"lastFetchDate":1,"latitude":1,"longitude":2,"weather":{}})";
    }
    void storedFormsDecodeByKind()
    {
        QFETCH(QString, key);
        QFETCH(QString, stored);
        QFETCH(QString, reads);
        const AnyKey* k = SettingsKeys::find(key);
        QVERIFY(k);
        m_store->setStoredValue(key, parse(stored));
        QCOMPARE(k->readJson(m_store->storedValue(key)), parse(reads));
        // A value that does not decode stays in place until written again.
        QCOMPARE(m_store->storedValue(key), parse(stored));
    }

    void writesStoreTheFormOfTheirKind()
    {
        m_store->set(SettingsKeys::excludedCalendars, QSet<QString>{"x", "y"});
        QCOMPARE(m_store->storedValue("excludedCalendars"), parse(R"(["x","y"])"));
        m_store->set(SettingsKeys::musicApp, MusicApp::spotify);
        QCOMPARE(m_store->storedValue("musicApp"), parse(R"("spotify")"));
        m_store->set(SettingsKeys::pendingLocationPermissionTarget, LocationPermissionTarget::showWeatherOnEmptyDay);
        QCOMPARE(m_store->storedValue("pendingLocationPermissionTarget"), parse(R"("showWeatherOnEmptyDay")"));
        // The default is stored like any other value.
        m_store->set(SettingsKeys::enableBattery, true);
        QCOMPARE(m_store->storedValue("enableBattery"), QJsonValue(true));
        QCOMPARE(m_store->get(SettingsKeys::enableBattery), true);

        const SettingsStore reopened(path());
        QCOMPARE(reopened.get(SettingsKeys::excludedCalendars), (QSet<QString>{"x", "y"}));
        QCOMPARE(reopened.get(SettingsKeys::musicApp), MusicApp::spotify);
        QCOMPARE(reopened.storedValue("enableBattery"), QJsonValue(true));
        const auto permissions = QFile::permissions(path());
        QVERIFY(permissions & QFileDevice::ReadOwner && permissions & QFileDevice::WriteOwner);
        QVERIFY(!(permissions & (QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ReadOther
                                 | QFileDevice::WriteOther)));
    }

    void noneRemovesAnOptionalEntryWithOneEvent()
    {
        m_store->set(SettingsKeys::showOnDisplayUUID, QStringLiteral("ABC"));
        QObject context;
        QList<std::pair<std::optional<QString>, std::optional<QString>>> events;
        m_store->subscribe(SettingsKeys::showOnDisplayUUID, &context,
                           [&](const std::optional<QString>& now, const std::optional<QString>& before) {
                               events.append({now, before});
                           });
        m_store->set(SettingsKeys::showOnDisplayUUID, std::nullopt);
        QVERIFY(m_store->storedValue("showOnDisplayUUID").isUndefined());
        QVERIFY(!QJsonDocument::fromJson(fileBytes(path())).object().contains("showOnDisplayUUID"));
        QCOMPARE(events.size(), 1);
        QCOMPARE(events[0].first, std::nullopt);
        QCOMPARE(events[0].second, std::optional<QString>("ABC"));
    }

    void subscribersHearEveryChangeFromItsStartWhoeverMadeIt()
    {
        m_store->set(SettingsKeys::volumeSpeed, HUDSpeed::instant);
        auto context = std::make_unique<QObject>();
        QList<std::pair<HUDSpeed, HUDSpeed>> events;
        Defaults::subscribe(SettingsKeys::volumeSpeed, context.get(),
                            [&](HUDSpeed now, HUDSpeed before) { events.append({now, before}); });
        QCoreApplication::processEvents();
        QVERIFY(events.isEmpty());   // nothing on subscribe

        Defaults::set(SettingsKeys::volumeSpeed, HUDSpeed::smooth);
        // Another writer, in a form that does not decode: subscribers see the default.
        m_store->setStoredValue("volumeSpeed", QJsonValue("Smooth"));
        m_store->setStoredValue("volumeSpeed", QJsonValue());   // removed
        m_store->set(SettingsKeys::brightnessSpeed, HUDSpeed::smooth);   // another key: not heard
        QCOMPARE(events, (QList<std::pair<HUDSpeed, HUDSpeed>>{{HUDSpeed::smooth, HUDSpeed::instant},
                                                                {HUDSpeed::fast, HUDSpeed::smooth},
                                                                {HUDSpeed::fast, HUDSpeed::fast}}));
        context.reset();
        m_store->set(SettingsKeys::volumeSpeed, HUDSpeed::instant);   // a gone context hears nothing
        QCOMPARE(events.size(), 3);
    }

    void changesOnDiskReachSubscribersAndQml()
    {
        m_store->set(SettingsKeys::enableVolume, false);
        m_store->set(SettingsKeys::enableBattery, false);
        QList<std::pair<bool, bool>> volume, battery;
        QObject context;
        m_store->subscribe(SettingsKeys::enableVolume, &context,
                           [&](bool now, bool before) { volume.append({now, before}); });
        m_store->subscribe(SettingsKeys::enableBattery, &context,
                           [&](bool now, bool before) { battery.append({now, before}); });
        Settings settings(*m_store);
        QCOMPARE(settings.value("enableVolume"), QVariant(false));

        // Another program rewrites the file: only the changed entry is announced.
        writeFile(path(), R"({"enableVolume": true, "enableBattery": false, "musicApp": "spotify"})");
        QTRY_COMPARE(volume.size(), 1);
        QCOMPARE(volume[0], std::make_pair(true, false));
        QCOMPARE(settings.value("enableVolume"), QVariant(true));
        QCOMPARE(settings.value("musicApp"), QVariant("spotify"));
        QVERIFY(battery.isEmpty());

        // Our own writes are not heard back from the watcher.
        m_store->set(SettingsKeys::enableBattery, true);
        QTest::qWait(200);
        QCOMPARE(battery.size(), 1);
    }

    void qmlBindsBothWays()
    {
        // The module's singleton, over the store installed for this test.
        registerOrvaneQmlTypes();
        QQmlEngine engine;
        engine.addImportPath(QStringLiteral("qrc:/"));
        QQmlComponent component(&engine);
        component.setData(R"(
            import QtQuick
            import Orvane
            QtObject {
                property bool volume: Settings.enableVolume
                property string speed: Settings.volumeSpeed
                property var uuid: Settings.showOnDisplayUUID
                function write() {
                    Settings.enableVolume = true
                    Settings.volumeSpeed = "instant"
                    Settings.volumeOutputDevice = "Speaker"
                    Settings.lockScreenWidgetOrder = ["focus", "battery"]
                }
                function outputDevice() { return Settings.volumeOutputDevice }
            })",
                          QUrl());
        std::unique_ptr<QObject> object(component.create());
        QVERIFY2(object, qPrintable(component.errorString()));
        QCOMPARE(object->property("volume").toBool(), false);
        QCOMPARE(object->property("speed").toString(), QStringLiteral("fast"));
        QVERIFY(object->property("uuid").isNull());

        QMetaObject::invokeMethod(object.get(), "write");
        QCOMPARE(m_store->get(SettingsKeys::enableVolume), true);
        QCOMPARE(m_store->get(SettingsKeys::volumeSpeed), HUDSpeed::instant);
        QCOMPARE(m_store->get(SettingsKeys::lockScreenWidgetOrder),
                 (QList<LockScreenWidgetType>{LockScreenWidgetType::focus, LockScreenWidgetType::battery}));
        // A value of the wrong kind is refused and nothing is stored.
        QVERIFY(m_store->storedValue("volumeOutputDevice").isUndefined());
        QVariant device;
        QMetaObject::invokeMethod(object.get(), "outputDevice", Q_RETURN_ARG(QVariant, device));
        QCOMPARE(device.toString(), QStringLiteral("device"));

        m_store->set(SettingsKeys::showOnDisplayUUID, QStringLiteral("ABC"));
        QCOMPARE(object->property("uuid").toString(), QStringLiteral("ABC"));
        m_store->set(SettingsKeys::enableVolume, false);
        QCOMPARE(object->property("volume").toBool(), false);
    }

    void damagedFileIsKeptAsideBeforeAnythingIsWritten()
    {
        m_store.reset();
        SettingsStore::setShared(nullptr);
        const QByteArray damaged = "{\"enableVolume\": true, \"musicApp\": \"spot";
        writeFile(path(), damaged);
        SettingsStore store(path());
        QCOMPARE(store.get(SettingsKeys::enableVolume), false);
        QCOMPARE(fileBytes(path()), damaged);   // reading alone leaves it as it is

        store.set(SettingsKeys::enableBattery, false);
        const QStringList backups = QDir(m_dir.path()).entryList({"*.damaged-*"}, QDir::Files);
        QCOMPARE(backups.size(), 1);
        QCOMPARE(fileBytes(m_dir.filePath(backups.first())), damaged);
        QCOMPARE(SettingsStore(path()).get(SettingsKeys::enableBattery), false);
    }

    void aDamagedEntryCostsNoOtherKey()
    {
        writeFile(path(), R"({"enableVolume": "yes", "enableBattery": false, "unknownEntry": 1})");
        m_store->reload();
        QCOMPARE(m_store->get(SettingsKeys::enableVolume), false);
        QCOMPARE(m_store->get(SettingsKeys::enableBattery), false);
        m_store->set(SettingsKeys::musicApp, MusicApp::music);
        const QJsonObject onDisk = QJsonDocument::fromJson(fileBytes(path())).object();
        QCOMPARE(onDisk.value("enableVolume"), QJsonValue("yes"));
        QCOMPARE(onDisk.value("unknownEntry"), QJsonValue(1));
        QCOMPARE(onDisk.value("musicApp"), QJsonValue("music"));
    }

    void aValueThatCannotBeEncodedKeepsThePreviousEntry()
    {
        m_store->set(SettingsKeys::cachedWeather, sampleWeather(21.5));
        m_store->set(SettingsKeys::hoverDuration, 0.5);
        const QJsonObject before = m_store->storedValues();
        QObject context;
        int events = 0;
        m_store->subscribe(SettingsKeys::cachedWeather, &context, [&](const auto&, const auto&) { ++events; });

        m_store->set(SettingsKeys::cachedWeather, sampleWeather(qQNaN()));
        m_store->set(SettingsKeys::hoverDuration, qInf());
        QCOMPARE(m_store->storedValues(), before);
        QCOMPARE(m_store->get(SettingsKeys::cachedWeather), sampleWeather(21.5));
        QCOMPARE(events, 0);
        QCOMPARE(SettingsStore(path()).get(SettingsKeys::cachedWeather), sampleWeather(21.5));
    }
};

QTEST_MAIN(SettingsStoreTest)
#include "SettingsStoreTest.moc"
