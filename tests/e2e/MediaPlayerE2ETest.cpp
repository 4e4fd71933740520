#include "e2e/AppProcess.h"

#include <QBuffer>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>
#include <QThread>

#include <algorithm>
#include <utility>

// The scene's helpers and its test class have a namespace of their own, so the
// scenes compile together as one unit whatever names their helpers share.
namespace MediaPlayerScene {
const QString kScreens = QStringLiteral(
    R"([{"uuid":"37D8832A-2D66-02CA-B9F7-8F30A301B230","name":"Built-in","frame":[0,0,1512,982],"builtIn":true,)"
    R"("main":true,"notch":{"safeAreaTop":38,"leftWidth":662,"rightWidth":662}}])");

QString coverBase64() { return bandedCoverBase64(QColor("#2e86c1"), QColor("#f4d03f"), 70); }

QString track(const QString& title, bool playing, bool artwork, double duration = 200, double elapsed = 20,
              double rate = 1)
{
    return QStringLiteral(R"({"bundleIdentifier":"org.example.Player","title":"%1","artist":"Band - Topic",)"
                          R"("album":"Record","duration":%2,"elapsed":%3,"rate":%4,"playing":%5,"artwork":%6,)"
                          R"("pid":4242,"commands":{"rate":true}})")
        .arg(title)
        .arg(duration)
        .arg(elapsed)
        .arg(rate)
        .arg(playing ? "true" : "false", artwork ? "\"" + coverBase64() + "\"" : "null");
}

// Virtual time in small steps, so the views draw the frames between.
void advanceDrawing(AppProcess& app, double seconds)
{
    for (double t = 0; t < seconds; t += 0.05) {
        app.advance(0.05);
        QThread::msleep(15);
    }
}

// Virtual time moves on (the position poll and the model's timers run on it)
// until the player's entry satisfies the check, for at most 20 s of real time.
template <class Check>
bool waitForPlayer(AppProcess& app, Check check)
{
    for (int i = 0; i < 200; ++i) {
        const QJsonArray players = app.state().value("mediaPlayers").toArray();
        if (!players.isEmpty() && check(players.first().toObject())) return true;
        app.advance(0.25);
        QThread::msleep(100);
    }
    return false;
}

QJsonObject player(AppProcess& app)
{
    const QJsonArray players = app.state().value("mediaPlayers").toArray();
    return players.isEmpty() ? QJsonObject() : players.first().toObject();
}
QString dump(const QJsonObject& o) { return QString::fromUtf8(QJsonDocument(o).toJson()); }

// The artwork's placeholder at full opacity in a picture of the display: inside the
// artwork's frame (screen points) the square's grey (black lifted by 0.08, about 20 of
// 255; 12 at the paused artwork's 0.6) around the middle, where its note is a lighter,
// neutral grey.
bool showsPlaceholder(const QImage& picture, const QJsonArray& frame)
{
    if (frame.size() != 4) return false;
    const QRectF at(frame[0].toDouble() * displayScale, (982 - frame[1].toDouble() - frame[3].toDouble()) * displayScale,
                    frame[2].toDouble() * displayScale, frame[3].toDouble() * displayScale);
    const auto pixel = [&](double fx, double fy) {
        return QColor(picture.pixel(int(at.x() + fx * at.width()), int(at.y() + fy * at.height())));
    };
    const std::pair<double, double> corners[] = {{0.2, 0.2}, {0.8, 0.2}, {0.2, 0.8}, {0.8, 0.8}};
    for (const auto& [fx, fy] : corners) {
        const QColor c = pixel(fx, fy);
        if (qAbs(c.red() - 20) > 5 || qAbs(c.green() - 20) > 5 || qAbs(c.blue() - 20) > 5) {
            qWarning() << "the placeholder's square at" << fx << fy << "is" << c.name();
            return false;
        }
    }
    int lightest = 0;
    for (double fy = 0.3; fy <= 0.7; fy += 0.02)
        for (double fx = 0.3; fx <= 0.7; fx += 0.02) {
            const QColor c = pixel(fx, fy);
            if (qAbs(c.red() - c.green()) > 8 || qAbs(c.green() - c.blue()) > 8) {
                qWarning() << "a colour in the placeholder:" << c.name();
                return false;
            }
            lightest = std::max(lightest, c.lightness());
        }
    if (lightest < 50) qWarning() << "no note in the placeholder; its lightest grey is" << lightest;
    return lightest >= 50;
}

// The media player of the expanded notch as the running application shows it.
class MediaPlayerE2ETest : public QObject {
    Q_OBJECT
private slots:
    void theFullPlayerFollowsTheTrack()
    {
        AppProcess app({QStringLiteral("ORVANE_SIM_SCREENS=%1").arg(kScreens)});
        QVERIFY2(app.startPastOnboarding(), qPrintable(app.output()));
        QTRY_VERIFY_WITH_TIMEOUT(app.state().value("helper").toObject().value("observing").toBool(), 15000);

        // A paused track, then a click on the notch opens the player.
        app.call("SetNowPlaying", {track("Morning Tide", false, true)});
        QTRY_COMPARE_WITH_TIMEOUT(app.state().value("nowPlaying").toObject().value("title").toString(),
                                  QStringLiteral("Morning Tide"), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(!app.state().value("nowPlaying").toObject().value("artwork").isNull(), 10000);
        app.call("Click", {756.0, 972.0, 0});
        advanceDrawing(app, 1.0);
        QJsonObject p = player(app);
        QVERIFY2(!p.isEmpty(), qPrintable(dump(app.state())));
        QCOMPARE(p.value("form").toString(), QStringLiteral("full"));
        QCOMPARE(p.value("title").toString(), QStringLiteral("Morning Tide"));
        QCOMPARE(p.value("artist").toString(), QStringLiteral("Band"));
        QCOMPARE(p.value("titleRow").toString(), QStringLiteral("marquee"));
        QVERIFY2(waitForPlayer(app, [](const QJsonObject& o) { return o.value("elapsedLabel").toString() == "0:20"; }),
                 qPrintable(dump(player(app))));
        p = player(app);
        QCOMPARE(p.value("trailingLabel").toString(), QStringLiteral("-3:00"));
        QVERIFY2(qAbs(p.value("artworkScale").toDouble() - 0.85) < 0.005, qPrintable(dump(p)));
        QVERIFY2(qAbs(p.value("artworkOpacity").toDouble() - 0.6) < 0.005, qPrintable(dump(p)));
        QCOMPARE(p.value("playPause").toString(), QStringLiteral("play.fill"));
        QCOMPARE(p.value("waveformSlot").toString(), QStringLiteral("waveform"));
        QVERIFY(!p.value("live").toBool());
        const QJsonObject frames = p.value("frames").toObject();
        for (const char* part : {"artwork", "title", "playPause", "previous", "next", "progress"})
            QVERIFY2(frames.value(part).toArray().size() == 4, part);
        QVERIFY(!app.screenshot(QStringLiteral("mediaplayer-paused.png")).isNull());

        // Playing: the artwork springs back to full size.
        app.call("SetNowPlaying", {track("Morning Tide", true, true)});
        QTRY_VERIFY_WITH_TIMEOUT(app.state().value("nowPlaying").toObject().value("isPlaying").toBool(), 10000);
        advanceDrawing(app, 1.5);
        p = player(app);
        QVERIFY2(qAbs(p.value("artworkScale").toDouble() - 1) < 0.005, qPrintable(dump(p)));
        QCOMPARE(p.value("playPause").toString(), QStringLiteral("pause.fill"));
        QVERIFY(!app.screenshot(QStringLiteral("mediaplayer-playing.png")).isNull());

        // The play/pause button asks the player; the symbol turns once the model reports the pause.
        const QJsonArray at = p.value("frames").toObject().value("playPause").toArray();
        app.call("Click", {at[0].toDouble() + at[2].toDouble() / 2, at[1].toDouble() + at[3].toDouble() / 2, 0});
        QVERIFY2(waitForPlayer(app, [](const QJsonObject& o) { return o.value("playPause").toString() == "play.fill"; }),
                 qPrintable(dump(app.state().value("nowPlaying").toObject())));

        // A paused track without artwork: the placeholder, a dark grey square with a grey
        // note, shrunk as paused artwork is but at full opacity, where artwork would be at 0.6.
        // (Another album, since the model keeps an album's artwork for its other tracks.)
        app.call("SetNowPlaying", {track("Plain Song", false, false).replace("Record", "Single")});
        QVERIFY(waitForPlayer(app, [](const QJsonObject& o) { return o.value("title").toString() == "Plain Song"; }));
        advanceDrawing(app, 1.5);
        p = player(app);
        QCOMPARE(p.value("playPause").toString(), QStringLiteral("play.fill"));
        QVERIFY2(qAbs(p.value("artworkScale").toDouble() - 0.85) < 0.005, qPrintable(dump(p)));
        QVERIFY2(qAbs(p.value("artworkOpacity").toDouble() - 1) < 0.005, qPrintable(dump(p)));
        const QImage plain = app.screenshot(QStringLiteral("mediaplayer-no-artwork.png"));
        QVERIFY(!plain.isNull());
        QVERIFY2(showsPlaceholder(plain, p.value("frames").toObject().value("artwork").toArray()), qPrintable(dump(p)));

        // A player's title of 100,000 characters opened by a right-to-left override: the player
        // shows the first few hundred, in the order they were written.
        QString words;
        while (words.size() < 100'000) words += QStringLiteral("Reads Forwards ");
        app.call("SetNowPlaying", {track(QStringLiteral("\\u202E") + words, true, true)});
        const QString shownTitle = words.left(499);   // 500 characters kept, less the override
        QVERIFY2(waitForPlayer(app, [&](const QJsonObject& o) { return o.value("title").toString() == shownTitle; }),
                 qPrintable(dump(player(app))));
        advanceDrawing(app, 1.0);
        QVERIFY(!app.screenshot(QStringLiteral("mediaplayer-outside-title.png")).isNull());

        // A live stream: the marker instead of the slider.
        app.call("SetNowPlaying", {track("Radio Hour", true, true, 1e10, 0)});
        QVERIFY2(waitForPlayer(app, [](const QJsonObject& o) { return o.value("live").toBool(); }),
                 qPrintable(dump(player(app))));
        advanceDrawing(app, 1.0);
        QVERIFY(!app.screenshot(QStringLiteral("mediaplayer-live.png")).isNull());

        // Rate 1.5 on the later system: the speed control with its label.
        app.call("SetSystemVersion", {QStringLiteral("26.0")});
        app.call("SetNowPlaying", {track("Long Talk", true, true, 200, 20, 1.5)});
        QVERIFY2(waitForPlayer(app, [](const QJsonObject& o) { return o.value("speedLabel").toString() == "1.5"; }),
                 qPrintable(dump(player(app))));
        advanceDrawing(app, 1.0);
        p = player(app);
        QCOMPARE(p.value("leading").toString(), QStringLiteral("speed"));
        QVERIFY(!app.screenshot(QStringLiteral("mediaplayer-speed.png")).isNull());

        // A Focus mode in place of the waveform: its symbol, cut out of the artwork.
        app.call("WriteSetting", {QStringLiteral("replaceWaveformDuringFocus"), QStringLiteral("true")});
        app.call("SetFocus", {QStringLiteral(R"({"identifier":"com.apple.focus.work","symbol":"briefcase.fill","tint":"systemPurpleColor","name":"Office"})")});
        QVERIFY2(waitForPlayer(app, [](const QJsonObject& o) { return o.value("waveformSlot").toString() == "focus"; }),
                 qPrintable(dump(app.state().value("focus").toObject())));
        advanceDrawing(app, 1.0);
        QVERIFY(!app.screenshot(QStringLiteral("mediaplayer-focus.png")).isNull());

        QVERIFY(!app.callError("SetSystemVersion", {QStringLiteral("tomorrow")}).isEmpty());
    }
};
}
using MediaPlayerScene::MediaPlayerE2ETest;

QTEST_MAIN(MediaPlayerE2ETest)
#include "MediaPlayerE2ETest.moc"
