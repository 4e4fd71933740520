/*
 * Checks the preferences store from typed keys down to the bytes on disk, including what happens
 * when other programs write, damage, lock or replace the file. Each test starts with an emptied
 * folder and a new shared store; a test that needs control over time or construction drops that
 * store and builds its own, often with a ManualScheduler. A write passes through memory first,
 * then the lock file beside the preferences, then a fresh read of the file to merge outside
 * changes, and only then reaches the disk. Many tests also fix the exact log messages, which must
 * be announced to QTest before the call that causes them.
 */
#include "Orvane/App/QmlTypes.h"
#include "Orvane/Settings/Settings.h"
#include "Orvane/Settings/SettingsKeys.h"
#include "Runtime/Scheduler.h"

#include <QDir>
#include <QFile>
#include <QLockFile>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QSaveFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/un.h>
#include <unistd.h>

namespace {
// QJsonDocument takes only an array or object at the top, so the text is wrapped in brackets and
// the first element returned. Empty text, and text that does not parse, both give Undefined.
QJsonValue parse(const QString& text)
{
    if (text.isEmpty()) return QJsonValue(QJsonValue::Undefined);
    return QJsonDocument::fromJson("[" + text.toUtf8() + "]").array().first();
}

// A missing or unreadable file gives empty bytes too, so an empty result alone does not prove that
// the file exists.
QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// QSaveFile writes a temporary file and renames it over the path. A reader sees the old or the new
// content, never half of it, and the path then leads to a different file.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QSaveFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    QVERIFY(file.commit());
}

// Writes as an editor that rewrites the file where it is.
void writeInPlace(const QString& path, const QByteArray& bytes)
{
    // Truncating keeps the same file behind the path, unlike writeFile. The bytes are on disk once
    // the QFile goes out of scope.
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

// `depth` arrays, one inside the other, around a number.
QByteArray nested(int depth) { return QByteArray(depth, '[') + "1" + QByteArray(depth, ']'); }

// The copies the store sets aside carry this mark in their names; tests count them to tell whether
// a file was judged damaged.
QStringList backupsIn(const QString& dir) { return QDir(dir).entryList({"*.damaged-*"}, QDir::Files); }

// The type of what stands at a path, not followed through a link; 0 when nothing does.
mode_t kindAt(const QString& path)
{
    // lstat describes a link itself, where stat would report what it points to. Any failure, not
    // only a missing path, gives 0.
    struct stat info {};
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_mode & S_IFMT : 0;
}

// Puts something that is no lock file at the preferences' lock path `lock`.
void placeOddLock(const QString& kind, const QString& lock)
{
    // A failed check in here returns only from this helper, so callers ask
    // QTest::currentTestFailed() before they go on.
    const QByteArray name = QFile::encodeName(lock);
    if (kind == "pipe") QCOMPARE(::mkfifo(name.constData(), 0600), 0);
    if (kind == "link to /dev/zero") QVERIFY(QFile::link("/dev/zero", lock));
    if (kind == "dangling link") QVERIFY(QFile::link(lock + ".nowhere", lock));
    if (kind == "folder") QVERIFY(QDir().mkdir(lock));
    if (kind == "socket") {
        sockaddr_un address {};
        address.sun_family = AF_UNIX;
        // Strictly less, to leave room for the closing zero byte, which the empty initialiser has
        // already put there.
        QVERIFY(size_t(name.size()) < sizeof address.sun_path);
        std::copy(name.begin(), name.end(), address.sun_path);
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        QVERIFY(fd >= 0);
        // The result is kept and checked after the close, so that a failed check cannot leak the
        // descriptor. Closing does not remove the socket from the folder, which is what the test
        // needs.
        const int bound = ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address);
        ::close(fd);
        QCOMPARE(bound, 0);
    }
    if (kind == "pipe where a stale lock is broken") {
        // A lock its writer left long ago, which QLockFile breaks under a second lock beside it.
        writeFile(lock, "none\n");
        QFile stale(lock);
        QVERIFY(stale.open(QIODevice::ReadWrite));
        // An hour old, well beyond the 30 seconds after which QLockFile by default takes a lock
        // for stale.
        QVERIFY(stale.setFileTime(QDateTime::currentDateTime().addSecs(-3600), QFileDevice::FileModificationTime));
        QCOMPARE(::mkfifo(QFile::encodeName(lock + ".rmlock").constData(), 0600), 0);
    }
}

// The lock another writer holds, let go of as soon as the store says it waits for it.
QLockFile* g_lockToLetGo = nullptr;
// The handler that was installed before, which is QTest's own; without passing messages on to it,
// ignoreMessage would never see them.
QtMessageHandler g_nextHandler = nullptr;
// Runs inside the store's own log call, so the lock is let go exactly when the wait is announced,
// with no timer or second thread. The pointer is cleared first time round, so later messages do
// not unlock again.
void letGoOnceWaitedFor(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (g_lockToLetGo && message.contains("waiting up to")) {
        g_lockToLetGo->unlock();
        g_lockToLetGo = nullptr;
    }
    g_nextHandler(type, context, message);
}

// An array that JSON indented in the common way takes over 1 MiB for, compact under.
QByteArray indentedBeyondOneMiB()
{
    // Each string takes 173 bytes compact (170, two quotes, a comma), about 1,038,000 in all, and
    // 178 indented (four blanks and a line break more), about 1,068,000. The bound of 1,048,576
    // lies between them.
    const QByteArray text = QJsonDocument(QJsonArray::fromStringList(QStringList(6000, QString(170, 'x'))))
                                .toJson(QJsonDocument::Indented);
    const QByteArray compact = QJsonDocument::fromJson(text).toJson(QJsonDocument::Compact);
    // Empty when the two sizes no longer lie on either side of the bound; the caller checks for
    // that, so that the row cannot quietly test nothing.
    return text.size() > SettingsStore::maxFileSize && compact.size() < SettingsStore::maxFileSize ? text : QByteArray();
}

// A complete record that differs between calls only in its temperature, so a NaN there is the one
// thing that can keep it from being encoded.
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
    // The shared store of most tests. Some reset it early because a second store with its own
    // watcher on the same path would interfere with what they measure.
    std::unique_ptr<SettingsStore> m_store;
    QString path() const { return m_dir.filePath("com.pruvelkaston.Orvane.json"); }

private slots:
    void init()
    {
        // Pipes, sockets, links and folders a test left behind go too.
        const QDir dir(m_dir.path());
        // Without QDir::System the listing leaves out pipes, sockets and dangling links, and a
        // leftover one would break the next row.
        for (const QFileInfo& entry : dir.entryInfoList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot)) {
            // A link to a folder also says isDir; it must be removed as a link, or the contents of
            // its target would be deleted.
            if (entry.isDir() && !entry.isSymLink()) QDir(entry.filePath()).removeRecursively();
            else QFile::remove(entry.filePath());
        }
        // Made after the folder is emptied, because the store reads the file when it is
        // constructed.
        m_store = std::make_unique<SettingsStore>(path());
        SettingsStore::setShared(m_store.get());
    }
    void cleanup()
    {
        // The shared pointer goes first, so nothing can reach the store while it is being
        // destroyed. Tests that have done both already lose nothing by the repeat.
        SettingsStore::setShared(nullptr);
        m_store.reset();
    }

    void everyKeyIsDeclaredOnceWithItsDefault()
    {
        QSet<QString> names;
        for (const AnyKey* key : SettingsKeys::all()) {
            QVERIFY2(!names.contains(key->name()), qPrintable(key->name()));
            names.insert(key->name());
            // Compares pointers: the lookup has to return the declared key object itself, not an
            // equal one.
            QCOMPARE(SettingsKeys::find(key->name()), key);
            // Exactly the optional keys register no default.
            QCOMPARE(key->encodedDefault().isUndefined(), key->isOptional());
        }
        // Has to be raised or lowered with each key added or removed.
        QCOMPARE(names.size(), 132);
        QVERIFY(!SettingsKeys::find("LaunchAtLogin"));
    }

    void freshDomainReadsDefaultsAndRegistersOnFirstUse()
    {
        // Defaults are registered by the first read of a key, not when the store is made, so this
        // check must come before the get below.
        QVERIFY(!m_store->registeredDefaults().contains("lockScreenWidgetOrder"));
        QCOMPARE(m_store->get(SettingsKeys::lockScreenWidgetOrder),
                 (QList<LockScreenWidgetType>{LockScreenWidgetType::battery, LockScreenWidgetType::connectivity,
                                              LockScreenWidgetType::focus, LockScreenWidgetType::calendar,
                                              LockScreenWidgetType::weather}));
        QCOMPARE(m_store->registeredDefaults().value("lockScreenWidgetOrder"),
                 parse(R"(["battery","connectivity","focus","calendar","weather"])"));

        // An optional key without an entry reads as nullopt and leaves the registered defaults as
        // they are.
        QCOMPARE(m_store->get(SettingsKeys::showOnDisplayUUID), std::nullopt);
        QCOMPARE(m_store->get(SettingsKeys::cachedWeather), std::nullopt);
        QVERIFY(!m_store->registeredDefaults().contains("showOnDisplayUUID"));
        QVERIFY(!m_store->registeredDefaults().contains("cachedWeather"));
        QCOMPARE(m_store->get(SettingsKeys::showOnDisplay), DisplayType::mainScreen);
        QCOMPARE(m_store->get(SettingsKeys::enableBrightness), false);
        QCOMPARE(m_store->get(SettingsKeys::songTitleBadge), NowPlayingTitleBadge::explicit_);
        QCOMPARE(m_store->get(SettingsKeys::showOnDisplaySymbol), QStringLiteral("display"));
        // Registered defaults are kept apart from stored values; otherwise the first write would
        // put defaults into the file for keys that were only read.
        QVERIFY(m_store->storedValues().isEmpty());
        QVERIFY(!QFile::exists(path()));   // reading writes nothing
    }

    void storedFormsDecodeByKind_data()
    {
        // Both "stored" and "reads" are JSON text for parse(): what stands in the file, and what
        // the key makes of it, encoded again. "null" is an optional key without a value.
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("reads");
        QTest::newRow("boolean") << "enableVolume" << "true" << "true";
        // No conversion between kinds: the text "false" is not taken for false, and the key reads
        // as its default, true. The same holds for 0 in the next row.
        QTest::newRow("string where a boolean belongs") << "enableBattery" << R"("false")" << "true";
        QTest::newRow("number where a boolean belongs") << "enableBattery" << "0" << "true";
        QTest::newRow("double kept unrounded") << "lowBatteryThreshold" << "15.5" << "15.5";
        QTest::newRow("whole number as double") << "hoverDuration" << "2" << "2";
        // The default 0 is read, not the 2 inside the text.
        QTest::newRow("string where a double belongs") << "hoverDuration" << R"("2")" << "0";
        QTest::newRow("string") << "showOnDisplayName" << R"("Écran Dell")" << R"("Écran Dell")";
        QTest::newRow("optional string of wrong kind") << "showOnDisplayUUID" << "5" << "null";
        QTest::newRow("enumeration raw value") << "showOnDisplay" << R"("allDisplays")" << R"("allDisplays")";
        QTest::newRow("enumeration other case") << "showOnDisplay" << R"("alldisplays")" << R"("mainScreen")";
        QTest::newRow("enumeration trailing blank") << "showOnDisplay" << R"("allDisplays ")" << R"("mainScreen")";
        QTest::newRow("title key is no raw value") << "controlChoice" << R"("repeat")" << R"("shuffle")";
        QTest::newRow("raw value differs from title") << "controlChoice" << R"("repeating")" << R"("repeating")";
        // The default here is the explicit badge, so reading "none" proves that the stored value
        // was decoded and not replaced.
        QTest::newRow("explicit badge") << "songTitleBadge" << R"("none")" << R"("none")";
        QTest::newRow("optional enumeration unknown") << "pendingLocationPermissionTarget" << R"("bogus")" << "null";
        QTest::newRow("optional enumeration")
            << "pendingLocationPermissionTarget" << R"("notifyWhenTimeToLeave")" << R"("notifyWhenTimeToLeave")";
        // Two kinds of bad element: "Focus" has the wrong letter case and 3 is no string. Both go,
        // and the good ones keep the stored order, not the order of the default.
        QTest::newRow("array drops bad elements, keeps order")
            << "lockScreenWidgetOrder" << R"(["weather","Focus",3,"battery"])" << R"(["weather","battery"])";
        QTest::newRow("array of wrong kind")
            << "lockScreenWidgetOrder" << R"("battery")" << R"(["battery","connectivity","focus","calendar","weather"])";
        // The second "b" and the number 7 go. The result is encoded in sorted order, so it
        // compares equal however the set arranges itself.
        QTest::newRow("set collapses duplicates") << "excludedCalendars" << R"(["b","a","b",7])" << R"(["a","b"])";
        QTest::newRow("dictionary drops non-strings")
            << "calendarDisplayModes" << R"({"A":"expandedView","B":3})" << R"({"A":"expandedView"})";
        QTest::newRow("dictionary of wrong kind") << "calendarDisplayModes" << R"(["A"])" << "{}";
        QTest::newRow("malformed weather text") << "cachedWeather" << "\"{\\\"weather\\\":\"" << "null";
        // A weather record is stored as a string that holds JSON. The same record as a plain JSON
        // object is the wrong form and reads as no value, just like a string whose JSON is cut
        // off.
        QTest::newRow("weather record not as text")
            << "cachedWeather" << R"({"weather":{},"lastFetchDate":1,"latitude":1,"longitude":2})" << "null";
        // The text decodes, but the altitude of 9 is not kept: encoded again it is 0.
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
        // Writes the JSON value as given, without regard to the key's kind, which is how a test
        // can plant a value of the wrong one.
        m_store->setStoredValue(key, parse(stored));
        QCOMPARE(k->readJson(m_store->storedValue(key)), parse(reads));
        // A value that does not decode stays in place until written again.
        QCOMPARE(m_store->storedValue(key), parse(stored));
    }

    void writesStoreTheFormOfTheirKind()
    {
        // A set has no order of its own, but it is stored sorted, so equal sets give equal files.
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

        // Reads the file anew. With the lock free, set has finished writing to disk by the time it
        // returns.
        const SettingsStore reopened(path());
        QCOMPARE(reopened.get(SettingsKeys::excludedCalendars), (QSet<QString>{"x", "y"}));
        QCOMPARE(reopened.get(SettingsKeys::musicApp), MusicApp::spotify);
        QCOMPARE(reopened.storedValue("enableBattery"), QJsonValue(true));
        const auto permissions = QFile::permissions(path());
        // Only the owner may read or write the file; group and others have no access at all.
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
        // The entry is gone from the file, not written as null.
        QVERIFY(!QJsonDocument::fromJson(fileBytes(path())).object().contains("showOnDisplayUUID"));
        QCOMPARE(events.size(), 1);
        QCOMPARE(events[0].first, std::nullopt);
        QCOMPARE(events[0].second, std::optional<QString>("ABC"));
    }

    void subscribersHearEveryChangeFromItsStartWhoeverMadeIt()
    {
        m_store->set(SettingsKeys::volumeSpeed, HUDSpeed::instant);
        // Held by pointer so that it can be destroyed in the middle of the test, while the store
        // lives on.
        auto context = std::make_unique<QObject>();
        QList<std::pair<HUDSpeed, HUDSpeed>> events;
        Defaults::subscribe(SettingsKeys::volumeSpeed, context.get(),
                            [&](HUDSpeed now, HUDSpeed before) { events.append({now, before}); });
        // Gives a queued notification its chance to arrive; without this turn the check below
        // would pass even if one were pending.
        QCoreApplication::processEvents();
        QVERIFY(events.isEmpty());   // nothing on subscribe

        Defaults::set(SettingsKeys::volumeSpeed, HUDSpeed::smooth);
        // Another writer, in a form that does not decode: subscribers see the default.
        m_store->setStoredValue("volumeSpeed", QJsonValue("Smooth"));
        m_store->setStoredValue("volumeSpeed", QJsonValue());   // removed
        m_store->set(SettingsKeys::brightnessSpeed, HUDSpeed::smooth);   // another key: not heard
        // Traced: instant to smooth; then "Smooth", which does not decode, is heard as the default
        // fast; then its removal is heard as fast to fast. An event follows a change of the stored
        // entry, so the two decoded values may be equal, and a subscriber must not rely on a
        // difference.
        QCOMPARE(events, (QList<std::pair<HUDSpeed, HUDSpeed>>{{HUDSpeed::smooth, HUDSpeed::instant},
                                                                {HUDSpeed::fast, HUDSpeed::smooth},
                                                                {HUDSpeed::fast, HUDSpeed::fast}}));
        // The context object bounds the subscription: destroying it ends the calls, so a callback
        // may refer to anything that lives as long as the context.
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
        // The object QML sees, here over this store directly; its values come back as QVariant by
        // key name.
        Settings settings(*m_store);
        QCOMPARE(settings.value("enableVolume"), QVariant(false));

        // Another program rewrites the file: only the changed entry is announced.
        writeFile(path(), R"({"enableVolume": true, "enableBattery": false, "musicApp": "spotify"})");
        // The file watcher reports through the event loop, so the test has to spin it until the
        // event arrives.
        QTRY_COMPARE(volume.size(), 1);
        QCOMPARE(volume[0], std::make_pair(true, false));
        QCOMPARE(settings.value("enableVolume"), QVariant(true));
        QCOMPARE(settings.value("musicApp"), QVariant("spotify"));
        QVERIFY(battery.isEmpty());

        // Our own writes are not heard back from the watcher.
        m_store->set(SettingsKeys::enableBattery, true);
        // Time for the watcher to report our own write. The count must stay at 1, the event from
        // the call to set itself.
        QTest::qWait(200);
        QCOMPARE(battery.size(), 1);
    }

    void qmlBindsBothWays()
    {
        // The module's singleton, over the store installed for this test.
        registerOrvaneQmlTypes();
        // Declared before the component and the object, so it is destroyed after them.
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
        // An optional setting without a value is null in QML.
        QVERIFY(object->property("uuid").isNull());

        // Enumerations are written from QML as raw strings and a list of them as an array of such
        // strings; the checks below read them back as typed values.
        QMetaObject::invokeMethod(object.get(), "write");
        QCOMPARE(m_store->get(SettingsKeys::enableVolume), true);
        QCOMPARE(m_store->get(SettingsKeys::volumeSpeed), HUDSpeed::instant);
        QCOMPARE(m_store->get(SettingsKeys::lockScreenWidgetOrder),
                 (QList<LockScreenWidgetType>{LockScreenWidgetType::focus, LockScreenWidgetType::battery}));
        // A value of the wrong kind is refused and nothing is stored.
        QVERIFY(m_store->storedValue("volumeOutputDevice").isUndefined());
        // Reading the setting after the refused "Speaker" gives the default "device": the failed
        // assignment did not change what QML reads either.
        QVariant device;
        QMetaObject::invokeMethod(object.get(), "outputDevice", Q_RETURN_ARG(QVariant, device));
        QCOMPARE(device.toString(), QStringLiteral("device"));

        // The binding is up to date as soon as set returns; no turn of the event loop is needed.
        m_store->set(SettingsKeys::showOnDisplayUUID, QStringLiteral("ABC"));
        QCOMPARE(object->property("uuid").toString(), QStringLiteral("ABC"));
        m_store->set(SettingsKeys::enableVolume, false);
        QCOMPARE(object->property("volume").toBool(), false);
    }

    void damagedFileIsKeptAsideBeforeAnythingIsWritten()
    {
        // The fixture's store goes before the file is damaged, so that its watcher does not react
        // to the file as well.
        m_store.reset();
        SettingsStore::setShared(nullptr);
        const QByteArray damaged = "{\"enableVolume\": true, \"musicApp\": \"spot";
        writeFile(path(), damaged);
        ManualScheduler scheduler;
        SettingsStore store(path(), &scheduler);
        // Time passes only through advance, so the second look comes exactly when the test wants
        // it. After it the damage is settled and the write below need not wait.
        scheduler.advance(0.2);   // still damaged at the second look
        QCOMPARE(store.get(SettingsKeys::enableVolume), false);
        QCOMPARE(fileBytes(path()), damaged);   // reading alone leaves it as it is

        store.set(SettingsKeys::enableBattery, false);
        const QStringList backups = QDir(m_dir.path()).entryList({"*.damaged-*"}, QDir::Files);
        QCOMPARE(backups.size(), 1);
        // Byte for byte, so that the user can still recover the settings by hand.
        QCOMPARE(fileBytes(m_dir.filePath(backups.first())), damaged);
        QCOMPARE(SettingsStore(path()).get(SettingsKeys::enableBattery), false);
    }

    // Another writer's change that lands after our last read, before our write,
    // whether or not the watcher has told us yet.
    void anOutsideWriteBeforeOursSurvives_data()
    {
        QTest::addColumn<bool>("inPlace");
        QTest::addColumn<QByteArray>("outside");
        QTest::addColumn<QString>("expected");
        QTest::newRow("new entry, in place")
            << true << QByteArray(R"({"enableVolume": false, "musicApp": "spotify"})")
            << R"({"enableVolume":false,"musicApp":"spotify","enableBattery":false})";
        QTest::newRow("new entry, replaced")
            << false << QByteArray(R"({"enableVolume": false, "musicApp": "spotify"})")
            << R"({"enableVolume":false,"musicApp":"spotify","enableBattery":false})";
        // The store still had enableVolume in memory. It is missing from the result, because the
        // file is read again under the lock and the removal counts; writing out the memory would
        // bring the entry back.
        QTest::newRow("entry removed") << true << QByteArray("{}") << R"({"enableBattery":false})";
        QTest::newRow("same entry: ours is the later")
            << false << QByteArray(R"({"enableVolume": false, "enableBattery": true, "hoverDuration": 3})")
            << R"({"enableVolume":false,"enableBattery":false,"hoverDuration":3})";
        // Empty bytes stand for deleting the file. The result is a new file with our change alone.
        QTest::newRow("file removed") << false << QByteArray() << R"({"enableBattery":false})";
    }
    void anOutsideWriteBeforeOursSurvives()
    {
        QFETCH(bool, inPlace);
        QFETCH(QByteArray, outside);
        QFETCH(QString, expected);
        m_store->set(SettingsKeys::enableVolume, false);
        QList<QString> heard;
        QObject context;
        // Listens to the untyped signal, which also tells of entries that arrive from outside, by
        // name.
        connect(m_store.get(), &SettingsStore::storedValueChanged, &context,
                [&](const QString& name) { heard.append(name); });

        // No event loop turn in between: the watcher cannot have delivered it.
        if (outside.isEmpty()) QVERIFY(QFile::remove(path()));
        else if (inPlace) writeInPlace(path(), outside);
        else writeFile(path(), outside);
        m_store->set(SettingsKeys::enableBattery, false);

        const QJsonObject want = QJsonDocument::fromJson(expected.toUtf8()).object();
        // File and memory are both compared: the merge must end with the same entries in each.
        QCOMPARE(QJsonDocument::fromJson(fileBytes(path())).object(), want);
        QCOMPARE(m_store->storedValues(), want);
        QCOMPARE(heard.last(), QStringLiteral("enableBattery"));   // the outside change came first
        const int heardOnce = heard.size();
        QTest::qWait(100);
        QCOMPARE(heard.size(), heardOnce);   // and is not heard again from the watcher
        // The lock file exists only during a write; one left behind would make the next writer
        // wait.
        QVERIFY(!QFile::exists(path() + ".lock"));
    }

    // Nothing is written without the lock. While another writer holds it our change
    // waits, seen by reads, and lands once the lock is free, beside the other
    // writer's own change made under the lock.
    void aWriteWaitsForTheLockWithoutLosingEitherChange()
    {
        writeFile(path(), R"({"enableVolume": false})");
        // Reads the file at once; otherwise the store would know of it only after the watcher's
        // report.
        m_store->reload();
        QLockFile other(path() + ".lock");
        // A timeout of 0 takes the lock now or fails. Both sides agree only on the file name, so
        // any program that uses the same lock path takes part.
        QVERIFY(other.tryLock(0));
        QTest::ignoreMessage(QtInfoMsg, "another writer holds the preferences lock; changes wait until it is free");
        // True although nothing is on disk yet: the change is accepted and will be written once
        // the lock is free. Compare the odd lock files further down, where the answer is false.
        QVERIFY(m_store->setStoredValue("enableBattery", false));
        QCOMPARE(m_store->get(SettingsKeys::enableBattery), false);
        QCOMPARE(QJsonDocument::fromJson(fileBytes(path())).object(), QJsonDocument::fromJson(R"({"enableVolume":false})").object());

        // The other writer's read-modify-write, then it lets go.
        writeFile(path(), R"({"enableVolume": false, "musicApp": "spotify"})");
        other.unlock();
        const QJsonObject both = QJsonDocument::fromJson(R"({"enableVolume":false,"musicApp":"spotify","enableBattery":false})").object();
        // The write is done by a worker some time after the unlock, so the file has to be polled.
        QTRY_COMPARE(QJsonDocument::fromJson(fileBytes(path())).object(), both);
        QTRY_COMPARE(m_store->storedValues(), both);
        // The worker lets go of the lock after its write is seen.
        QTRY_VERIFY(!QFile::exists(path() + ".lock"));

        // A store closed while it waits gives up the wait, and says what is lost.
        QVERIFY(other.tryLock(0));
        QTest::ignoreMessage(QtInfoMsg, "another writer holds the preferences lock; changes wait until it is free");
        QTest::ignoreMessage(QtWarningMsg, qPrintable("preferences not saved before closing: another writer holds the lock "
                                                      + path() + ".lock; the changes to hoverDuration are lost"));
        // The temporary store is destroyed at the end of this statement, while the lock is still
        // held, and its destructor gives the second message.
        SettingsStore(path()).setStoredValue("hoverDuration", 2.0);
        other.unlock();
    }

    // At quit a change still waiting for another writer's lock is written once the
    // lock is free within the wait; otherwise it is said lost, by name.
    void aChangeWaitingAtQuitIsSavedOrSaidLost()
    {
        writeFile(path(), R"({"enableVolume": false})");
        m_store->reload();
        QLockFile other(path() + ".lock");
        QVERIFY(other.tryLock(0));
        QTest::ignoreMessage(QtInfoMsg, "another writer holds the preferences lock; changes wait until it is free");
        QVERIFY(m_store->setStoredValue("enableBattery", false));

        // Set before the handler is installed, so that the first announcement of the wait finds a
        // lock to let go.
        g_lockToLetGo = &other;
        g_nextHandler = qInstallMessageHandler(letGoOnceWaitedFor);
        QTest::ignoreMessage(QtInfoMsg, QRegularExpression("^another writer holds the preferences lock; waiting up to"));
        const bool saved = m_store->saveBeforeQuit(600000);   // a wait past the test's time limit, were it not freed
        // Put back before the result is checked: a failed QVERIFY returns at once and would leave
        // the handler in place for later tests.
        qInstallMessageHandler(g_nextHandler);
        QVERIFY(saved);
        QCOMPARE(QJsonDocument::fromJson(fileBytes(path())).object(),
                 QJsonDocument::fromJson(R"({"enableVolume":false,"enableBattery":false})").object());
        QVERIFY(!QFile::exists(path() + ".lock"));

        // Held throughout: said lost when the wait ends, and again as the store goes.
        const QByteArray before = fileBytes(path());
        QVERIFY(other.tryLock(0));
        {
            // The inner block ends the store's life while the lock is still held, which brings the
            // second warning about the lost changes.
            SettingsStore store(path());
            QTest::ignoreMessage(QtInfoMsg, "another writer holds the preferences lock; changes wait until it is free");
            QVERIFY(store.setStoredValue("musicApp", "spotify"));
            QVERIFY(store.setStoredValue("hoverDuration", 2.0));
            // The names come sorted, hoverDuration before musicApp, although they were set the
            // other way round.
            const QString lost = "preferences not saved before closing: another writer holds the lock " + path()
                                 + ".lock; the changes to hoverDuration, musicApp are lost";
            QTest::ignoreMessage(QtInfoMsg, "another writer holds the preferences lock; waiting up to 100 ms to save before quitting");
            QTest::ignoreMessage(QtWarningMsg, qPrintable(lost));
            QVERIFY(!store.saveBeforeQuit(100));
            QCOMPARE(store.get(SettingsKeys::musicApp), MusicApp::spotify);   // still so for the rest of the run
            QTest::ignoreMessage(QtWarningMsg, qPrintable(lost));
        }
        // Neither the wait nor the destructor wrote without the lock.
        QCOMPARE(fileBytes(path()), before);
        other.unlock();
    }

    // An editor that pauses halfway through rewriting the file in place: the
    // half-written file is set aside before our write, the editor finishes in
    // the copy, and its change joins ours.
    void aSlowEditInPlaceIsNotLost()
    {
        m_store.reset();
        SettingsStore::setShared(nullptr);
        writeFile(path(), R"({"enableVolume": false})");
        ManualScheduler scheduler;
        SettingsStore store(path(), &scheduler);
        QFile editor(path());
        // Stays open through the rest of the test: this handle follows the file itself, not the
        // path.
        QVERIFY(editor.open(QIODevice::WriteOnly | QIODevice::Truncate));
        editor.write(R"({"enableVolume": false, "musicApp": "spo)");
        // Puts the half onto the disk; left in the buffer, the store would see an empty file
        // instead.
        QVERIFY(editor.flush());
        store.reload();
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("is damaged"));
        scheduler.advance(0.2);   // still half-written at the second look

        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^damaged preferences file kept as"));
        // Setting the file aside keeps the same file under a new name, so the editor's open handle
        // now leads to the copy. Copying the bytes and deleting the original would lose what the
        // editor still writes.
        store.set(SettingsKeys::enableBattery, false);
        // enableVolume comes from the last good read, since the damaged text has nothing to offer.
        QCOMPARE(QJsonDocument::fromJson(fileBytes(path())).object(),
                 QJsonDocument::fromJson(R"({"enableVolume":false,"enableBattery":false})").object());

        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("was completed after it was set aside"));
        // Completes "spo" to "spotify" and closes the object, so the copy parses. The store has to
        // keep watching the copy after setting it aside, or this change would go unnoticed.
        editor.write(R"(tify"})");
        editor.close();
        QTRY_COMPARE(store.get(SettingsKeys::musicApp), MusicApp::spotify);
        QCOMPARE(QJsonDocument::fromJson(fileBytes(path())).object(),
                 QJsonDocument::fromJson(R"({"enableVolume":false,"enableBattery":false,"musicApp":"spotify"})").object());
        // The copy stays in the folder even after its change has been taken over.
        const QStringList kept = backupsIn(m_dir.path());
        QCOMPARE(kept.size(), 1);
        QCOMPARE(fileBytes(m_dir.filePath(kept.first())), QByteArray(R"({"enableVolume": false, "musicApp": "spotify"})"));
    }

    // A file that does not parse may be a write caught halfway: it is looked at
    // once more before it counts as damaged, and our writes wait for that look.
    void aFileThatDoesNotParseIsReadAgainBeforeItIsSetAside_data()
    {
        QTest::addColumn<bool>("atStart");
        QTest::addColumn<QByteArray>("completed");   // empty: still damaged at the second look
        QTest::addColumn<QString>("expected");
        QTest::addColumn<int>("backups");
        const QByteArray whole = R"({"enableVolume": true, "musicApp": "spotify"})";
        QTest::newRow("at start, completed") << true << whole
                                             << R"({"enableVolume":true,"musicApp":"spotify","enableBattery":false})" << 0;
        // Nothing good was ever read, so only our own change remains. In the last row the store
        // had read enableVolume before the damage, and it is written out again from memory.
        QTest::newRow("at start, still damaged") << true << QByteArray() << R"({"enableBattery":false})" << 1;
        QTest::newRow("before a write, completed")
            << false << whole << R"({"enableVolume":true,"musicApp":"spotify","enableBattery":false})" << 0;
        QTest::newRow("before a write, still damaged")
            << false << QByteArray() << R"({"enableVolume":false,"enableBattery":false})" << 1;
    }
    void aFileThatDoesNotParseIsReadAgainBeforeItIsSetAside()
    {
        QFETCH(bool, atStart);
        QFETCH(QByteArray, completed);
        QFETCH(QString, expected);
        QFETCH(int, backups);
        const QByteArray half = "{\"enableVolume\": true, \"musicApp\": \"spo";
        ManualScheduler scheduler;
        if (atStart) writeFile(path(), half);
        else writeFile(path(), R"({"enableVolume": false})");
        // At the start the constructor already meets the half-written file and plans a second
        // look; otherwise it reads a good one.
        SettingsStore store(path(), &scheduler);
        // The event loop does not turn, so the store finds the half only when the write below
        // reads the file again.
        if (!atStart) writeInPlace(path(), half);

        store.set(SettingsKeys::enableBattery, false);
        QCOMPARE(store.get(SettingsKeys::enableBattery), false);   // in memory at once
        QCOMPARE(fileBytes(path()), half);                        // on disk after the second look
        if (!completed.isEmpty()) writeFile(path(), completed);
        // Half of the 0.2 seconds: too early for the second look, so the file must still be as the
        // other writer left it.
        scheduler.advance(0.1);
        QCOMPARE(fileBytes(path()), completed.isEmpty() ? half : completed);
        // Now 0.2 seconds have passed: the file is read again, set aside if it is still damaged,
        // and the waiting change is written.
        scheduler.advance(0.1);

        const QJsonObject want = QJsonDocument::fromJson(expected.toUtf8()).object();
        QCOMPARE(QJsonDocument::fromJson(fileBytes(path())).object(), want);
        QCOMPARE(store.storedValues(), want);
        const QStringList kept = backupsIn(m_dir.path());
        QCOMPARE(kept.size(), backups);
        if (backups) QCOMPARE(fileBytes(m_dir.filePath(kept.first())), half);
        // No timer may stay behind once the matter is settled.
        QCOMPARE(scheduler.pendingCount(), 0);
    }

    // Beyond these bounds a file is damaged (set aside, defaults) and a value refused.
    void boundsOfSizeAndNesting_data()
    {
        QTest::addColumn<QByteArray>("entry");
        QTest::addColumn<bool>("fits");
        QTest::addColumn<bool>("readable");   // a file holding the entry as written here
        // The levels are counted within the entry: 32 fit although the object around the whole
        // file adds one more.
        QTest::newRow("nested 32 levels") << nested(32) << true << true;
        QTest::newRow("nested 33 levels") << nested(33) << false << false;
        QTest::newRow("objects nested 33 levels")
            << QByteArray(R"({"a":)").repeated(33) + "1" + QByteArray(33, '}') << false << false;
        // The outer array makes 33 levels. The shallow [2] before the deep part catches a count
        // that looks only at the first branch.
        QTest::newRow("deep inside a wide array") << "[1,[2]," + nested(32) + "]" << false << false;
        // The 512 bytes left free are for the braces, names and other entries, which count towards
        // the size of the file as well.
        QTest::newRow("a string just short of 1 MiB") << "\"" + QByteArray(1024 * 1024 - 512, 'x') + "\"" << true << true;
        QTest::newRow("a string beyond 1 MiB") << "\"" + QByteArray(1024 * 1024, 'x') + "\"" << false << false;
        // Deep and wide: 130 KB as compact JSON, several MB once indented; it is written compact.
        QTest::newRow("small, but vast once indented")
            << QByteArray(30, '[') + QByteArray("1,").repeated(65000) + "1" + QByteArray(30, ']') << true << true;
        // Under 1 MiB as written here, 3.4 MB as the store would write it.
        QTest::newRow("numbers written short") << "[" + QByteArray("9e15,").repeated(200000) + "9e15]" << false << false;
        // As another writer may save it: indentation does not count against a file.
        const QByteArray indented = indentedBeyondOneMiB();
        // Empty means the helper could not place the two sizes on either side of the bound.
        QVERIFY(!indented.isEmpty());
        QTest::newRow("over 1 MiB indented, under compact") << indented << true << true;
        // Blanks count only against the bound on what is read.
        QTest::newRow("a small entry beyond 8 MiB on disk")
            << "[1" + QByteArray(SettingsStore::maxReadSize, ' ') + "]" << true << false;
    }
    void boundsOfSizeAndNesting()
    {
        QFETCH(QByteArray, entry);
        QFETCH(bool, fits);
        QFETCH(bool, readable);
        // enableBattery is false here and true by default, so reading it later tells whether the
        // file was accepted.
        const QByteArray file = R"({"enableBattery": false, "entry": )" + entry + "}";
        const QJsonValue value = QJsonDocument::fromJson("[" + entry + "]").array().first();
        // Makes sure the row itself is valid JSON; otherwise a refusal would prove nothing about
        // the bounds.
        QVERIFY(!value.isUndefined());

        // Written by the store, as the simulator's WriteStoredValue does.
        QString error;
        if (!fits) QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^cannot store entry"));
        // A refused value comes with an error text and leaves no entry, not even in memory.
        QCOMPARE(m_store->setStoredValue("entry", value, &error), fits);
        QCOMPARE(error.isEmpty(), fits);
        QCOMPARE(m_store->storedValue("entry").isUndefined(), !fits);

        // Found in the file.
        m_store.reset();
        SettingsStore::setShared(nullptr);
        QFile::remove(path());
        writeFile(path(), file);
        ManualScheduler scheduler;
        if (!readable) QTest::ignoreMessage(QtWarningMsg, QRegularExpression("is damaged"));
        SettingsStore store(path(), &scheduler);
        // True is the default, read when the whole file was rejected; one entry out of bounds
        // costs the others with it.
        QCOMPARE(store.get(SettingsKeys::enableBattery), readable ? false : true);
        // Any write will do: a rejected file is set aside only when something is about to be
        // written.
        store.set(SettingsKeys::enableVolume, true);
        QCOMPARE(backupsIn(m_dir.path()).size(), readable ? 0 : 1);
        QCOMPARE(QJsonDocument::fromJson(fileBytes(path())).object().contains("entry"), readable);
        // What the store wrote, it reads back whole.
        QCOMPARE(SettingsStore(path()).storedValues(), store.storedValues());
    }

    // Only a regular file, or a link to one, is opened; nothing else blocks or is replaced.
    void somethingElseAtThePathIsUnreadable_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("pipe") << "pipe";
        QTest::newRow("folder") << "folder";
        QTest::newRow("link to a pipe") << "link to a pipe";
    }
    void somethingElseAtThePathIsUnreadable()
    {
        QFETCH(QString, kind);
        m_store.reset();
        SettingsStore::setShared(nullptr);
        QFile::remove(path());
        const QString pipe = m_dir.filePath("pipe");
        if (kind == "folder") QVERIFY(QDir().mkdir(path()));
        else QCOMPARE(::mkfifo(QFile::encodeName(kind == "pipe" ? path() : pipe).constData(), 0600), 0);
        if (kind == "link to a pipe") QVERIFY(QFile::link(pipe, path()));

        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^cannot read .*not a regular file"));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^preferences not saved: not a regular file"));
        // The first such warning is used up by ignoreMessage above; a second one, say from the
        // reload below, would fail the test.
        QTest::failOnWarning(QRegularExpression("^cannot read"));   // once only
        QTest::ignoreMessage(QtWarningMsg, "preferences not saved before closing: not a regular file; "
                                           "the changes to enableBattery, enableVolume are lost");
        {
            // The block ends the store's life before the path is inspected, and its destructor
            // says which changes are lost.
            SettingsStore store(path());
            QCOMPARE(store.get(SettingsKeys::enableBattery), true);
            // Kept in memory, written nowhere, and said so.
            QString error;
            // False means not saved, not refused: the value is kept in memory, as the get below
            // shows.
            QVERIFY(!store.setStoredValue("enableBattery", false, &error));
            QVERIFY2(error.contains("not a regular file"), qPrintable(error));
            store.set(SettingsKeys::enableVolume, true);
            QCOMPARE(store.get(SettingsKeys::enableBattery), false);
            store.reload();
        }
        QFileInfo info(path());
        // isDir and isFile follow a link while isSymLink does not, so together these checks show
        // that the store replaced neither the thing nor the link to it.
        QCOMPARE(info.isDir(), kind == "folder");
        QCOMPARE(info.isSymLink(), kind == "link to a pipe");
        QVERIFY(!info.isFile());
        QDir(path()).removeRecursively();
        QFile::remove(path());
        QFile::remove(pipe);
    }

    // Anything at the lock's path but a lock file is left unopened (a pipe or a
    // device would hold up the interface for good) and never passes for saved: the
    // change holds for the run, said not saved, and is written once the path is free.
    void somethingElseAtTheLockPathNeitherBlocksNorPassesForSaved_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("odd");   // where it stands, after the preferences' path
        QTest::addColumn<QString>("said");
        // The pipe comes first: where it blocks, the run ends at its time limit before
        // the link to /dev/zero is read without end.
        QTest::newRow("pipe") << "pipe" << ".lock" << "a pipe";
        QTest::newRow("link to /dev/zero") << "link to /dev/zero" << ".lock" << "a link";
        QTest::newRow("folder") << "folder" << ".lock" << "a folder";
        QTest::newRow("socket") << "socket" << ".lock" << "a socket";
        QTest::newRow("dangling link") << "dangling link" << ".lock" << "a link";
        QTest::newRow("pipe where a stale lock is broken") << "pipe where a stale lock is broken" << ".lock.rmlock" << "a pipe";
    }
    void somethingElseAtTheLockPathNeitherBlocksNorPassesForSaved()
    {
        QFETCH(QString, kind);
        QFETCH(QString, odd);
        QFETCH(QString, said);
        const QString lock = path() + ".lock";
        // The column holds only the ending; from here on this is the full path.
        odd = path() + odd;
        // Removes whatever kind stands there. The lock itself is named too, because the last row
        // puts the pipe beside a stale lock that must also go.
        const auto clear = [&] {
            QDir(odd).removeRecursively();
            QFile::remove(odd);
            QFile::remove(lock);
        };
        placeOddLock(kind, lock);
        // A failed check inside the helper does not end this function, and the rest makes no sense
        // without the odd file.
        if (QTest::currentTestFailed()) return clear();
        const mode_t placed = kindAt(odd);

        const QString reason = QStringLiteral("the lock %1 is %2, not a lock file").arg(odd, said);
        const QRegularExpression notSaved("^preferences not saved: " + QRegularExpression::escape(reason));
        QTest::ignoreMessage(QtWarningMsg, notSaved);
        QTest::failOnWarning(notSaved);   // once only
        QString error;
        // False, unlike when another writer holds the lock: a holder lets go in time, but nothing
        // says that a pipe or folder will ever go away, so the caller is told at once.
        QVERIFY(!m_store->setStoredValue("enableBattery", false, &error));
        QVERIFY2(error.contains(reason), qPrintable(error));
        // Fails without a further warning, since the reason is the same as before.
        QVERIFY(!m_store->setStoredValue("enableVolume", true));
        QCOMPARE(m_store->get(SettingsKeys::enableBattery), false);
        QVERIFY(!QFile::exists(path()));
        QCOMPARE(kindAt(odd), placed);   // left as it was

        // Gone: the next write takes the changes that waited along.
        clear();
        // No timer tries again in the meantime as far as this test relies on; it is this write
        // that takes the two earlier changes with it.
        QVERIFY(m_store->setStoredValue("hoverDuration", 2.0));
        QCOMPARE(QJsonDocument::fromJson(fileBytes(path())).object(),
                 QJsonDocument::fromJson(R"({"enableBattery":false,"enableVolume":true,"hoverDuration":2})").object());

        // At quit no wait: the loss is said at once.
        placeOddLock(kind, lock);
        if (QTest::currentTestFailed()) return clear();
        // The warning is due again, because a save has succeeded since the last one.
        QTest::ignoreMessage(QtWarningMsg, notSaved);
        QVERIFY(!m_store->setStoredValue("musicApp", "spotify"));
        QTest::ignoreMessage(QtWarningMsg, qPrintable("preferences not saved before closing: " + reason
                                                      + "; the changes to musicApp are lost"));
        // Returns at once: waiting makes sense only for a lock that someone holds and will
        // release.
        QVERIFY(!m_store->saveBeforeQuit(600000));   // a wait past the test's time limit, were it waited
        QCOMPARE(kindAt(odd), placed);
        clear();
    }

    void aLinkIsWrittenThroughOnlyWhenItLeadsToAFile()
    {
        m_store.reset();
        SettingsStore::setShared(nullptr);
        QFile::remove(path());
        QTemporaryDir elsewhere;
        const QString target = elsewhere.filePath("target.json");

        // Dangling: replaced by a file here.
        QVERIFY(QFile::link(target, path()));
        {
            // The link leads nowhere, so the store starts from defaults, and its first write puts
            // a real file in place of the link.
            SettingsStore store(path());
            store.set(SettingsKeys::enableBattery, false);
        }
        // The write did not follow the dangling link and create a file at its target.
        QVERIFY(!QFile::exists(target));
        QVERIFY(QFileInfo(path()).isFile() && !QFileInfo(path()).isSymLink());
        QCOMPARE(SettingsStore(path()).get(SettingsKeys::enableBattery), false);

        // To a file: read and written where it leads, the link kept.
        QFile::remove(path());
        writeFile(target, R"({"musicApp": "spotify"})");
        QVERIFY(QFile::link(target, path()));
        {
            SettingsStore store(path());
            QCOMPARE(store.get(SettingsKeys::musicApp), MusicApp::spotify);
            store.set(SettingsKeys::enableBattery, false);
        }
        // Replacing the path by a rename would have destroyed the link; the store has to resolve
        // it first and write at the target.
        QVERIFY(QFileInfo(path()).isSymLink());
        QCOMPARE(QJsonDocument::fromJson(fileBytes(target)).object(),
                 QJsonDocument::fromJson(R"({"musicApp":"spotify","enableBattery":false})").object());
        QFile::remove(path());
    }

    void aDamagedEntryCostsNoOtherKey()
    {
        // Three cases in one file: a known key with the wrong kind of value, a good entry, and a
        // name no key declares.
        writeFile(path(), R"({"enableVolume": "yes", "enableBattery": false, "unknownEntry": 1})");
        m_store->reload();
        // "yes" is no boolean, so the default is read, while its neighbour keeps the stored value.
        QCOMPARE(m_store->get(SettingsKeys::enableVolume), false);
        QCOMPARE(m_store->get(SettingsKeys::enableBattery), false);
        m_store->set(SettingsKeys::musicApp, MusicApp::music);
        const QJsonObject onDisk = QJsonDocument::fromJson(fileBytes(path())).object();
        // Writing another key carries the undecodable and the unknown entries over as they were,
        // so values from a different program are not lost.
        QCOMPARE(onDisk.value("enableVolume"), QJsonValue("yes"));
        QCOMPARE(onDisk.value("unknownEntry"), QJsonValue(1));
        QCOMPARE(onDisk.value("musicApp"), QJsonValue("music"));
    }

    void aValueThatCannotBeEncodedKeepsThePreviousEntry()
    {
        m_store->set(SettingsKeys::cachedWeather, sampleWeather(21.5));
        m_store->set(SettingsKeys::hoverDuration, 0.5);
        // A copy of the whole contents, compared after the two failed writes to show that nothing
        // else moved.
        const QJsonObject before = m_store->storedValues();
        QObject context;
        int events = 0;
        m_store->subscribe(SettingsKeys::cachedWeather, &context, [&](const auto&, const auto&) { ++events; });

        // JSON has no form for NaN or infinity. The entry has to be left alone; writing null or
        // removing it would lose the last good value.
        m_store->set(SettingsKeys::cachedWeather, sampleWeather(qQNaN()));
        m_store->set(SettingsKeys::hoverDuration, qInf());
        QCOMPARE(m_store->storedValues(), before);
        QCOMPARE(m_store->get(SettingsKeys::cachedWeather), sampleWeather(21.5));
        QCOMPARE(events, 0);
        // A new store reads the file, so the check covers the disk as well as memory.
        QCOMPARE(SettingsStore(path()).get(SettingsKeys::cachedWeather), sampleWeather(21.5));
    }
};

QTEST_MAIN(SettingsStoreTest)
#include "SettingsStoreTest.moc"
