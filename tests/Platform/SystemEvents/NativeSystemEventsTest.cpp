// The native zone-change roads: the zone file replaced in its folder, and
// timedated's announcement on a private bus; one change is told once.
#include "Orvane/NowPlaying/PrivateBus.h"

#include "Platform/SystemEvents/SystemEvents.h"

#include <QDir>
#include <cstdio>
#include <QFile>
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
        // Other files of the folder, or the same zone again, are no change.
        QFile other(dir.filePath("hostname"));
        QVERIFY(other.open(QIODevice::WriteOnly));
        other.write("box\n");
        other.close();
        pointZoneAt(QDir(dir.path()), "Asia/Tokyo");
        QTest::qWait(300);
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
        NativeSystemEvents events(bus.connect("app"), dir.filePath("localtime"));
        QSignalSpy zone(&events, &SystemEvents::timeZoneDidChange);
        announceZone(forger, "America/Lima");   // not timedated
        QTest::qWait(200);
        QCOMPARE(zone.count(), 0);
        announceZone(timedated, "Asia/Tokyo");
        QTRY_COMPARE(zone.count(), 1);
        pointZoneAt(QDir(dir.path()), "Asia/Tokyo");
        QTest::qWait(300);
        QCOMPARE(zone.count(), 1);
    }
};

QTEST_MAIN(NativeSystemEventsTest)
#include "NativeSystemEventsTest.moc"
