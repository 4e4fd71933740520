#include "NowPlayingScene.h"

#include "Orvane/NowPlaying/ArtworkImageProvider.h"
#include "Orvane/NowPlaying/DominantColors.h"
#include "Shared/AppIdentities.h"
#include "Shared/NowPlayingInfoKeys.h"

#include <QBuffer>
#include <QImageWriter>
#include <QLocale>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

namespace {
// A loopback HTTP server answering every request with one canned response.
class LoopbackServer {
public:
    QStringList paths;
    QMap<QString, QByteArray> bodies;   // by path prefix
    LoopbackServer()
    {
        m_server.listen(QHostAddress::LocalHost);
        QObject::connect(&m_server, &QTcpServer::newConnection, &m_server, [this] {
            QTcpSocket* socket = m_server.nextPendingConnection();
            QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                const QByteArray request = socket->readAll();
                const QByteArray target = request.split(' ').value(1);
                paths.append(QString::fromLatin1(target));
                QByteArray body;
                for (auto it = bodies.begin(); it != bodies.end(); ++it)
                    if (target.startsWith(it.key().toLatin1())) body = it.value();
                socket->write("HTTP/1.1 200 OK\r\nContent-Length: " + QByteArray::number(body.size())
                              + "\r\nConnection: close\r\n\r\n" + body);
                socket->disconnectFromHost();
            });
        });
    }
    int port() const { return m_server.serverPort(); }
    QString base() const { return QStringLiteral("http://127.0.0.1:%1").arg(port()); }
    HttpClient::Policy policy() const
    {
        HttpClient::Policy p;
        p.hosts = {{QStringLiteral("127.0.0.1"), false, QStringLiteral("http"), port()}};
        return p;
    }

private:
    QTcpServer m_server;
};
}

namespace {
QByteArray encoded(const QImage& image, const char* format = "PNG")
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}
}

class ArtworkTest : public QObject {
    Q_OBJECT
private slots:
    void identity_data()
    {
        QTest::addColumn<QStringList>("parts");
        QTest::addColumn<QString>("identity");
        QTest::newRow("music") << QStringList{" com.apple.Music ", "Song", "Band", "Record"}
                               << "com.apple.Music|song|band|record|";
        QTest::newRow("all blank") << QStringList{" ", "", "\n", ""} << QString();
        QTest::newRow("system source") << QStringList{"system", "", "", ""} << "system||||";
    }
    void identity()
    {
        QFETCH(QStringList, parts);
        QFETCH(QString, identity);
        const auto result = MediaManager::artworkIdentity(parts[0], parts[1], parts[2], parts[3], std::nullopt);
        QCOMPARE(result.value_or(QString()), identity);
        QCOMPARE(result.has_value(), !identity.isEmpty());
    }

    void integerValue_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QVariant>("expected");
        QTest::newRow("+7") << QVariant("+7") << QVariant(7);
        QTest::newRow("-7") << QVariant("-7") << QVariant(-7);
        QTest::newRow("7a") << QVariant("7a") << QVariant();
        QTest::newRow("sign alone") << QVariant("-") << QVariant();
        QTest::newRow("empty") << QVariant("") << QVariant();
        QTest::newRow("overflow") << QVariant("99999999999999999999") << QVariant();
        QTest::newRow("fraction cut") << QVariant(12.9) << QVariant(12);
        QTest::newRow("integer") << QVariant(34) << QVariant(34);
        QTest::newRow("flag") << QVariant(true) << QVariant();
    }
    void integerValue()
    {
        QFETCH(QVariant, value);
        QFETCH(QVariant, expected);
        const auto result = MediaManager::integerValue("k", {{"k", value}});
        QCOMPARE(result.has_value(), expected.isValid());
        if (result) QCOMPARE(*result, expected.toLongLong());
    }

    void highResolutionRewrite_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("rewritten");
        QTest::newRow("jpg") << "https://is1.example/a/100x100bb.jpg" << "https://is1.example/a/600x600bf-60.jpg";
        QTest::newRow("upper-case webp") << "https://is1.example/a/316x316bb.WEBP"
                                         << "https://is1.example/a/600x600bf-60.WEBP";
        QTest::newRow("no size") << "https://is1.example/a/cover.jpg" << "https://is1.example/a/cover.jpg";
        QTest::newRow("query after") << "https://is1.example/a/100x100bb.jpg?x=1" << "https://is1.example/a/100x100bb.jpg?x=1";
        QTest::newRow("empty") << "" << QString();
    }
    void highResolutionRewrite()
    {
        QFETCH(QString, address);
        QFETCH(QString, rewritten);
        QCOMPARE(MediaManager::highResolutionArtworkURL(address).value_or(QString()), rewritten);
    }

    void musicLink()
    {
        NowPlayingScene s;
        MediaManager& m = s.start();
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom));
        m.setTrackUri(QStringLiteral("spotify:track:1"));
        const QVariantMap info{{NowPlayingInfoKeys::album, "Blue Train"},
                               {NowPlayingInfoKeys::albumStoreIdentifier, 12.0},
                               {NowPlayingInfoKeys::itemStoreIdentifier, "34"}};
        m.updateShareUrl(info);
        QCOMPARE(m.shareUrl(), QStringLiteral("https://music.apple.com/gb/album/blue-train/12?i=34"));
        QCOMPARE(m.lastMusicURLKey, QStringLiteral("12-34"));
        QCOMPARE(m.trackUri(), std::nullopt);
        // The same identifiers change nothing, whatever the locale says now.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::AnyTerritory));
        m.updateShareUrl(info);
        QCOMPARE(m.shareUrl(), QStringLiteral("https://music.apple.com/gb/album/blue-train/12?i=34"));
        // Outside text stays in its segment; without a region the path starts with "us".
        m.updateShareUrl({{NowPlayingInfoKeys::album, "AC/DC & Friends?#"},
                          {NowPlayingInfoKeys::albumStoreIdentifier, 1},
                          {NowPlayingInfoKeys::itemStoreIdentifier, 2}});
        QCOMPARE(m.shareUrl(), QStringLiteral("https://music.apple.com/us/album/ac%2Fdc-&-friends%3F%23/1?i=2"));
        // Without the item identifier the link goes.
        m.updateShareUrl({{NowPlayingInfoKeys::album, "Blue Train"}, {NowPlayingInfoKeys::albumStoreIdentifier, 12}});
        QCOMPARE(m.shareUrl(), std::nullopt);
        QCOMPARE(m.lastMusicURLKey, std::nullopt);
        QLocale::setDefault(QLocale::c());
    }

    void artworkDataMatchesTheTrack()
    {
        const QByteArray bytes = NowPlayingScene::png(Qt::red);
        const QVariantMap info{{NowPlayingInfoKeys::title, "Song"}, {NowPlayingInfoKeys::artist, "Band"},
                               {NowPlayingInfoKeys::album, "Other"}, {NowPlayingInfoKeys::artworkData, bytes}};
        QVERIFY(!MediaManager::artworkData(info, "Song", "Someone", ""));   // artist differs
        QVERIFY(MediaManager::artworkData(info, "Song", "Band", ""));       // empty album: not compared
        QVERIFY(!MediaManager::artworkData(info, "Song", "Band", "Record"));
    }

    void retriesThenSettles()
    {
        NowPlayingScene s;
        MediaManager& m = s.start();
        s.play(NowPlayingScene::player("Song", true));   // no artwork anywhere
        auto readings = [&] { return s.helper->requests().count("getNowPlayingInfoForBundleIdentifier"); };
        QCOMPARE(readings(), 1);
        QVERIFY(m.isArtworkFetchRunning());
        const QList<double> waits{0.040, 0.080, 0.120, 0.160};
        for (int i = 0; i < waits.size(); ++i) {
            s.advance(waits[i] - 0.001);
            QCOMPARE(readings(), 1 + i);
            s.advance(0.001);
            QCOMPARE(readings(), 2 + i);
        }
        QVERIFY(!m.isArtworkFetchRunning());
        QCOMPARE(m.currentArtworkIdentity, QStringLiteral("org.example.Player|song|band|record|"));
        QVERIFY(s.http.requested().isEmpty());   // not the music source: no web request
    }

    void aStaleFetchNeverTouchesTheNewOne()
    {
        NowPlayingScene s;
        MediaManager& m = s.start();
        s.play(NowPlayingScene::player("First", true));
        const int first = m.artworkFetchGeneration;
        s.advance(0.040);
        auto second = NowPlayingScene::player("Second", true);
        second.artwork = NowPlayingScene::png(Qt::blue);
        s.play(second);
        QVERIFY(m.artworkFetchGeneration > first);
        m.finishArtworkFetch(first);   // the old one's finish
        s.advance(1);
        QVERIFY(m.currentTrack().albumArtDataDigest.has_value());
        QCOMPARE(m.currentTrack().title, QStringLiteral("Second"));
        // A result for another track is refused.
        const auto art = MediaManager::makeArtwork(NowPlayingScene::png(Qt::green));
        QVERIFY(!m.applyArtwork(*art, "org.example.Player", std::nullopt, "org.example.Player|first|band|record|"));
    }

    void sameImageKeepsTheFlipNewImageTurnsIt()
    {
        NowPlayingScene s;
        MediaManager& m = s.start();
        auto p = NowPlayingScene::player("Song", true);
        p.artwork = NowPlayingScene::png(QColor("#204080"));
        s.play(p);
        const bool flipped = m.isFlipped();
        const auto digest = m.currentTrack().albumArtDataDigest;
        QVERIFY(digest.has_value());
        const QString identity = "org.example.Player|song|band|record|";
        auto again = *MediaManager::makeArtwork(p.artwork);
        again.colors = {QColor(Qt::yellow)};
        QVERIFY(m.applyArtwork(again, "org.example.Player", std::nullopt, identity));
        QCOMPARE(m.isFlipped(), flipped);
        QCOMPARE(m.currentTrack().colors, QList<QColor>{QColor(Qt::yellow)});
        QVERIFY(m.applyArtwork(*MediaManager::makeArtwork(NowPlayingScene::png(Qt::red)), "org.example.Player",
                               std::nullopt, identity));
        QCOMPARE(m.isFlipped(), !flipped);
    }

    void theSameAlbumKeepsItsArtwork()
    {
        NowPlayingScene s;
        MediaManager& m = s.start();
        auto p = NowPlayingScene::player("One", true);
        p.artwork = NowPlayingScene::png(Qt::red);
        s.play(p);
        QVERIFY(!m.currentTrack().albumArt.isNull());
        s.play(NowPlayingScene::player("Two", true));   // same album, no artwork
        s.advance(1);
        QVERIFY(!m.currentTrack().albumArt.isNull());
        auto other = NowPlayingScene::player("Three", true);
        other.album = QStringLiteral("Elsewhere");
        s.play(other);
        s.advance(1);
        QVERIFY(m.currentTrack().albumArt.isNull());
        QCOMPARE(m.currentTrack().colors, QList<QColor>{Track::fallbackColor()});
    }

    void processedArtwork()
    {
        const auto art = MediaManager::makeArtwork(NowPlayingScene::png(Qt::red, 1200));
        QVERIFY(art.has_value());
        QCOMPARE(art->large.size(), QSize(600, 600));
        QCOMPARE(art->thumbnail.size(), QSize(168, 168));
        QCOMPARE(art->dataDigest.size(), 64);
        QVERIFY(!MediaManager::makeArtwork("not an image"));
        // Bytes that open like a format and are not a picture.
        QVERIFY(!MediaManager::makeArtwork(QByteArray("RIFF") + QByteArray(4, '\x10') + "WEBPVP8 garbage"));
        QVERIFY(!MediaManager::makeArtwork(QByteArray("\x89PNG\r\n\x1a\n truncated")));
        auto cancelled = std::make_shared<std::atomic_bool>(true);
        QVERIFY(!MediaManager::makeArtwork(NowPlayingScene::png(Qt::red), cancelled));
        // A picture past the pixel bound is refused from its header, before decoding.
        QImage vast(5001, 5001, QImage::Format_Mono);
        vast.fill(0);
        QVERIFY(!MediaManager::makeArtwork(encoded(vast)));
    }

    // Each usual format decodes, those named by their first bytes and the others
    // found by the readers.
    void eachFormatDecodes_data()
    {
        QTest::addColumn<QByteArray>("format");
        for (const char* format : {"png", "jpeg", "webp", "bmp", "tiff"})
            QTest::newRow(format) << QByteArray(format);
    }
    void eachFormatDecodes()
    {
        QFETCH(QByteArray, format);
        if (!QImageWriter::supportedImageFormats().contains(format)) QSKIP("no writer for this format here");
        QImage picture(40, 40, QImage::Format_RGB32);
        picture.fill(QColor(200, 30, 30));
        const auto art = MediaManager::makeArtwork(encoded(picture, format.constData()));
        QVERIFY(art);
        QCOMPARE(art->large.size(), QSize(40, 40));
        const QColor middle = art->large.pixelColor(20, 20);
        QVERIFY2(qAbs(middle.red() - 200) < 8 && middle.green() < 40, qPrintable(middle.name()));
    }

    // Palette pictures keep their colours when scaled, rather than dithering into noise.
    void palettePictures_data()
    {
        QTest::addColumn<QImage>("picture");
        QImage mono(1200, 1200, QImage::Format_Mono);
        mono.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
        QImage indexed(1200, 1200, QImage::Format_Indexed8);
        indexed.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
        for (QImage* picture : {&mono, &indexed})
            for (int y = 0; y < 1200; ++y)
                for (int x = 0; x < 1200; ++x) picture->setPixel(x, y, x < 600 ? 0 : 1);
        QTest::newRow("one bit") << mono;
        QTest::newRow("eight bit palette") << indexed;
    }
    void palettePictures()
    {
        QFETCH(QImage, picture);
        const auto art = MediaManager::makeArtwork(encoded(picture));
        QVERIFY(art);
        QCOMPARE(art->large.size(), QSize(600, 600));
        for (const QImage& image : {art->large, art->thumbnail})
            for (int y : {2, image.height() / 2, image.height() - 3}) {
                QCOMPARE(image.pixelColor(image.width() / 4, y).rgb(), qRgb(0, 0, 0));
                QCOMPARE(image.pixelColor(image.width() * 3 / 4, y).rgb(), qRgb(255, 255, 255));
            }
        // Two bands give two colours, the larger first; near shades merge.
        QImage bands(48, 48, QImage::Format_RGB32);
        bands.fill(QColor(200, 30, 30));
        for (int y = 34; y < 48; ++y)
            for (int x = 0; x < 48; ++x) bands.setPixelColor(x, y, QColor(20, 40, 160));
        for (int x = 0; x < 48; ++x) bands.setPixelColor(x, 0, QColor(206, 31, 30));
        const auto colors = DominantColors::extract(bands);
        QCOMPARE(colors.size(), 2);
        QVERIFY(colors[0].red() > 150 && colors[1].blue() > 120);
    }

    void poolDecoderAnswersOnTheMainThread()
    {
        QObject context;
        auto decode = MediaManager::poolDecoder(&context);
        std::optional<ProcessedArtwork> result;
        bool done = false;
        decode(NowPlayingScene::png(Qt::red), std::make_shared<std::atomic_bool>(false), [&](auto r) {
            QCOMPARE(QThread::currentThread(), context.thread());
            result = r;
            done = true;
        });
        QTRY_VERIFY(done);
        QVERIFY(result.has_value());
    }

    void oEmbedThroughTheAllowedHostsOnly()
    {
        LoopbackServer server;
        NativeHttpClient http;
        NowPlayingScene s;
        MediaManager m({*s.settings, s.get<Workspace>(), s.xpc, s.scheduler, s.clock, s.notch, s.sessionEvents, http});
        m.setArtworkHttpPolicy(server.policy());
        m.setOEmbedEndpoint(server.base() + "/api/oembed");
        const QByteArray cover = NowPlayingScene::png(Qt::red);
        server.bodies["/api/oembed"] =
            QStringLiteral(R"({"thumbnail_url":"%1/img/100x100bb.jpg"})").arg(server.base()).toUtf8();
        server.bodies["/img/"] = cover;
        std::optional<std::optional<QByteArray>> got;
        m.fetchOEmbedArtwork("https://music.apple.com/gb/album/a&b/1?i=2", [&](auto bytes) { got = bytes; });
        QTRY_VERIFY(got.has_value());
        QCOMPARE(got->value_or(QByteArray()), cover);
        // The whole link is one encoded value; the image asked for the large size.
        QCOMPARE(server.paths.value(0),
                 QStringLiteral("/api/oembed?url=https%3A%2F%2Fmusic.apple.com%2Fgb%2Falbum%2Fa%26b%2F1%3Fi%3D2"));
        QCOMPARE(server.paths.value(1), QStringLiteral("/img/600x600bf-60.jpg"));

        // A thumbnail outside the allowed hosts is not fetched.
        server.bodies["/api/oembed"] = R"({"thumbnail_url":"file:///etc/passwd"})";
        got.reset();
        m.fetchOEmbedArtwork("https://music.apple.com/x", [&](auto bytes) { got = bytes; });
        QTRY_VERIFY(got.has_value());
        QVERIFY(!got->has_value());
        QCOMPARE(server.paths.size(), 3);
    }

    void httpSafeForm()
    {
        LoopbackServer server;
        NativeHttpClient http;
        server.bodies["/big"] = QByteArray(2048, 'x');
        server.bodies["/ok"] = "fine";
        auto fetch = [&](const QUrl& url, const HttpClient::Policy& policy) {
            std::optional<std::optional<QByteArray>> got;
            http.get({url, {}, 5000}, policy, [&](auto body) { got = body; });
            [&] { QTRY_VERIFY(got.has_value()); }();
            return got.value_or(std::nullopt);
        };
        HttpClient::Policy small = server.policy();
        small.maxBodyBytes = 1024;
        QCOMPARE(fetch(server.base() + "/ok", small).value_or(""), QByteArray("fine"));
        QVERIFY(!fetch(server.base() + "/big", small));                                   // oversized
        QVERIFY(!fetch(QUrl(server.base() + "/ok"), MediaManager::defaultArtworkPolicy())); // http refused
        QVERIFY(!fetch(QUrl("file:///etc/hostname"), server.policy()));                   // file: refused
        QCOMPARE(server.paths.size(), 2);
        QVERIFY(MediaManager::defaultArtworkPolicy().allows(QUrl("https://is3-ssl.mzstatic.com/a.jpg")));
        QVERIFY(!MediaManager::defaultArtworkPolicy().allows(QUrl("https://mzstatic.com.evil.example/a.jpg")));
    }

    void providerServesTheCurrentDigestOnly()
    {
        const auto art = MediaManager::makeArtwork(NowPlayingScene::png(Qt::red, 300));
        Track t;
        t.albumArt = art->thumbnail;
        t.albumArtOriginal = art->large;
        t.albumArtBrightened = art->brightened;
        t.albumArtDataDigest = art->dataDigest;
        ArtworkImageProvider::publish(t);
        ArtworkImageProvider provider;
        QSize size;
        QCOMPARE(provider.requestImage(art->dataDigest + "/large", &size, {}).size(), QSize(300, 300));
        QCOMPARE(provider.requestImage(art->dataDigest + "/thumbnail", &size, {}).size(), QSize(168, 168));
        QVERIFY(provider.requestImage("0000/large", &size, {}).isNull());
        QVERIFY(provider.requestImage(art->dataDigest + "/other", &size, {}).isNull());
        // Views ask for the device pixels they cover: scaled to them, past the thumbnail from the large image.
        QCOMPARE(provider.requestImage(art->dataDigest + "/thumbnail", &size, QSize(80, 80)),
                 art->thumbnail.scaled(80, 80, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation));
        QCOMPARE(size, QSize(80, 80));
        QCOMPARE(provider.requestImage(art->dataDigest + "/thumbnail", &size, QSize(240, 240)),
                 art->large.scaled(240, 240, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation));
        QCOMPARE(t.albumArtSource(), "image://artwork/" + art->dataDigest + "/thumbnail");
        ArtworkImageProvider::publish(Track{});
        QVERIFY(provider.requestImage(art->dataDigest + "/large", &size, {}).isNull());
    }

    void identitiesMapOnArrival()
    {
        QCOMPARE(AppIdentities::fromLinux("spotify"), QStringLiteral("com.spotify.client"));
        QCOMPARE(AppIdentities::fromLinux("org.gnome.Music"), QStringLiteral("com.apple.Music"));
        QCOMPARE(AppIdentities::fromLinux("org.example.Other"), QStringLiteral("org.example.Other"));
        QVERIFY(AppIdentities::linuxIdentifiers("com.google.Chrome").contains("chromium"));
    }
};

QTEST_MAIN(ArtworkTest)
#include "ArtworkTest.moc"
