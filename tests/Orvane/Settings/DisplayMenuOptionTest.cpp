#include "Orvane/Settings/DisplayMenuOption.h"
#include "Orvane/Settings/SettingsKeys.h"
#include "Orvane/Settings/SettingsStore.h"
#include "Platform/Screens/Screens.h"

#include <QSet>
#include <QTemporaryDir>
#include <QTest>

namespace {
const QString kLaptop = "37D8832A-2D66-02CA-B9F7-8F30A301B230";
const QString kExternal = "A1B2C3D4-0000-4000-8000-00000000000E";

// A notched or plain laptop panel and one external display, in that order.
QList<ScreenInfo> laptopAndExternal(bool notched, bool withLaptop = true)
{
    QByteArray json = "[";
    if (withLaptop) {
        json += "{\"uuid\":\"37D8832A-2D66-02CA-B9F7-8F30A301B230\",\"name\":\"Built-in Display\","
                "\"frame\":[0,0,1512,982],\"builtIn\":true,\"main\":true";
        if (notched) json += ",\"notch\":{\"safeAreaTop\":38,\"leftWidth\":662,\"rightWidth\":662}";
        json += "},";
    }
    json += "{\"uuid\":\"A1B2C3D4-0000-4000-8000-00000000000E\",\"name\":\"Studio Display\",\"frame\":[1512,0,2560,1440]}]";
    auto parsed = SimulatedScreens::parse(json);
    return parsed ? *parsed : QList<ScreenInfo>{};
}

QList<DisplayMenuOption> types()
{
    return {DisplayMenuOption::forType(DisplayType::mainScreen), DisplayMenuOption::forType(DisplayType::allDisplays)};
}
}

class DisplayMenuOptionTest : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    std::unique_ptr<SettingsStore> m_store;
    SimulatedScreens m_screens;

private slots:
    void init()
    {
        QFile::remove(m_dir.filePath("prefs.json"));
        m_store = std::make_unique<SettingsStore>(m_dir.filePath("prefs.json"));
        SettingsStore::setShared(m_store.get());
    }
    void cleanup()
    {
        SettingsStore::setShared(nullptr);
        m_store.reset();
    }

    void sections_data()
    {
        QTest::addColumn<bool>("notched");
        QTest::addColumn<QString>("laptopSymbol");
        QTest::newRow("notched laptop") << true << "macbook";
        QTest::newRow("other laptop") << false << "laptopcomputer";
    }
    void sections()
    {
        QFETCH(bool, notched);
        QFETCH(QString, laptopSymbol);
        m_screens.setScreens(laptopAndExternal(notched));
        const auto sections = DisplayMenuOption::sections(m_screens);
        QCOMPARE(sections.size(), 2);
        QCOMPARE(sections[0], types());
        QCOMPARE(sections[1], (QList<DisplayMenuOption>{
            DisplayMenuOption::forDisplay({kLaptop, "Built-in Display", laptopSymbol}),
            DisplayMenuOption::forDisplay({kExternal, "Studio Display", "display"})}));
        QCOMPARE(DisplayMenuOption::allOptions(m_screens), sections[0] + sections[1]);
    }

    void noScreensLeavesOnlyTheTypes()
    {
        m_screens.setScreens({});
        QCOMPARE(DisplayMenuOption::sections(m_screens), QList<QList<DisplayMenuOption>>{types()});
    }

    void current_data()
    {
        QTest::addColumn<bool>("withLaptop");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("storedUUID");   // empty = none
        QTest::addColumn<QString>("expected");   // type raw value or display name; empty = none
        QTest::newRow("main screen") << true << "mainScreen" << kExternal << "mainScreen";
        QTest::newRow("all displays") << true << "allDisplays" << "" << "allDisplays";
        QTest::newRow("built-in shown as its display") << true << "builtInDisplay" << "" << "Built-in Display";
        QTest::newRow("no built-in screen") << false << "builtInDisplay" << "" << "";
        QTest::newRow("specific, other letter case") << true << "specificDisplay" << kExternal.toLower() << "Studio Display";
        QTest::newRow("specific, disconnected") << true << "specificDisplay" << "00000000-1111-4222-8333-444444444444" << "";
        QTest::newRow("specific without uuid") << true << "specificDisplay" << "" << "";
    }
    void current()
    {
        QFETCH(bool, withLaptop);
        QFETCH(QString, stored);
        QFETCH(QString, storedUUID);
        QFETCH(QString, expected);
        m_screens.setScreens(laptopAndExternal(true, withLaptop));
        const auto option = DisplayMenuOption::current(
            *enumFromRawValue<DisplayType>(stored),
            storedUUID.isEmpty() ? std::nullopt : std::optional<QString>(storedUUID),
            DisplayMenuOption::allOptions(m_screens), m_screens);
        QString found;
        if (option) found = option->displayType() ? rawValue(*option->displayType()) : option->display()->name;
        QCOMPARE(found, expected);
    }

    void choosingADisplayWritesItBeforeTheType()
    {
        std::optional<QString> uuidWhenTypeChanged;
        m_store->subscribe(SettingsKeys::showOnDisplay, this, [&](DisplayType, DisplayType) {
            uuidWhenTypeChanged = m_store->get(SettingsKeys::showOnDisplayUUID);
        });
        DisplayMenuOption::forDisplay({kExternal, "Studio Display", "display"}).choose(*m_store);
        QCOMPARE(m_store->get(SettingsKeys::showOnDisplay), DisplayType::specificDisplay);
        QCOMPARE(m_store->get(SettingsKeys::showOnDisplayUUID), std::optional<QString>(kExternal));
        QCOMPARE(m_store->get(SettingsKeys::showOnDisplayName), "Studio Display");
        QCOMPARE(m_store->get(SettingsKeys::showOnDisplaySymbol), "display");
        QCOMPARE(uuidWhenTypeChanged, std::optional<QString>(kExternal));

        // A type afterwards leaves the specific display's settings in place.
        DisplayMenuOption::forType(DisplayType::mainScreen).choose(*m_store);
        QCOMPARE(m_store->get(SettingsKeys::showOnDisplay), DisplayType::mainScreen);
        QCOMPARE(m_store->get(SettingsKeys::showOnDisplayUUID), std::optional<QString>(kExternal));
        QCOMPARE(m_store->get(SettingsKeys::showOnDisplayName), "Studio Display");
        QCOMPARE(m_store->get(SettingsKeys::showOnDisplaySymbol), "display");
    }

    void equalityAndHash()
    {
        const auto a = DisplayMenuOption::forDisplay({kExternal, "Studio Display", "display"});
        const auto b = DisplayMenuOption::forDisplay({kExternal, "Other name", "display"});
        QVERIFY(a != b);
        QVERIFY(a == DisplayMenuOption::forDisplay({kExternal, "Studio Display", "display"}));
        QVERIFY(DisplayMenuOption::forType(DisplayType::mainScreen) != a);
        QCOMPARE(QSet<DisplayMenuOption>({a, b, a}).size(), 2);
    }

    // A display's name is shown as text (it cannot reorder itself) and stored as the display gives it.
    void aDisplaysNameIsShownAsText()
    {
        const QString name = QStringLiteral("\u202EyalpsiD oidutS");
        const auto option = DisplayMenuOption::forDisplay({kExternal, name, "display"});
        QCOMPARE(option.title(), QStringLiteral("yalpsiD oidutS"));
        QCOMPARE(option.toVariantMap().value("title").toString(), QStringLiteral("yalpsiD oidutS"));
        QCOMPARE(option.toVariantMap().value("name").toString(), name);
    }

    void notchOfAType_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<bool>("notchedLaptopListed");
        QTest::addColumn<QString>("storedUUID");
        QTest::addColumn<bool>("expected");
        QTest::newRow("built-in notched") << "builtInDisplay" << true << "" << true;
        QTest::newRow("built-in absent") << "builtInDisplay" << false << "" << false;
        QTest::newRow("main is the notched laptop") << "mainScreen" << true << "" << true;
        QTest::newRow("main is the external") << "mainScreen" << false << "" << false;
        QTest::newRow("all, one notched") << "allDisplays" << true << "" << true;
        QTest::newRow("all, none notched") << "allDisplays" << false << "" << false;
        QTest::newRow("specific, the laptop") << "specificDisplay" << true << kLaptop.toLower() << true;
        QTest::newRow("specific, the external") << "specificDisplay" << true << kExternal << false;
        QTest::newRow("specific, none stored") << "specificDisplay" << true << "" << false;
    }
    void notchOfAType()
    {
        QFETCH(QString, type);
        QFETCH(bool, notchedLaptopListed);
        QFETCH(QString, storedUUID);
        QFETCH(bool, expected);
        m_screens.setScreens(laptopAndExternal(true, notchedLaptopListed));
        QCOMPARE(hasNotch(*enumFromRawValue<DisplayType>(type), m_screens,
                          storedUUID.isEmpty() ? std::nullopt : std::optional<QString>(storedUUID)),
                 expected);
    }

    void allDisplaysWithNoScreens()
    {
        m_screens.setScreens({});
        QVERIFY(!hasNotch(DisplayType::allDisplays, m_screens, std::nullopt));
    }
};

QTEST_MAIN(DisplayMenuOptionTest)
#include "DisplayMenuOptionTest.moc"
