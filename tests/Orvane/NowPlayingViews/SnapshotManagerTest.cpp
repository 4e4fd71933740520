#include "Orvane/NowPlayingViews/SnapshotManager.h"

#include <QTest>

class SnapshotManagerTest : public QObject {
    Q_OBJECT

    static SnapshotManager::Request request(quint64 revision, double scale = 2)
    {
        return {revision, QStringLiteral("controls"), QSizeF(100, 20), scale};
    }
    static QImage image(int width = 16, int height = 16)
    {
        QImage i(width, height, QImage::Format_ARGB32_Premultiplied);
        i.fill(Qt::red);
        return i;
    }

private slots:
    void ninthEntryEvictsLeastRecentlyUsedUnlessMarked()
    {
        SnapshotManager cache;
        for (quint64 r = 0; r < 8; ++r) cache.store(image(), request(r), {100, 20}, 2);
        cache.markRecentlyUsed(request(0));   // protects the oldest
        cache.store(image(), request(8), {100, 20}, 2);
        QCOMPARE(cache.count(), 8);
        QVERIFY(cache.cached(request(0)));
        QVERIFY(!cache.cached(request(1)));
        QCOMPARE(cache.cachedSnapshotCost(), 8 * qint64(image().bytesPerLine()) * 16);
    }

    void oversizedImageEmptiesTheCache()
    {
        SnapshotManager cache;
        cache.store(image(), request(1), {100, 20}, 2);
        cache.store(image(2049, 2048), request(2), {100, 20}, 2);   // 4 bytes × 2049 × 2048 > 16 MiB
        QCOMPARE(cache.count(), 0);
        QCOMPARE(cache.cachedSnapshotCost(), 0);
        QVERIFY(cache.cachedSnapshotOrder().isEmpty());
    }

    void restoringReplacesAndCountsOnce()
    {
        SnapshotManager cache;
        cache.store(image(), request(1), {100, 20}, 2);
        cache.store(image(), request(2), {100, 20}, 2);
        cache.store(image(32, 32), request(1), {100, 20}, 2);
        QCOMPARE(cache.count(), 2);
        QCOMPARE(cache.cachedSnapshotOrder(), (QList<SnapshotManager::Request>{request(2), request(1)}));
        QCOMPARE(cache.cachedSnapshotCost(), qint64(image().bytesPerLine()) * 16 + qint64(image(32, 32).bytesPerLine()) * 32);
        QCOMPARE(cache.cached(request(1))->image.width(), 32);
    }

    void scaleAndRevisionMakeDifferentEntries()
    {
        SnapshotManager cache;
        cache.store(image(), request(1, 2), {100, 20}, 2);
        QVERIFY(!cache.cached(request(1, 1)));
        QVERIFY(!cache.cached(request(2, 2)));
        cache.remove(request(9));   // missing: nothing changes
        QCOMPARE(cache.count(), 1);
    }
};

QTEST_MAIN(SnapshotManagerTest)
#include "SnapshotManagerTest.moc"
