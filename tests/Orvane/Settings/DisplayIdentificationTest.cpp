#include "Orvane/Settings/DisplayIdentification.h"

#include "Platform/Screens/BuiltInDisplay.h"

#include <QTest>

namespace {
const QString kLaptop = "37D8832A-2D66-02CA-B9F7-8F30A301B230";
const QString kExternal = "A1B2C3D4-0000-4000-8000-00000000000E";

QList<ScreenInfo> screensFrom(const char* json)
{
    auto parsed = SimulatedScreens::parse(json);
    return parsed ? *parsed : QList<ScreenInfo>{};
}
}

class DisplayIdentificationTest : public QObject {
    Q_OBJECT
private slots:
    void lookupsFollowTheListedScreens()
    {
        SimulatedScreens screens;
        screens.setScreens(screensFrom(R"([
            {"uuid":"a1b2c3d4-0000-4000-8000-00000000000e","name":"External","frame":[0,0,2560,1440],"main":true},
            {"uuid":"37D8832A-2D66-02CA-B9F7-8F30A301B230","name":"Built-in","frame":[2560,0,1512,982],"builtIn":true}])"));

        QCOMPARE(DisplayIdentification::builtIn(screens)->uuid, kLaptop);
        QCOMPARE(DisplayIdentification::mainDisplay(screens)->uuid, kExternal);
        QCOMPARE(DisplayIdentification::displayUUID(screens.screens().first()), kExternal);   // canonical form
        QCOMPARE(DisplayIdentification::screen(screens, std::optional<QString>(kLaptop.toLower()))->name, "Built-in");
        QVERIFY(!DisplayIdentification::screen(screens, std::optional<QString>(QString())));
        QVERIFY(!DisplayIdentification::screen(screens, std::optional<QString>()));
        QCOMPARE(DisplayIdentification::screen(screens, std::optional<quint32>(2))->uuid, kLaptop);
        QVERIFY(!DisplayIdentification::screen(screens, std::optional<quint32>()));
    }

    void sameUUIDTwiceFirstWins()
    {
        // The simulator refuses a repeated UUID, so the second screen takes the first's afterwards.
        QList<ScreenInfo> list = screensFrom(R"([
            {"uuid":"A1B2C3D4-0000-4000-8000-00000000000E","name":"First","frame":[0,0,100,100]},
            {"uuid":"A1B2C3D4-0000-4000-8000-00000000000F","name":"Second","frame":[100,0,100,100]}])");
        QCOMPARE(list.size(), 2);
        list[1].uuid = list[0].uuid;
        SimulatedScreens screens;
        screens.setScreens(list);
        const auto found = DisplayIdentification::screen(screens, std::optional<QString>(kExternal));
        QVERIFY(found);
        QCOMPARE(found->name, "First");
    }

    void noScreensLeavesOnlyThePanelProbe()
    {
        SimulatedScreens screens;
        screens.setScreens({});
        QVERIFY(!DisplayIdentification::builtIn(screens));
        QVERIFY(!DisplayIdentification::mainDisplay(screens));
        QVERIFY(!DisplayIdentification::screen(screens, std::optional<QString>(kLaptop)));

        SimulatedBuiltInDisplay panel(screens);
        QVERIFY(!DisplayIdentification::hasBuiltInDisplay(panel));   // desktop with nothing lit
        panel.setPresent(true);                                        // laptop, lid closed
        QVERIFY(DisplayIdentification::hasBuiltInDisplay(panel));
        QVERIFY(!DisplayIdentification::builtIn(screens));
    }

    void screenWithoutIdentityIsSkipped()
    {
        SimulatedScreens screens;
        auto list = screensFrom(R"([{"uuid":"A1B2C3D4-0000-4000-8000-00000000000E","frame":[0,0,100,100]}])");
        list.first().uuid.clear();
        screens.setScreens(list);
        QVERIFY(!DisplayIdentification::displayUUID(screens.screens().first()));
        QVERIFY(!DisplayIdentification::screen(screens, std::optional<QString>(QString())));
    }
};

QTEST_MAIN(DisplayIdentificationTest)
#include "DisplayIdentificationTest.moc"
