/*
 * Exercises LoopingVideoClip on MP4 files bundled as Qt resources, reading frames, durations and
 * error texts straight from what decode and load give back. One good clip is the base for the
 * damage cases: single big-endian fields in its boxes are overwritten, or the file is cut short,
 * and each result has to be refused with an expected reason. The remaining tests cover colour
 * planes, the cap on decoded size and which URLs load accepts. No scheduler, window or event loop
 * is involved.
 */
#include "Orvane/UI/Views/LoopingVideoClip.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

#include <sys/stat.h>

namespace {
// Gives an empty array when the resource is missing, so callers that compare contents check for
// emptiness first.
QByteArray bundled(const QString& name)
{
    QFile file(QStringLiteral(":/Orvane/Resources/videos/%1.mp4").arg(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Writes `value` at `offset` bytes after the first box named `tag`'s name.
QByteArray patched(QByteArray file, const char* tag, int offset, quint32 value)
{
    // The offset counts from the first byte of the tag itself: 0 overwrites the tag, -4 the box's
    // size field, and 4 the version and flags of a full box.
    const qsizetype at = file.indexOf(tag);
    // A tag that isn't found gives an empty file. That is refused for having no movie box, which
    // isn't the reason the patched rows expect, so such a row fails rather than passing unnoticed.
    if (at < 0 || at + offset + 4 > file.size()) return {};
    qToBigEndian(value, file.data() + at + offset);
    return file;
}

bool decoderLibraryMapped()
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    // The leading slash ties the match to the start of a file name, while a version suffix after
    // ".so" still matches.
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains("/libvpx.so");
}
}

// The bundled clips decoded without a media stack: their pictures, colours and
// times, and damaged files refused with a reason instead of read out of bounds.
class LoopingVideoClipTest : public QObject {
    Q_OBJECT
private slots:
    void decodesABundledClip()
    {
        const QByteArray file = bundled(QStringLiteral("airpods-pro-2"));
        QVERIFY(!file.isEmpty());
        QString error;
        const auto clip = LoopingVideoClip::decode(file, &error);
        QVERIFY2(clip, qPrintable(error));
        QCOMPARE(clip->frames.size(), 30);
        QCOMPARE(clip->durationsMs.size(), 30);
        for (const QImage& frame : clip->frames) QCOMPARE(frame.size(), QSize(96, 96));
        // Two seconds at 15 frames a second, the rounding spread over the frames.
        QCOMPARE(clip->startOf(30), qint64(2000));
        for (int d : clip->durationsMs) QVERIFY2(d == 66 || d == 67, qPrintable(QString::number(d)));
        QCOMPARE(clip->startOf(2), qint64(clip->durationsMs[0] + clip->durationsMs[1]));
        // The frames differ: each sample decodes to its own picture.
        QVERIFY(clip->frames[0] != clip->frames[7]);
        // The decoder's code is let go with the decode.
        QVERIFY(!decoderLibraryMapped());
    }

    // Chroma read from the wrong plane turns red cups blue and blue ones red.
    void decodesColoursFromTheRightPlanes()
    {
        QString error;
        const auto red = LoopingVideoClip::decode(bundled(QStringLiteral("airpods-max-red")), &error);
        QVERIFY2(red, qPrintable(error));
        const auto blue = LoopingVideoClip::decode(bundled(QStringLiteral("airpods-max-blue")), &error);
        QVERIFY2(blue, qPrintable(error));
        // A cup, left of the middle, in the first frame; the background is black.
        const QRgb r = red->frames[0].pixel(19, 60), b = blue->frames[0].pixel(19, 60);
        // With the two chroma planes swapped this pixel would be strong in blue and weak in red,
        // failing both bounds. The bounds are wide because lossy coding doesn't keep exact
        // colours.
        QVERIFY2(qRed(r) > 150 && qGreen(r) < 120 && qBlue(r) < 120, qPrintable(QString::number(r, 16)));
        QVERIFY2(qBlue(b) > 150 && qRed(b) < 120, qPrintable(QString::number(b, 16)));
        const QRgb corner = red->frames[0].pixel(2, 2);
        QVERIFY2(qRed(corner) < 24 && qGreen(corner) < 24 && qBlue(corner) < 24, qPrintable(QString::number(corner, 16)));
    }

    // Qt Test calls this first and then runs refusesDamagedFiles once for each row.
    void refusesDamagedFiles_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("reason");
        const QByteArray good = bundled(QStringLiteral("airpods-pro-2"));
        // Has to come before the offset is read: on an empty array indexOf gives -1 and the read
        // below would leave the buffer.
        QVERIFY(!good.isEmpty());
        // In the chunk offset box the entry count is 8 bytes from the tag and the first offset 12,
        // so this is where the first chunk, and with it the first sample, begins.
        const qsizetype firstSample = qFromBigEndian<quint32>(good.constData() + good.indexOf("stco") + 12);
        QByteArray scrambled = good;
        // Only picture bytes change. The boxes stay valid, so the refusal has to come from the
        // decoder and not from the parser.
        for (qsizetype i = firstSample; i < firstSample + 16; ++i) scrambled[i] = 0;

        QTest::newRow("empty") << QByteArray() << "no movie box";
        QTest::newRow("text") << QByteArray("not a video, just words") << "";
        QTest::newRow("cut in the movie box") << good.left(400) << "past its container";
        // The tables are still whole here, but the last samples they point at are gone.
        QTest::newRow("cut in the pictures") << good.left(good.size() - 2000) << "past the end of the file";
        QTest::newRow("movie box longer than the file") << patched(good, "moov", -4, 0x7fffffff) << "past its container";
        // This field is the sample count. At four bytes an entry, 0xffffffff entries need a table
        // whose size doesn't fit in 32 bits.
        QTest::newRow("four billion samples") << patched(good, "stsz", 12, 0xffffffff) << "samples";
        QTest::newRow("a sample past the end") << patched(good, "stsz", 16, 0x7fffffff) << "past the end of the file";
        // Adding a sample size of 16 to 0xfffffff0 gives 0 in 32 bits, so a sum kept that narrow
        // would seem to lie inside the file.
        QTest::newRow("a chunk past the end") << patched(good, "stco", 12, 0xfffffff0) << "past the end of the file";
        QTest::newRow("no chunks") << patched(good, "stco", 8, 0) << "chunk offsets";
        // Chunk numbers in this table start at 1, so a first chunk of 0 points before the first
        // one.
        QTest::newRow("chunk layout pointing back") << patched(good, "stsc", 12, 0) << "chunk layout";
        QTest::newRow("another codec") << patched(good, "vp09", 0, 0x61766331) << "not VP8 or VP9";
        // Durations are counted in units of the time scale, which makes it a divisor.
        QTest::newRow("time scale zero") << patched(good, "mdhd", 16, 0) << "time scale";
        QTest::newRow("a picture that does not decode") << scrambled << "does not decode";
    }
    void refusesDamagedFiles()
    {
        QFETCH(QByteArray, file);
        QFETCH(QString, reason);
        QString error;
        QVERIFY(!LoopingVideoClip::decode(file, &error));
        QVERIFY(!error.isEmpty());
        QVERIFY2(error.contains(reason), qPrintable(error));
    }

    void refusesAClipTooLargeToHold()
    {
        QString error;
        // The same clip loads under the default limit in the next test, so it is the 200 KiB cap
        // that refuses it here.
        QVERIFY(!LoopingVideoClip::decode(bundled(QStringLiteral("airpods-4")), &error, 200 * 1024));
        QVERIFY2(error.contains(QLatin1String("decoded")), qPrintable(error));
    }

    // Only plain files are read: a FIFO would block the reading thread for good.
    void loadsOnlyBundledAndPlainFiles()
    {
        QString error;
        QVERIFY2(LoopingVideoClip::load(QUrl(QStringLiteral("qrc:/Orvane/Resources/videos/airpods-4.mp4")), &error),
                 qPrintable(error));
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString fifo = dir.filePath(QStringLiteral("clip.mp4"));
        // Nothing opens the writing end, so a load that opened this path for reading in the usual
        // way would hang the test rather than fail it.
        QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
        const QUrl refused[] = {QUrl(QStringLiteral("https://example.com/clip.mp4")), QUrl::fromLocalFile(fifo),
                                QUrl::fromLocalFile(dir.path()), QUrl::fromLocalFile(dir.filePath(QStringLiteral("none.mp4"))),
                                QUrl(QStringLiteral("qrc:/Orvane/Resources/videos/none.mp4"))};
        for (const QUrl& url : refused) {
            // Cleared for each URL, so that a reason left by the one before can't satisfy the
            // check.
            error.clear();
            QVERIFY2(!LoopingVideoClip::load(url, &error), qPrintable(url.toString()));
            QVERIFY2(!error.isEmpty(), qPrintable(url.toString()));
        }
    }
};

// Decoding to QImage needs no GUI application, so this test runs without a display.
QTEST_GUILESS_MAIN(LoopingVideoClipTest)
#include "LoopingVideoClipTest.moc"
