/*
 * Runs the application against its helper over the session bus and checks the traffic both ways: a
 * track set on the application arrives through the helper, and a player set on the helper comes
 * back as callbacks. It also checks that a foreign process is refused and that ending the
 * application cleans up. The test speaks to both sides, through AppProcess and through the
 * helper's simulator object, so what the application shows can be held against what the helper
 * recorded. The steps form one sequence: the caller's name and the counts read early are the
 * baselines for later checks, and termination has to come last.
 */
#include "e2e/AppProcess.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QTest>

// The scene's helpers and its test class have a namespace of their own, so the
// scenes compile together as one unit whatever names their helpers share.
namespace HelperScene {
const QString kScreens = QStringLiteral(
    R"([{"uuid":"37D8832A-2D66-02CA-B9F7-8F30A301B230","name":"Built-in","frame":[0,0,1512,982],"builtIn":true,)"
    R"("main":true,"notch":{"safeAreaTop":38,"leftWidth":662,"rightWidth":662}}])");

// Sends one blocking call to the helper's simulator object and waits at most 5 s. A failure comes
// back as a message of error type, so a caller that cares has to look at `type()`.
QDBusMessage helperControl(const QString& method, const QVariantList& args = {})
{
    QDBusMessage m = QDBusMessage::createMethodCall("com.pruvelkaston.Orvane.HelperSimulator", "/HelperSimulator",
                                                    "com.pruvelkaston.Orvane.Simulator", method);
    m.setArguments(args);
    return QDBusConnection::sessionBus().call(m, QDBus::Block, 5000);
}

// The State reply carries its JSON as one string argument. If that cannot be parsed, the result is
// an empty object, in which lists read as empty and numbers as 0, so the polling checks simply ask
// again.
QJsonObject helperState()
{
    const QDBusMessage reply = helperControl("State");
    return QJsonDocument::fromJson(reply.arguments().value(0).toString().toUtf8()).object();
}

QJsonObject notch(const QJsonObject& state) { return state.value("notches").toArray().first().toObject(); }

// Counts the restore requests among everything the helper has posted so far. The list is
// cumulative, so the test compares two readings and not an absolute number.
int restores(const QJsonObject& state)
{
    int count = 0;
    for (const QJsonValue& p : state.value("posted").toArray())
        if (p.toObject().value("name").toString() == "com.betterdisplay.BetterDisplay.request") ++count;
    return count;
}

// The application and the real helper program, started by the bus from the
// build tree's services folder, with the simulated platform on both sides.
class HelperE2ETest : public QObject {
    Q_OBJECT
public slots:
    // Receives the bus signal connected at the start of the test. The connection names this slot
    // by its text, so its name and its two QString parameters must stay in step with that SLOT.
    // Signals arrive through the event loop, which is why the count at the end is polled.
    void posted(const QString& name, const QString&) { m_posted << name; }

private slots:
    void theApplicationDrivesTheHelperAndOnlyIt()
    {
        // The empty service name accepts the signal from whichever process sends it. Subscribing
        // before the application starts means that no post of its run is missed.
        QDBusConnection::sessionBus().connect(QString(), "/com/pruvelkaston/Orvane/DistributedNotifications",
                                              "com.pruvelkaston.Orvane.DistributedNotifications", "Posted", this,
                                              SLOT(posted(QString,QString)));
        AppProcess app({QStringLiteral("ORVANE_SIM_SCREENS=%1").arg(kScreens)});
        QVERIFY2(app.startPastOnboarding(), qPrintable(app.output()));

        // The application is the helper's one caller, and it observes.
        QTRY_VERIFY_WITH_TIMEOUT(helperState().value("callers").toArray().size() == 1
                                     && helperState().value("callers").toArray().first().toObject().value("observing").toBool(),
                                 15000);
        QTRY_VERIFY_WITH_TIMEOUT(app.state().value("helper").toObject().value("ownerVerified").toBool(), 5000);
        // Kept so that the callbacks further down can be shown to go to this same connection.
        const QString caller = helperState().value("callers").toArray().first().toObject().value("name").toString();
        QCOMPARE(helperState().value("registrations").toInt(), 1);

        // A playing track set on the application reaches the notch through the helper.
        app.call("SetNowPlaying", {QStringLiteral(R"({"bundleIdentifier":"org.example.Player","title":"Across",)"
                                                  R"("artist":"Band","album":"Record","duration":215,"elapsed":12,"playing":true})")});
        // The track travels to the helper and back over the bus, so its arrival is polled in real
        // time before the virtual clock is moved on for the notch.
        QTRY_VERIFY_WITH_TIMEOUT(app.state().value("nowPlaying").toObject().value("isPlaying").toBool(), 10000);
        QTRY_COMPARE_WITH_TIMEOUT(app.state().value("nowPlaying").toObject().value("title").toString(), QStringLiteral("Across"), 10000);
        // The player's bus name is the MPRIS prefix followed by the bundle identifier:
        // "org.mpris.MediaPlayer2." + "org.example.Player".
        QCOMPARE(helperState().value("currentPlayer").toString(), QStringLiteral("org.mpris.MediaPlayer2.org.example.Player"));
        app.advance(1);
        QCOMPARE(notch(app.state()).value("liveActivity").toString(), QStringLiteral("isPlaying"));
        app.advance(2);
        QVERIFY(!app.screenshot(QStringLiteral("helper-playing.png")).isNull());

        // Players set on the helper reach the application as callbacks.
        const int before = helperState().value("callbacks").toArray().size();
        // The callback list is read straight after this reply, without polling, so the helper must
        // have recorded its callbacks by the time it answers.
        QCOMPARE(helperControl("SetPlayers", {QStringLiteral(R"([{"busName":"org.mpris.MediaPlayer2.vlc","desktopEntry":"vlc",)"
                                                              R"("status":"Playing","title":"Elsewhere"}])")}).type(),
                 QDBusMessage::ReplyMessage);
        const QJsonArray callbacks = helperState().value("callbacks").toArray();
        QVERIFY(callbacks.size() > before);
        QStringList names;
        // Starts at the old size to look at new callbacks alone: with 5 before and 8 now, it reads
        // indexes 5, 6 and 7.
        for (qsizetype i = before; i < callbacks.size(); ++i) {
            QCOMPARE(callbacks[i].toObject().value("caller").toString(), caller);
            names << callbacks[i].toObject().value("name").toString();
        }
        QVERIFY2(names.contains("applicationIsPlayingDidChange") && names.contains("applicationDidChange"),
                 qPrintable(names.join(",")));
        QTRY_COMPARE_WITH_TIMEOUT(app.state().value("nowPlaying").toObject().value("title").toString(),
                                  QStringLiteral("Elsewhere"), 10000);

        // A shell is not the application: refused, and nothing reaches a player.
        const int commands = helperState().value("commands").toArray().size();
        // A separate program has its own bus connection and so a unique name different from the
        // application's, which is what the helper has to tell apart.
        QProcess shell;
        shell.start("gdbus", {"call", "--session", "--dest", "com.apple.controlcenter.OrvaneHelper", "--object-path",
                              "/OrvaneHelper", "--method", "com.pruvelkaston.Orvane.HelperProtocol.playPause"});
        QVERIFY(shell.waitForFinished(10000));
        QVERIFY(shell.exitCode() != 0);
        // The exit code alone would also be non-zero if, say, the service could not be found. The
        // error's name shows that the call was refused.
        QVERIFY2(shell.readAllStandardError().contains("AccessDenied"), "gdbus was not refused");
        QCOMPARE(helperState().value("commands").toArray().size(), commands);
        // Exactly one refusal in the whole run also means that none of the application's own calls
        // was refused.
        QCOMPARE(helperState().value("refused").toInt(), 1);

        // Ending the application posts one restore request and leaves the helper without callers.
        const int restoresBefore = restores(helperState());
        // Drops the names gathered so far, so the exact count of 1 below covers the shutdown
        // alone.
        m_posted.clear();
        QVERIFY(app.terminate(5000) >= 0);
        QTRY_VERIFY_WITH_TIMEOUT(helperState().value("callers").toArray().isEmpty(), 10000);
        QCOMPARE(restores(helperState()), restoresBefore + 1);
        // The same request is seen a second time from outside, as a signal on the bus, and not
        // just in the helper's own record.
        QTRY_COMPARE(m_posted.count("com.betterdisplay.BetterDisplay.request"), 1);
        QCOMPARE(helperState().value("registrations").toInt(), 0);
    }

private:
    QStringList m_posted;
};
}
using HelperScene::HelperE2ETest;

QTEST_GUILESS_MAIN(HelperE2ETest)
#include "HelperE2ETest.moc"
