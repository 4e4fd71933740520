#include "e2e/AppProcess.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

namespace {
QStringList titles(const QJsonArray& menu)
{
    QStringList out;
    for (const auto& v : menu) {
        const auto o = v.toObject();
        out.append(o.value("separator").toBool() ? QStringLiteral("---") : o.value("title").toString());
    }
    return out;
}
}

class ShellE2ETest : public QObject {
    Q_OBJECT
private slots:
    void statusMenuFollowsSettingsAndTheLog()
    {
        AppProcess app;
        QVERIFY2(app.start(), qPrintable(app.output()));

        // First launch: onboarding shows and the menu carries only the version and Quit.
        QJsonObject state = app.state();
        QJsonObject item = state.value("statusItem").toObject();
        QCOMPARE(item.value("visible").toBool(), true);
        QStringList menu = titles(item.value("menu").toArray());
        QCOMPARE(menu.size(), 5);
        QVERIFY(menu.at(1).startsWith("Version "));
        bool onboarding = false;
        for (const auto& w : state.value("windows").toArray())
            onboarding |= w.toObject().value("kind").toString() == "onboarding" && w.toObject().value("visible").toBool();
        QVERIFY(onboarding);

        // Onboarding done: the display and settings entries appear.
        app.call("WriteSetting", {"isFirstLaunch", "false"});
        app.advance(0.1);
        menu = titles(app.state().value("statusItem").toObject().value("menu").toArray());
        QVERIFY2(menu.contains("Display"), qPrintable(menu.join('|')));
        QVERIFY(menu.contains(QString::fromUtf8("Settings…")));

        // Hiding the item is honoured on this system version.
        app.call("WriteSetting", {"hideMenuBarIcon", "true"});
        app.advance(0.1);
        QCOMPARE(app.state().value("statusItem").toObject().value("visible").toBool(), false);

        // The simulated log reaches the Mission Control detection: a notification-driven
        // visibility pass runs, and the application keeps answering.
        app.call("AppendLog", {"Dock", "Acquiring control for .missionControl"});
        app.advance(0.1);
        app.call("AppendLog", {"Dock", "Releasing control for .missionControl"});
        app.advance(0.1);
        QCOMPARE(app.state().value("launched").toBool(), true);
        // Quitting is timed by the launch scene; here it only has to end.
        QVERIFY2(app.terminate(15000) >= 0, "Orvane did not end within 15 s of SIGTERM");
    }
};

QTEST_MAIN(ShellE2ETest)
#include "ShellE2ETest.moc"
