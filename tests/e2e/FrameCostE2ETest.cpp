// What the closed notch draws on the real clock while a track plays: frames while its
// meter moves, none while nothing on it moves (the meter replaced by the Focus symbol,
// a silent live meter). Frames are the notch panel's presented frames, which the
// program appends to the file ORVANE_FRAME_LOG names.
#include "e2e/AppProcess.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QTest>

// The scene's helpers and its test class have a namespace of their own, so the
// scenes compile together as one unit whatever names their helpers share.
namespace FrameCostScene {
const QString kScreens = QStringLiteral(
    R"([{"uuid":"37D8832A-2D66-02CA-B9F7-8F30A301B230","name":"Built-in","frame":[0,0,1512,982],"builtIn":true,)"
    R"("main":true,"notch":{"safeAreaTop":38,"leftWidth":662,"rightWidth":662}}])");

QString player(bool playing)
{
    return QStringLiteral(R"({"bundleIdentifier":"org.example.Player","title":"Still Water","artist":"Band",)"
                          R"("album":"Record","duration":215,"elapsed":12,"rate":1,"playing":%1,"artwork":"%2","pid":4242})")
        .arg(playing ? "true" : "false", bandedCoverBase64(QColor("#c0392b"), QColor("#2c3e50"), 80));
}

QJsonObject notch(AppProcess& app) { return app.state().value("notches").toArray().first().toObject(); }

// The frame log: one line per presented frame.
class FrameLog {
public:
    explicit FrameLog(const QString& path) : m_path(path) {}
    qint64 count() const
    {
        QFile file(m_path);
        if (!file.open(QIODevice::ReadOnly)) return 0;
        return file.readAll().count('\n');
    }
    // True once no frame has come for `quietMs` (the count is read every 100 ms);
    // false when frames keep coming until `timeoutMs`.
    bool becomesQuiet(int quietMs, int timeoutMs) const
    {
        QDeadlineTimer deadline(timeoutMs);
        qint64 last = count();
        QElapsedTimer since;
        since.start();
        while (!deadline.hasExpired()) {
            QTest::qWait(100);
            const qint64 now = count();
            if (now != last) {
                last = now;
                since.restart();
            } else if (since.elapsed() >= quietMs) {
                return true;
            }
        }
        return false;
    }

private:
    QString m_path;
};

class FrameCostE2ETest : public QObject {
    Q_OBJECT
private slots:
    void playingTrackOnTheClosedNotch()
    {
        QTemporaryDir dir;
        const QString logPath = QDir(dir.path()).filePath(QStringLiteral("frames.log"));
        FrameLog frames(logPath);
        AppProcess app({QStringLiteral("ORVANE_SIM_SCREENS=%1").arg(kScreens), QStringLiteral("ORVANE_CLOCK=real"),
                        QStringLiteral("ORVANE_FRAME_LOG=%1").arg(logPath)});
        // Past onboarding, on the real clock (the harness's own start moves virtual time).
        QDir(app.home()).mkpath(QStringLiteral(".config"));
        QFile preferences(QDir(app.home()).filePath(QStringLiteral(".config/com.pruvelkaston.Orvane.json")));
        QVERIFY(preferences.open(QIODevice::WriteOnly));
        preferences.write(R"({"isFirstLaunch": false})");
        preferences.close();
        QVERIFY2(app.start(), qPrintable(app.output()));
        QTRY_VERIFY_WITH_TIMEOUT(!app.state().value("notches").toArray().isEmpty(), 15000);
        QTRY_VERIFY_WITH_TIMEOUT(app.state().value("helper").toObject().value("observing").toBool(), 15000);

        // A playing track with its simulated meter: the meter moves, so frames keep coming.
        app.call("SetNowPlaying", {player(true)});
        QTRY_COMPARE_WITH_TIMEOUT(notch(app).value("liveActivity").toString(), QStringLiteral("isPlaying"), 15000);
        QTRY_VERIFY_WITH_TIMEOUT(!app.state().value("nowPlaying").toObject().value("artwork").isNull(), 10000);
        const qint64 moving = frames.count();
        QTRY_VERIFY_WITH_TIMEOUT(frames.count() >= moving + 10, 10000);
        QVERIFY(!app.screenshot(QStringLiteral("framecost-meter.png")).isNull());

        // The player opened once and closed again: what it leaves behind stays still.
        app.call("Click", {756.0, 972.0, 0});
        QTRY_VERIFY_WITH_TIMEOUT(!app.state().value("mediaPlayers").toArray().isEmpty(), 10000);
        // Position updates of the open player (each one updates the progress row and its labels).
        const auto elapsed = [&] {
            return app.state().value("mediaPlayers").toArray().first().toObject().value("elapsedLabel").toString();
        };
        // The label follows a seek at once, before the helper answers, and the clock moves it on
        // a second or two later. Each reading is taken once and kept: QTRY's macros read their
        // condition again after it held (up to four times), and on a loaded machine those
        // readings met the next second, after which the seek never showed again.
        // A seek that never shows says what the label read, what went to the helper and what
        // the program knows.
        const auto seekShows = [&](double seconds, const QString& label) {
            app.call("MediaCommand", {QStringLiteral("seek"), seconds});
            QStringList seen{elapsed()};
            QElapsedTimer waited;
            waited.start();
            while (seen.last() != label && waited.elapsed() < 10000) {
                QTest::qWait(50);
                if (const QString now = elapsed(); now != seen.last()) seen.append(now);
            }
            QVERIFY2(seen.last() == label,
                     qPrintable(QStringLiteral("elapsed %1, not %2; helper %3; now playing %4")
                                    .arg(seen.join(QStringLiteral(", then ")), label,
                                         QJsonDocument(app.state().value("helper").toObject())
                                             .toJson(QJsonDocument::Compact),
                                         QJsonDocument(app.state().value("nowPlaying").toObject())
                                             .toJson(QJsonDocument::Compact)
                                             .left(600))));
        };
        seekShows(30.0, QStringLiteral("0:30"));
        if (QTest::currentTestFailed()) return;
        seekShows(75.0, QStringLiteral("1:15"));
        if (QTest::currentTestFailed()) return;
        QVERIFY(!app.screenshot(QStringLiteral("framecost-open.png")).isNull());
        app.call("MovePointer", {756.0, 500.0});
        QTRY_VERIFY_WITH_TIMEOUT(app.state().value("mediaPlayers").toArray().isEmpty(), 10000);

        // The Focus symbol in place of the meter: nothing on the notch moves, nothing is drawn.
        app.call("WriteSetting", {QStringLiteral("replaceWaveformDuringFocus"), QStringLiteral("true")});
        app.call("SetFocus", {QStringLiteral(R"({"identifier":"com.apple.focus.work","symbol":"moon.fill",)"
                                             R"("tint":"systemPurpleColor","name":"Work"})")});
        QTRY_VERIFY_WITH_TIMEOUT(app.state().value("focus").toObject().value("isFocus").toBool(), 10000);
        QVERIFY2(frames.becomesQuiet(2000, 20000), "frames kept coming with the Focus symbol in place of the meter");
        QVERIFY(app.state().value("nowPlaying").toObject().value("isPlaying").toBool());
        QVERIFY(!app.screenshot(QStringLiteral("framecost-focus.png")).isNull());

        // The meter back, following a silent live spectrum: bars at rest, nothing drawn.
        app.call("SetAudioCapture", {QStringLiteral(R"({"permission":"authorized","grants":true,"levels":[-160,-160,-160,-160,-160,-160]})")});
        app.call("WriteSetting", {QStringLiteral("useLiveWaveform"), QStringLiteral("true")});
        app.call("SetFocus", {QStringLiteral("null")});
        QTRY_VERIFY_WITH_TIMEOUT(!app.state().value("focus").toObject().value("isFocus").toBool(), 10000);
        QVERIFY2(frames.becomesQuiet(2000, 20000), "frames kept coming with a silent meter");
        QVERIFY(!app.screenshot(QStringLiteral("framecost-silent.png")).isNull());

        // Paused: the bars settle and the notch goes quiet.
        app.call("WriteSetting", {QStringLiteral("useLiveWaveform"), QStringLiteral("false")});
        app.call("SetNowPlaying", {player(false)});
        QTRY_VERIFY_WITH_TIMEOUT(!app.state().value("nowPlaying").toObject().value("isPlaying").toBool(), 10000);
        QVERIFY2(frames.becomesQuiet(2000, 20000), "frames kept coming with the track paused");

        // The open player with the track paused: nothing moves on it once it has opened.
        app.call("Click", {756.0, 972.0, 0});
        QTRY_VERIFY_WITH_TIMEOUT(!app.state().value("mediaPlayers").toArray().isEmpty(), 10000);
        QVERIFY2(frames.becomesQuiet(2000, 20000), "frames kept coming in the open player with the track paused");
        QVERIFY(!app.screenshot(QStringLiteral("framecost-open-paused.png")).isNull());
    }
};
}
using FrameCostScene::FrameCostE2ETest;

QTEST_MAIN(FrameCostE2ETest)
#include "FrameCostE2ETest.moc"
