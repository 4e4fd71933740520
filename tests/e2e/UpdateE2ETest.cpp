// The whole update road on the running application: a feed and a signed
// archive served on 127.0.0.1, the update window with its change log, the
// install with its progress, a silent download's reason, the restart layout,
// the hand-over to the helper on the test bus (which refuses: the build tree is
// no installable application folder), a tampered archive, and the About window.
// On the display's pixels the update window takes the system's appearance in
// both, shows no error text and keeps its texts readable; the About window's
// name stands clear of the icon; and on a fresh install the About pane shows
// no error.
#include "e2e/AppProcess.h"
#include "e2e/PixelChecks.h"
#include "Orvane/Updates/LoopbackServer.h"
#include "Orvane/Updates/TestSigningKey.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QImage>
#include <QJsonArray>
#include <QRegularExpression>
#include <QTest>

class UpdateE2ETest : public QObject {
    Q_OBJECT

    static QJsonObject window(const QJsonObject& state, const QString& kind)
    {
        for (const auto& w : state.value("windows").toArray())
            if (w.toObject().value("kind").toString() == kind && w.toObject().value("visible").toBool())
                return w.toObject();
        return {};
    }
    static QJsonObject control(const QJsonObject& state, const QString& id)
    {
        for (const auto& c : window(state, "update").value("controls").toArray())
            if (c.toObject().value("id").toString() == id) return c.toObject();
        return {};
    }
    static QJsonObject update(const QJsonObject& state) { return state.value("update").toObject(); }

    // A window of the state in picture pixels (the main screen, 982 points high, at the origin).
    static QRect box(const QJsonObject& item)
    {
        const QJsonArray f = item.value("frame").toArray();
        return QRectF(f[0].toDouble(), 982 - f[1].toDouble() - f[3].toDouble(), f[2].toDouble(), f[3].toDouble()).toRect();
    }
    static void expectReadable(const QImage& shot, const QRect& area, double least, const QString& what)
    {
        const PixelChecks::Reading reading = PixelChecks::read(shot, area);
        QVERIFY2(reading.ratio >= least, qPrintable(QStringLiteral("%1: %2").arg(what, reading.describe())));
    }
    // The update window as a user sees it in the light or the dark appearance: its material light or
    // dark to match, and its main texts readable: the version badge under the icon (12 + 10 + 140 + 5
    // points down) and the two buttons' titles.
    static void expectUpdateWindow(AppProcess& app, const QString& picture, bool dark)
    {
        const QImage shot = app.screenshot(picture);
        QVERIFY(!shot.isNull());
        const QJsonObject state = app.state();
        const QRect frame = box(window(state, "update"));
        const int ground = PixelChecks::medianLightness(shot, QRect(frame.left() + 4, frame.center().y() - 20, 12, 40));
        QVERIFY2(dark ? ground < 100 : ground > 128,
                 qPrintable(QStringLiteral("%1: the window's material has lightness %2").arg(picture).arg(ground)));
        expectReadable(shot, QRect(frame.center().x() - 60, frame.top() + 167, 120, 38), 4.5, picture + ": the version badge");
        for (const char* id : {"remindLater", "install"})
            expectReadable(shot, box(control(state, id)).adjusted(10, 6, -10, -6), 4.5, picture + ": " + id);
    }

    static void press(AppProcess& app, const QString& id)
    {
        const QJsonObject button = control(app.state(), id);
        QVERIFY2(!button.isEmpty(), qPrintable("no " + id + " button"));
        QVERIFY2(button.value("enabled").toBool(), qPrintable(id + " is disabled"));
        const QJsonArray f = button.value("frame").toArray();
        app.call("MovePointer", {f[0].toDouble() + f[2].toDouble() / 2, f[1].toDouble() + f[3].toDouble() / 2});
        app.call("Click", {f[0].toDouble() + f[2].toDouble() / 2, f[1].toDouble() + f[3].toDouble() / 2, 0});
    }

    // Serves the test's loopback service and moves the application's time until `done` holds.
    template <class F>
    static bool waitFor(AppProcess& app, F done, int timeoutMs = 20000)
    {
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < timeoutMs) {
            QTest::qWait(30);
            if (!app.realClock()) app.advance(0.05);
            if (done(app.state())) return true;
        }
        return false;
    }

    // Waits for the update window to stand at `height`: its geometry follows a resize
    // only once the X server has configured the window, which on a loaded machine can
    // come after the state that asked for it. Fails with the height it stands at.
    static QByteArray heightSettles(AppProcess& app, double height)
    {
        const auto heightOf = [](const QJsonObject& s) { return window(s, "update").value("frame").toArray()[3].toDouble(); };
        if (waitFor(app, [&](const QJsonObject& s) { return qFuzzyCompare(heightOf(s), height); })) return {};
        return "the update window stands at " + QByteArray::number(heightOf(app.state())) + " points, not "
            + QByteArray::number(height);
    }

    static QByteArray feed(const TestSigningKey& key, const QByteArray& tag, const QUrl& asset, const QByteArray& signedBytes)
    {
        return "{\"id\":3,\"tag_name\":\"" + tag + "\",\"name\":\"Orvane v" + tag
            + " (900)\",\"published_at\":\"2026-01-01T00:00:00Z\",\"sections\":["
            + "{\"marker\":\"\\ud83d\\udce3\",\"items\":[\"Please restart after installing.\",\"Settings are kept.\"]},"
            + "{\"marker\":\"\\u2728\",\"items\":[\"A calmer notch.\",\"<img src=x onerror=alert(1)> is shown as text.\"]},"
            + "{\"marker\":\"\\ud83d\\udc1e\",\"items\":[\"Fixed a crash when screens change.\"]}],"
            + "\"assets\":[{\"name\":\"Orvane.zip\",\"url\":\"" + asset.toEncoded() + "\",\"sha256\":\""
            + TestSigningKey::sha256Hex(signedBytes) + "\",\"signature\":\"" + key.sign(signedBytes).toBase64() + "\"}]}";
    }

private slots:
    void offerInstallRestartAndRefusal()
    {
        LoopbackServer server;
        TestSigningKey key;
        const QByteArray archive = QByteArrayLiteral("PK\x03\x04 not an application ").repeated(2048);
        server.json("/updates/latest", 200, feed(key, "9.0.0", server.url("/a.zip"), archive));
        server.route("/a.zip", {200, {}, {}, false, true});   // silent at first

        AppProcess app({QStringLiteral("ORVANE_UPDATE_BASE_URL=") + server.url().toString()});
        QVERIFY2(app.startPastOnboarding(), qPrintable(app.output()));
        app.call("SetUpdateSigningKey", {QString::fromLatin1(key.publicKey().toBase64())});
        QVERIFY(app.callError("SetUpdateSigningKey", {QStringLiteral("AAAA")}).contains("key"));

        // The automatic check finds the release and opens the window with its change log.
        QVERIFY2(waitFor(app, [](const QJsonObject& s) {
                     return update(s).value("state").toString() == "available" && !window(s, "update").isEmpty();
                 }), qPrintable(app.output()));
        app.advance(1);
        QJsonObject state = app.state();
        QCOMPARE(update(state).value("targetVersion").toString(), QStringLiteral("9.0.0"));
        const QJsonArray log = update(state).value("changelog").toArray();
        QCOMPARE(log.size(), 3);
        QCOMPARE(log[0].toObject().value("expanded").toBool(), true);
        QCOMPARE(log[1].toObject().value("expanded").toBool(), false);
        if (const QByteArray error = heightSettles(app, 560.0); !error.isEmpty()) QFAIL(error.constData());
        QVERIFY(!app.screenshot("update-offer.png").isNull());

        // A download that stays silent: the bar shows, then the reason after a minute.
        press(app, "install");
        QVERIFY(waitFor(app, [](const QJsonObject& s) { return update(s).value("isInstalling").toBool(); }));
        QVERIFY(waitFor(app, [&](const QJsonObject&) { return !server.requestsFor("/a.zip").isEmpty(); }));
        app.advance(0.5);
        QVERIFY(!control(app.state(), "remindLater").value("enabled").toBool());
        QVERIFY(!app.screenshot("update-installing.png").isNull());
        app.advance(61);
        QVERIFY(waitFor(app, [](const QJsonObject& s) {
            return !update(s).value("isInstalling").toBool() && !update(s).value("lastError").toString().isEmpty();
        }));
        state = app.state();
        QCOMPARE(update(state).value("lastError").toString(), QStringLiteral("The update service did not answer in time."));
        QCOMPARE(update(state).value("state").toString(), QStringLiteral("available"));
        QVERIFY(update(state).value("stagedArchive").isNull());
        app.advance(0.5);
        expectUpdateWindow(app, "update-failure.png", false);

        // Served now: Install reaches the restart layout at 312 points.
        server.route("/a.zip", {200, {}, archive, false, false});
        press(app, "install");
        QVERIFY(waitFor(app, [](const QJsonObject& s) { return update(s).value("showsRestartState").toBool(); }));
        app.advance(1);
        state = app.state();
        QCOMPARE(update(state).value("state").toString(), QStringLiteral("readyToRestart"));
        QCOMPARE(update(state).value("progress").toDouble(), 1.0);
        QVERIFY(!update(state).value("stagedArchive").isNull());
        if (const QByteArray error = heightSettles(app, 312.0); !error.isEmpty()) QFAIL(error.constData());
        QVERIFY(!control(state, "restart").isEmpty());
        QVERIFY(!app.screenshot("update-restart.png").isNull());

        // Restart: the helper on the bus gets the archive and refuses (this build tree is no installable
        // application folder, and this helper has no key); the reason shows and the offer comes back.
        const QString staged = update(state).value("stagedArchive").toString();
        press(app, "restart");
        QVERIFY2(waitFor(app, [](const QJsonObject& s) { return update(s).value("state").toString() == "available"; }, 30000),
                 qPrintable(app.output()));
        app.advance(1);
        state = app.state();
        const QJsonObject handOver = update(state).value("handOver").toObject();
        QCOMPARE(handOver.value("zipPath").toString(), staged);
        const QString refusal = handOver.value("reply").toString();
        QVERIFY2(refusal == "This installation cannot be updated in place." || refusal == "Update signature is missing or invalid.",
                 qPrintable(refusal));
        QCOMPARE(update(state).value("lastError").toString(), refusal);
        QVERIFY(!update(state).value("showsRestartState").toBool());
        if (const QByteArray error = heightSettles(app, 560.0); !error.isEmpty()) QFAIL(error.constData());
        QVERIFY(!control(state, "install").isEmpty());
        QVERIFY(!app.screenshot("update-refused.png").isNull());

        // A tampered archive of a newer release: its reason, nothing handed over or staged.
        QByteArray tampered = archive;
        tampered[100] = 'X';
        server.json("/updates/latest", 200, feed(key, "9.1.0", server.url("/b.zip"), archive));
        server.route("/b.zip", {200, {}, tampered, false, false});
        press(app, "install");
        QVERIFY(waitFor(app, [&](const QJsonObject& s) {
            return !server.requestsFor("/b.zip").isEmpty() && !update(s).value("isInstalling").toBool()
                && !update(s).value("lastError").toString().isEmpty();
        }));
        state = app.state();
        QCOMPARE(update(state).value("lastError").toString(), QStringLiteral("The downloaded update failed verification."));
        QCOMPARE(update(state).value("state").toString(), QStringLiteral("available"));
        QCOMPARE(update(state).value("targetVersion").toString(), QStringLiteral("9.1.0"));
        QVERIFY(update(state).value("stagedArchive").isNull());
        QCOMPARE(update(state).value("handOver").toObject().value("zipPath").toString(), staged);
        const QStringList left = QDir(QFileInfo(staged).absolutePath()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
        for (const QString& name : left) QVERIFY2(!name.contains("9.1.0") && !name.startsWith(".download"), qPrintable(name));
        app.advance(0.5);
        QVERIFY(!app.screenshot("update-tampered.png").isNull());
        app.call("SetAppearance", {QStringLiteral("dark")});
        app.advance(0.5);
        expectUpdateWindow(app, "update-dark.png", true);

        // Remind Me Later closes the window and keeps the offer; then the About window.
        press(app, "remindLater");
        QVERIFY(waitFor(app, [](const QJsonObject& s) { return window(s, "update").isEmpty(); }));
        QCOMPARE(update(app.state()).value("state").toString(), QStringLiteral("available"));
        app.call("RunCommand", {QStringLiteral("about")});
        QVERIFY(waitFor(app, [](const QJsonObject& s) { return !window(s, "about").isEmpty(); }));
        app.advance(2);
        // The name's letters under the icon stand where its layout puts them, 10 points below the tile
        // (whose bottom edge lies 144 points down the 160-point icon, 28 below the window's top; its
        // straight part runs 35 either side): at least 9 rows of ground between the two.
        const QImage about = app.screenshot("about.png");
        QVERIFY(!about.isNull());
        const QRect frame = box(window(app.state(), "about"));
        const int edge = frame.top() + 28 + 144 - 1;
        const int column = PixelChecks::firstColumnRunInto(about, frame.center().x() - 34, frame.center().x() + 34,
                                                           edge - 12, edge, 9);
        QVERIFY2(column < 0, qPrintable(QStringLiteral("the name runs into the icon at x %1").arg(column)));
    }

    // A fresh install has no update service: the About pane's check shows no error, only its title
    // and the running version, readable on the display.
    void aboutPaneOnAFreshInstall()
    {
        AppProcess app;
        QVERIFY2(app.startPastOnboarding(), qPrintable(app.output()));
        app.call("OpenSettings", {QStringLiteral("about")});
        app.advance(1);
        auto button = [&app] {
            for (const auto& row : app.state().value("settings").toObject().value("pane").toArray())
                if (row.toObject().value("key").toString() == "checkForUpdates") return row.toObject();
            return QJsonObject();
        };
        for (int press = 0; press < 2; ++press) {
            const QJsonObject row = button();
            QCOMPARE(row.value("title").toString(), QStringLiteral("Check for Updates"));
            QVERIFY2(QRegularExpression("^\\d+\\.\\d+(\\.\\d+)?$").match(row.value("value").toString()).hasMatch(),
                     qPrintable(row.value("value").toString()));
            const QImage shot = app.screenshot(QStringLiteral("about-pane-%1.png").arg(press));
            QVERIFY(!shot.isNull());
            const QRect area = box(row);
            expectReadable(shot, QRect(area.left() + 8, area.top() + 4, 130, area.height() - 8), 4.5, "the check's title");
            // A check of its own: it fails, and still shows nothing else.
            app.call("Click", {double(area.center().x()), double(982 - area.center().y()), 0});
            app.advance(1);
        }
    }

    // Last: the helper the bus starts keeps the home of the scene that started it, and the
    // install scene needs the helper of its own home.
    // As the run command starts the program, on the real clock, under the default render loop
    // and the basic one: the offer's window draws on the display, its main texts readable.
    void offerOnTheRealClock_data()
    {
        QTest::addColumn<QString>("loop");
        QTest::newRow("threaded") << "threaded";
        QTest::newRow("basic") << "basic";
    }
    void offerOnTheRealClock()
    {
        QFETCH(QString, loop);
        LoopbackServer server;
        TestSigningKey key;
        const QByteArray archive = QByteArrayLiteral("PK\x03\x04 not an application ");
        server.json("/updates/latest", 200, feed(key, "9.0.0", server.url("/a.zip"), archive));
        QStringList env{QStringLiteral("ORVANE_CLOCK="), QStringLiteral("ORVANE_UPDATE_BASE_URL=") + server.url().toString()};
        if (loop == QLatin1String("basic")) env << QStringLiteral("QSG_RENDER_LOOP=basic");
        AppProcess app(env);
        QVERIFY(app.realClock());
        QVERIFY2(app.startPastOnboarding(), qPrintable(app.output()));
        QVERIFY2(waitFor(app, [](const QJsonObject& s) {
                     return update(s).value("state").toString() == "available"
                            && window(s, "update").value("opacity").toDouble() == 1;
                 }), qPrintable(app.output()));
        expectUpdateWindow(app, QStringLiteral("update-offer-realclock-%1.png").arg(loop), false);
    }
};

QTEST_GUILESS_MAIN(UpdateE2ETest)
#include "UpdateE2ETest.moc"
