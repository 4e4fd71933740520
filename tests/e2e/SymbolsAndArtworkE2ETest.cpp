// Pictures of the settings panes, the sidebar's update badge, a Focus whose
// symbol has no glyph of its own, and the playing live activity on a screen of
// two pixels per point.
#include "e2e/AppProcess.h"
#include "Orvane/Updates/LoopbackServer.h"
#include "Orvane/Updates/TestSigningKey.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPainter>
#include <QTest>

// The scene's helpers and its test class have a namespace of their own, so the
// scenes compile together as one unit whatever names their helpers share.
namespace SymbolsAndArtworkScene {
// One built-in screen with a 188-point notch in the middle: a width of 1512 leaves (1512 - 188) /
// 2 = 662 points on each side, and 1280 leaves 546. The division is in integers, so an odd width
// would make the notch a point wider.
QString screens(int width, int height)
{
    return QStringLiteral(R"([{"uuid":"37D8832A-2D66-02CA-B9F7-8F30A301B230","name":"Built-in","frame":[0,0,%1,%2],)"
                          R"("builtIn":true,"main":true,"notch":{"safeAreaTop":38,"leftWidth":%3,"rightWidth":%3}}])")
        .arg(width).arg(height).arg((width - 188) / 2);
}

// A 600-pixel cover with one-pixel stripes and a diagonal edge: drawn at one
// pixel per point on a 2x screen, the stripes blur and the edge shows steps.
QString fineCoverBase64()
{
    QImage image(600, 600, QImage::Format_RGB32);
    QPainter painter(&image);
    painter.fillRect(image.rect(), QColor("#f4d03f"));
    // Fills every second column in the top 300 rows. Antialiasing is still off here, so each
    // stripe covers exactly one pixel column.
    for (int x = 0; x < 600; x += 2) painter.fillRect(QRect(x, 0, 1, 300), QColor("#1a5276"));
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(QColor("#922b21"));
    painter.setPen(Qt::NoPen);
    // The edge climbs 300 pixels over 600 columns, one row for every two columns, a shallow slope
    // on which steps are easy to see.
    painter.drawPolygon(QPolygon({QPoint(0, 600), QPoint(600, 300), QPoint(600, 600)}));
    // Painting ends before the image is read for saving.
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // PNG is lossless, so the one-pixel stripes reach the application intact.
    image.save(&buffer, "PNG");
    return QString::fromLatin1(bytes.toBase64());
}

// Access starts undecided and is granted on request, so a test must call RequestCalendarAccess
// after setting this store. The id "work" is also the calendar of the event in
// calendarBadgeOverArtwork.
const QString kCalendarStore = QStringLiteral(
    R"({"status":"notDetermined","grantOnRequest":true,"calendars":[{"id":"work","title":"Work","color":"#ff383c","type":"calDAV",)"
    R"("account":"me@example.com"},{"id":"days","title":"Birthdays","color":"#8e8e93","type":"birthday"},)"
    R"({"id":"sub","title":"Holidays","color":"#30b0c7","type":"subscription"}]})");

// Fetches fresh state on each call, so it can be polled inside the QTRY macros.
QJsonObject settings(AppProcess& app) { return app.state().value("settings").toObject(); }
// Reads a state already fetched. An empty list gives an empty object, because QJsonArray returns
// an undefined value when out of bounds.
QJsonObject notch(const QJsonObject& state) { return state.value("notches").toArray().first().toObject(); }

// Returns an empty object when no visible update window has the control. Hidden windows are
// skipped, so callers can wait for the result to become non-empty when the offer appears and empty
// once it is dismissed.
QJsonObject updateControl(AppProcess& app, const QString& id)
{
    for (const auto& w : app.state().value("windows").toArray()) {
        if (w.toObject().value("kind").toString() != "update" || !w.toObject().value("visible").toBool()) continue;
        for (const auto& c : w.toObject().value("controls").toArray())
            if (c.toObject().value("id").toString() == id) return c.toObject();
    }
    return {};
}

// Describes a 9.0.0 release with one asset. The hash and signature are both computed from
// `archive`, so they agree with each other and with the key whose public half the test hands over.
QByteArray feed(const TestSigningKey& key, const QUrl& asset, const QByteArray& archive)
{
    return "{\"id\":3,\"tag_name\":\"9.0.0\",\"name\":\"Orvane v9.0.0 (900)\",\"published_at\":\"2026-01-01T00:00:00Z\","
           "\"sections\":[{\"marker\":\"\\u2728\",\"items\":[\"A calmer notch.\"]}],"
           "\"assets\":[{\"name\":\"Orvane.zip\",\"url\":\"" + asset.toEncoded() + "\",\"sha256\":\""
        + TestSigningKey::sha256Hex(archive) + "\",\"signature\":\"" + key.sign(archive).toBase64() + "\"}]}";
}

// Each test brings the application into one state and saves a picture of it. The checks cover the
// state and that a picture was made; nothing compares what the picture shows.
class SymbolsAndArtworkE2ETest : public QObject {
    Q_OBJECT
private slots:
    void settingsPanes()
    {
        AppProcess app({QStringLiteral("ORVANE_SIM_SCREENS=%1").arg(screens(1512, 982))});
        QVERIFY2(app.startPastOnboarding(), qPrintable(app.output()));
        // With calendar access the Calendar pane shows its calendars and the travel choices.
        app.call("SetCalendarStore", {kCalendarStore});
        // Has to follow SetCalendarStore, whose grantOnRequest makes this answer true.
        QVERIFY(app.call("RequestCalendarAccess").toBool());
        app.call("SetLocationAuthorization", {QStringLiteral("authorizedAlways")});
        // Switched on before the panes open, so the pictures show them with these features
        // enabled.
        for (const char* feature : {"enableCalendar", "notifyWhenTimeToLeave", "enableVolume", "enableBrightness"})
            app.call("WriteSetting", {QString::fromLatin1(feature), QStringLiteral("true")});
        for (const QString tab : {"calendar", "sound", "display"}) {
            app.call("OpenSettings", {tab});
            // Waits on the real clock until the pane is chosen, then gives the application a
            // second of its own time before the picture.
            QTRY_COMPARE_WITH_TIMEOUT(settings(app).value("effectiveTab").toString(), tab, 10000);
            app.advance(1);
            QVERIFY(!app.screenshot(QStringLiteral("symbols-pane-%1.png").arg(tab)).isNull());
        }
        // The Sound pane's device preview moves on to the next earphones.
        app.call("OpenSettings", {QStringLiteral("sound")});
        // The loop ended on the display pane, so Sound has just been opened again. It gets 2.5
        // seconds here against 1 in the loop, which lets the preview move on.
        app.advance(2.5);
        QVERIFY(!app.screenshot(QStringLiteral("symbols-pane-sound-later.png")).isNull());
    }

    void sidebarWithAnUpdateBadge()
    {
        // Declared before the application so that it outlives it: locals are destroyed in reverse
        // order.
        LoopbackServer server;
        TestSigningKey key;
        // Not a real archive. The test stops at the offer, so only the hash and signature of these
        // bytes are used.
        const QByteArray archive = QByteArrayLiteral("PK\x03\x04 not an application ").repeated(64);
        // The reply is in place before the application starts, so its first request can already
        // find the release.
        server.json("/updates/latest", 200, feed(key, server.url("/a.zip"), archive));
        AppProcess app({QStringLiteral("ORVANE_SIM_SCREENS=%1").arg(screens(1512, 982)),
                        QStringLiteral("ORVANE_UPDATE_BASE_URL=") + server.url().toString()});
        QVERIFY2(app.startPastOnboarding(), qPrintable(app.output()));
        app.call("SetUpdateSigningKey", {QString::fromLatin1(key.publicKey().toBase64())});
        // A missing row gives a null value, whose toString() is empty, so the comparison below
        // keeps polling until the badge arrives. The badge must be a JSON string, as a number
        // would also read as empty.
        auto aboutBadge = [&] {
            for (const auto& row : settings(app).value("sidebar").toArray())
                if (row.toObject().value("tab").toString() == "about") return row.toObject().value("badge");
            return QJsonValue();
        };
        // The loopback service answers from this process while the application's time moves on.
        QElapsedTimer waited;
        waited.start();
        auto available = [&] { return app.state().value("update").toObject().value("state").toString() == "available"; };
        // Each round needs both steps: qWait runs this process's event loop, where the server
        // replies, and advance moves the application's clock. The 30-second limit is real time.
        while (!available() && waited.elapsed() < 30000) {
            QTest::qWait(30);
            app.advance(0.05);
        }
        // The loop also ends on timeout, so the state is asked for once more here.
        QVERIFY2(available(), qPrintable(app.output()));
        // The offer's window would cover the sidebar: put it off.
        QJsonObject later;
        // The assignment keeps the control found by the last poll, so its frame can be used below
        // without another lookup.
        QTRY_VERIFY_WITH_TIMEOUT(!(later = updateControl(app, "remindLater")).isEmpty(), 10000);
        const QJsonArray f = later.value("frame").toArray();
        // A frame is x, y, width, height, so its centre is x + width / 2, y + height / 2: [100,
        // 200, 80, 20] gives 140, 210. The pointer moves there before the click.
        app.call("MovePointer", {f[0].toDouble() + f[2].toDouble() / 2, f[1].toDouble() + f[3].toDouble() / 2});
        app.call("Click", {f[0].toDouble() + f[2].toDouble() / 2, f[1].toDouble() + f[3].toDouble() / 2, 0});
        QTRY_VERIFY_WITH_TIMEOUT(updateControl(app, "remindLater").isEmpty(), 10000);
        // Opens a pane other than About, so the About row is not highlighted and its badge stays
        // in view.
        app.call("OpenSettings", {QStringLiteral("general")});
        QTRY_COMPARE_WITH_TIMEOUT(settings(app).value("effectiveTab").toString(), QStringLiteral("general"), 10000);
        QTRY_COMPARE_WITH_TIMEOUT(aboutBadge().toString(), QStringLiteral("1"), 10000);
        app.advance(1);
        QVERIFY(!app.screenshot(QStringLiteral("symbols-sidebar-badge.png")).isNull());
        // On the highlighted row the badge hides entirely, leaving no disc behind.
        app.call("OpenSettings", {QStringLiteral("about")});
        QTRY_COMPARE_WITH_TIMEOUT(settings(app).value("effectiveTab").toString(), QStringLiteral("about"), 10000);
        app.advance(1);
        QVERIFY(!app.screenshot(QStringLiteral("symbols-sidebar-badge-active.png")).isNull());
    }

    // A Focus's own symbol in the notification: a common one draws its glyph, one
    // no font covers the neutral glyph.
    void focusSymbols_data()
    {
        QTest::addColumn<QString>("symbol");
        QTest::addColumn<QString>("picture");
        // Each row runs focusSymbols once with a new application, and its own file name keeps one
        // picture from overwriting the other.
        QTest::newRow("common") << "briefcase.fill" << "symbols-focus-briefcase.png";
        QTest::newRow("unmapped") << "sailboat.fill" << "symbols-focus-unmapped.png";
    }
    void focusSymbols()
    {
        QFETCH(QString, symbol);
        QFETCH(QString, picture);
        AppProcess app({QStringLiteral("ORVANE_SIM_SCREENS=%1").arg(screens(1512, 982))});
        QVERIFY2(app.startPastOnboarding(), qPrintable(app.output()));
        app.call("SetFocus", {QStringLiteral(R"({"identifier":"com.apple.focus.work","symbol":"%1","tint":"systemPurpleColor","name":"Office"})")
                                  .arg(symbol)});
        // The notification is checked without retrying, so it must be up within 0.1 seconds of
        // application time. The picture follows at 0.7 seconds.
        app.advance(0.1);
        QCOMPARE(notch(app.state()).value("notification").toString(), QStringLiteral("isFocus"));
        app.advance(0.6);
        QVERIFY(!app.screenshot(picture).isNull());
    }

    void playingOnATwoTimesScreen()
    {
        // The scale factor makes Qt draw two pixels per point, while the layout stays 1280 by 800
        // points.
        AppProcess app({QStringLiteral("ORVANE_SIM_SCREENS=%1").arg(screens(1280, 800)), QStringLiteral("QT_SCALE_FACTOR=2")});
        QVERIFY2(app.startPastOnboarding(), qPrintable(app.output()));
        app.call("SetNowPlaying", {QStringLiteral(R"({"bundleIdentifier":"org.example.Player","title":"Fine Lines",)"
                                                  R"("artist":"Band","album":"Record","duration":215,"elapsed":12,"rate":1,)"
                                                  R"("playing":true,"artwork":"%1","pid":4242})").arg(fineCoverBase64())});
        // Without this wait the picture could be taken before the cover has arrived. The track is
        // 12 seconds into 215, so the 3 seconds that follow leave it playing.
        QTRY_VERIFY_WITH_TIMEOUT(!app.state().value("nowPlaying").toObject().value("artwork").isNull(), 20000);
        app.advance(3);
        QCOMPARE(notch(app.state()).value("liveActivity").toString(), QStringLiteral("isPlaying"));
        QVERIFY(!app.screenshot(QStringLiteral("symbols-playing-2x.png")).isNull());
    }

    // An event about to start while a track plays: the calendar badge sits on the
    // corner of the artwork, a red cover as red as the calendar.
    void calendarBadgeOverArtwork()
    {
        AppProcess app({QStringLiteral("ORVANE_SIM_SCREENS=%1").arg(screens(1280, 800)), QStringLiteral("QT_SCALE_FACTOR=2")});
        QVERIFY2(app.startPastOnboarding(), qPrintable(app.output()));
        app.call("SetCalendarStore", {kCalendarStore});
        QVERIFY(app.call("RequestCalendarAccess").toBool());
        // The calendar id must exist in kCalendarStore. The explicit +00:00 offsets fix the times
        // whatever the machine's time zone.
        app.call("SetCalendarEvents", {QStringLiteral(
            R"([{"id":"standup","calendar":"work","title":"Standup","start":"2026-01-05T09:10:00+00:00",)"
            R"("end":"2026-01-05T09:40:00+00:00"}])")});
        QImage red(600, 600, QImage::Format_RGB32);
        // The same value as the "work" calendar's colour in kCalendarStore; change the two
        // together.
        red.fill(QColor("#ff383c"));
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        red.save(&buffer, "PNG");
        app.call("SetNowPlaying", {QStringLiteral(R"({"bundleIdentifier":"org.example.Player","title":"Red",)"
                                                  R"("artist":"Band","album":"Record","duration":215,"elapsed":12,"rate":1,)"
                                                  R"("playing":true,"artwork":"%1","pid":4242})").arg(QString::fromLatin1(bytes.toBase64()))});
        // The comma operator moves the application 0.05 seconds on at every poll before reading
        // the state, and the outer parentheses keep the whole expression one macro argument. It
        // waits for the calendar to take the live activity and for the cover to load, since the
        // picture needs both.
        QTRY_VERIFY((app.advance(0.05), notch(app.state()).value("liveActivity").toString() == "isCalendar"
                                            && !app.state().value("nowPlaying").toObject().value("artwork").isNull()));
        app.advance(3);
        QVERIFY(!app.screenshot(QStringLiteral("symbols-calendar-badge-2x.png")).isNull());
    }
};
}
using SymbolsAndArtworkScene::SymbolsAndArtworkE2ETest;

QTEST_MAIN(SymbolsAndArtworkE2ETest)
#include "SymbolsAndArtworkE2ETest.moc"
