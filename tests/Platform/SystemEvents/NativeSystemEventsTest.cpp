// The native zone-change roads: the zone file replaced in its folder, and
// timedated's announcement on a private bus; one change is told once.
#include "Orvane/NowPlaying/PrivateBus.h"

#include "Platform/SystemEvents/SystemEvents.h"

#include <QDir>
#include <cstdio>
#include <QFile>
#include <QFileSystemWatcher>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {
// Replaces the link as timedated does: a new link renamed over the old one.
void pointZoneAt(const QDir& dir, const QString& zone)
{
    const QString staging = dir.filePath("localtime.new");
    QFile::remove(staging);
    QVERIFY(QFile::link("/usr/share/zoneinfo/" + zone, staging));
    QVERIFY(::rename(staging.toLocal8Bit().constData(), dir.filePath("localtime").toLocal8Bit().constData()) == 0);
}

// The service's watch of the zone file's folder: once it has reported a change, the
// service (connected before any spy) has read the zone.
QFileSystemWatcher* folderWatch(NativeSystemEvents& events)
{
    auto* watch = events.findChild<QFileSystemWatcher*>();
    if (!watch) qFatal("the zone file's folder is not watched");
    return watch;
}

void announceZone(QDBusConnection bus, const QString& zone)
{
    QDBusMessage signal =
        QDBusMessage::createSignal("/org/freedesktop/timedate1", "org.freedesktop.DBus.Properties", "PropertiesChanged");
    signal << QStringLiteral("org.freedesktop.timedate1") << QVariantMap{{QStringLiteral("Timezone"), zone}}
           << QStringList();
    bus.send(signal);
}
}

class NativeSystemEventsTest : public QObject {
    Q_OBJECT
private slots:
    void zoneOfReadsTheLinksZone()
    {
        QTemporaryDir dir;
        pointZoneAt(QDir(dir.path()), "Europe/Berlin");
        QCOMPARE(NativeSystemEvents::zoneOf(dir.filePath("localtime")), "Europe/Berlin");
        QCOMPARE(NativeSystemEvents::zoneOf(dir.filePath("missing")), QString());
    }

    void aReplacedZoneFileIsOneChange()
    {
        QTemporaryDir dir;
        pointZoneAt(QDir(dir.path()), "Europe/Berlin");
        PrivateBus bus;
        NativeSystemEvents events(bus.connect("app"), dir.filePath("localtime"));
        QSignalSpy zone(&events, &SystemEvents::timeZoneDidChange);
        QSignalSpy clock(&events, &SystemEvents::clockDidChange);
        pointZoneAt(QDir(dir.path()), "Asia/Tokyo");
        QTRY_COMPARE(zone.count(), 1);
        // Other files of the folder, or the same zone again, are no change. The folder's
        // watch reports these changes together, and to the service first.
        QSignalSpy folder(folderWatch(events), &QFileSystemWatcher::directoryChanged);
        QFile other(dir.filePath("hostname"));
        QVERIFY(other.open(QIODevice::WriteOnly));
        other.write("box\n");
        other.close();
        pointZoneAt(QDir(dir.path()), "Asia/Tokyo");
        QTRY_VERIFY(!folder.isEmpty());
        QCOMPARE(zone.count(), 1);
        QCOMPARE(clock.count(), 0);   // nobody set the clock
    }

    void timedatedsAnnouncementAndItsFileAreOneChange()
    {
        QTemporaryDir dir;
        pointZoneAt(QDir(dir.path()), "Europe/Berlin");
        PrivateBus bus;
        QVERIFY(bus.isUp());
        QDBusConnection timedated = bus.connect("timedated");
        QVERIFY(timedated.registerService(QStringLiteral("org.freedesktop.timedate1")));
        QDBusConnection forger = bus.connect("forger");
        QDBusConnection app = bus.connect("app");
        BusMarks marks(app);
        NativeSystemEvents events(app, dir.filePath("localtime"));
        QSignalSpy zone(&events, &SystemEvents::timeZoneDidChange);
        announceZone(forger, "America/Lima");   // not timedated
        marks.send(forger, "forged");
        QTRY_VERIFY(marks.arrived("forged"));
        QCOMPARE(zone.count(), 0);
        announceZone(timedated, "Asia/Tokyo");
        QTRY_COMPARE(zone.count(), 1);
        QSignalSpy folder(folderWatch(events), &QFileSystemWatcher::directoryChanged);
        pointZoneAt(QDir(dir.path()), "Asia/Tokyo");
        QTRY_VERIFY(!folder.isEmpty());
        QCOMPARE(zone.count(), 1);
    }
};

QTEST_MAIN(NativeSystemEventsTest)
#include "NativeSystemEventsTest.moc"
