// The settings panes' simulator surface on the running application: the network
// path the update check reads, and the haptic taps it gives.
#include "e2e/AppProcess.h"

#include <QJsonArray>
#include <QTest>

class SettingsPanesE2ETest : public QObject {
    Q_OBJECT
private slots:
    void networkPathAndHaptics()
    {
        AppProcess app;
        QVERIFY2(app.startPastOnboarding(), qPrintable(app.output()));
        QVERIFY(app.state().value("haptics").isArray());
        for (const char* status : {"unsatisfied", "requiresConnection", "satisfied"}) {
            QVERIFY(app.callError("SetNetworkPath", {QString::fromLatin1(status)}).isEmpty());
            app.advance(0.1);
        }
        QVERIFY(app.callError("SetNetworkPath", {QStringLiteral("offline")}).contains("unknown status"));
    }
};

QTEST_GUILESS_MAIN(SettingsPanesE2ETest)
#include "SettingsPanesE2ETest.moc"
