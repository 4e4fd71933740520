/*
 * Checks the settings enumerations: their stored raw values, and the titles, symbols and enabled
 * states the settings panes draw from. The functions title, symbol and isEnabled take only a case
 * and look up the rest in shared state: the settings store, the simulated platform and the
 * calendar authorization query. So init() renews these three before each test or data row, and a
 * test sets the settings it depends on before it asks. Raw values are what is written to disk, so
 * a change to one of them makes existing preferences unreadable for that key.
 */
#include "Orvane/Settings/Settings.h"
#include "Orvane/Settings/SettingsKeys.h"
#include "Platform/Screens/BuiltInDisplay.h"

#include <QTemporaryDir>
#include <QTest>

#include <memory>

// Before its first use as test data: an optimised build instantiates the type's id there.
Q_DECLARE_METATYPE(ScreenInfo)

namespace {
// Compares the raw values in declared order, then takes each one through rawValue and
// enumFromRawValue and back. The upper-case check needs a raw value with at least one small
// letter, else both spellings are the same. A failing QCOMPARE leaves only this helper; the
// calling test goes on to its next enumeration.
template <class E>
void checkRawValues(const QStringList& expected)
{
    QStringList raw;
    for (const auto& entry : EnumTraits<E>::cases) raw << rawValue(entry.first);
    QCOMPARE(raw, expected);
    for (const auto& entry : EnumTraits<E>::cases) {
        QCOMPARE(enumFromRawValue<E>(rawValue(entry.first)), std::optional<E>(entry.first));
        QCOMPARE(enumFromRawValue<E>(rawValue(entry.first).toUpper()), std::nullopt);
    }
}

// Describes one screen of 1512 by 982 points; only what the camera housing and built-in checks
// look at can be varied.
ScreenInfo screen(double safeAreaTop, std::optional<QRectF> left, std::optional<QRectF> right, bool builtIn = true)
{
    ScreenInfo info;
    info.uuid = QStringLiteral("37D8832A-2D66-02CA-B9F7-8F30A301B230");
    info.name = QStringLiteral("Built-in");
    info.frame = QRectF(0, 0, 1512, 982);
    info.builtIn = builtIn;
    info.main = true;
    info.safeAreaTop = safeAreaTop;
    info.auxiliaryTopLeftArea = left;
    info.auxiliaryTopRightArea = right;
    return info;
}
}

class SettingsEnumsTest : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    // Installed as the shared store by init(); the shared pointer does not own it.
    std::unique_ptr<SettingsStore> m_store;

private slots:
    void init()
    {
        // The folder lives as long as the test object, so without this a value stored by one test
        // would be read by the next.
        QFile::remove(m_dir.filePath("prefs.json"));
        m_store = std::make_unique<SettingsStore>(m_dir.filePath("prefs.json"));
        SettingsStore::setShared(m_store.get());
        Platform::reset(Platform::Mode::simulated);
        // Drops the query left by an earlier test, which refers to local variables that are gone
        // by now.
        setCalendarAuthorizationQuery({});
    }
    void cleanup()
    {
        // Before the store is destroyed, so that the shared pointer never leads to a deleted one.
        SettingsStore::setShared(nullptr);
        m_store.reset();
    }

    void rawValuesAreTheCaseNamesInOrder()
    {
        checkRawValues<DisplayType>({"builtInDisplay", "mainScreen", "allDisplays", "specificDisplay"});
        checkRawValues<ExpandedActivity>({"none", "nowPlaying", "calendar", "duo"});
        checkRawValues<ControlType>({"like", "shuffle", "repeating", "copyLink"});
        checkRawValues<NowPlayingTitleBadge>({"none", "explicit", "format"});
        checkRawValues<ConnectivityModel>({"threeDimensional", "symbol"});
        checkRawValues<LockScreenWidgetType>({"battery", "connectivity", "focus", "calendar", "weather"});
        checkRawValues<LocationPermissionTarget>(
            {"showWeatherOnEmptyDay", "notifyWhenTimeToLeave", "allowWeatherWidgetWhenLocked"});
        // "repeat" is the symbol and the end of the title key, not the raw value, which is
        // "repeating". The next line shows that blanks are not trimmed either.
        QCOMPARE(enumFromRawValue<ControlType>("repeat"), std::nullopt);
        QCOMPARE(enumFromRawValue<MusicApp>("music "), std::nullopt);
        // Each LocationPermissionTarget names the boolean setting it stands for.
        for (const auto& entry : EnumTraits<LocationPermissionTarget>::cases)
            QVERIFY(SettingsKeys::find(rawValue(entry.first)));
        // Equal cases hash alike; the hash follows the raw value.
        const QSet<MusicApp> apps{MusicApp::music, MusicApp::music, MusicApp::spotify};
        // Three entries, two of them equal, leave two.
        QCOMPARE(apps.size(), 2);
        QCOMPARE(qHash(MusicApp::spotify), qHash(QStringLiteral("spotify")));
    }

    void pickersOfferTheirCases()
    {
        // allCases is the list a picker offers, not the full enumeration: two of the four display
        // types. The built-in display is left out although isVisible is true for it below, so
        // visibility alone does not decide what is offered.
        QCOMPARE(allCases<DisplayType>(), (QList<DisplayType>{DisplayType::mainScreen, DisplayType::allDisplays}));
        QCOMPARE(allCases<HUDSpeed>(), (QList<HUDSpeed>{HUDSpeed::smooth, HUDSpeed::fast, HUDSpeed::instant}));
        QCOMPARE(allCases<WeatherStyle>().size(), 3);
        QCOMPARE(title(OutputDevice::symbol), QStringLiteral("settings.sound.outputDevice.speaker"));
        QCOMPARE(title(ControlType::repeating), QStringLiteral("settings.nowPlaying.control.repeat"));
        QCOMPARE(symbol(ControlType::repeating), QStringLiteral("repeat"));
        QCOMPARE(detail(HUDSpeed::fast), std::nullopt);
        QVERIFY(isEnabled(WeatherStyle::sun) && isVisible(MusicApp::system));
        QVERIFY(!isVisible(DisplayType::specificDisplay) && isVisible(DisplayType::builtInDisplay));
        QCOMPARE(accentColorName(ExpandedActivity::none), QString());
        QCOMPARE(accentColorName(ExpandedActivity::duo), QStringLiteral("OrvaneRoseColor"));

        // What the settings panes draw from.
        const SettingsPickerData picker;
        // Each entry is a map that QML reads by the keys value, title, symbol, isEnabled and
        // detail; renaming a key would break the panes without a compile error.
        const QVariantList displays = picker.pickerData("DisplayType");
        QCOMPARE(displays.size(), 2);
        QCOMPARE(displays[0].toMap().value("value"), QVariant("mainScreen"));
        QCOMPARE(displays[1].toMap().value("symbol"), QVariant("display.2"));
        // musicApp keeps its default here. The expected title, symbol and disabled state are those
        // of the "system" row in the next test.
        Defaults::set(SettingsKeys::automaticMusicApp, false);
        const QVariantMap like = picker.pickerData("ControlType").first().toMap();
        QCOMPARE(like.value("title"), QVariant("settings.nowPlaying.control.like"));
        QCOMPARE(like.value("symbol"), QVariant("heart.fill"));
        QCOMPARE(like.value("isEnabled"), QVariant(false));
        QVERIFY(like.value("detail").isNull());
        QVERIFY(picker.pickerData("LockScreenWidgetType").isEmpty());   // no picker data
    }

    void mediaControlFollowsTheMediaSource_data()
    {
        QTest::addColumn<bool>("automatic");
        QTest::addColumn<MusicApp>("app");
        QTest::addColumn<QString>("likeTitle");
        QTest::addColumn<QString>("likeSymbol");
        QTest::addColumn<bool>("controlsEnabled");
        QTest::addColumn<bool>("formatEnabled");
        const QString favorite = "settings.nowPlaying.control.favorite", like = "settings.nowPlaying.control.like";
        // The app alone does not decide: with automatic on, system gets the favourite title and
        // enabled controls, while the same app chosen by hand in the last row gets neither. The
        // format badge is narrower than the controls: spotify has the controls but not the badge.
        QTest::newRow("automatic, system") << true << MusicApp::system << favorite << "star.fill" << true << true;
        QTest::newRow("spotify") << false << MusicApp::spotify << like << "heart.fill" << true << false;
        QTest::newRow("music") << false << MusicApp::music << favorite << "star.fill" << true << true;
        QTest::newRow("system") << false << MusicApp::system << like << "heart.fill" << false << false;
    }
    void mediaControlFollowsTheMediaSource()
    {
        QFETCH(bool, automatic);
        QFETCH(MusicApp, app);
        QFETCH(QString, likeTitle);
        QFETCH(QString, likeSymbol);
        QFETCH(bool, controlsEnabled);
        QFETCH(bool, formatEnabled);
        Defaults::set(SettingsKeys::automaticMusicApp, automatic);
        Defaults::set(SettingsKeys::musicApp, app);
        QCOMPARE(title(ControlType::like), likeTitle);
        QCOMPARE(symbol(ControlType::like), likeSymbol);
        QCOMPARE(isEnabled(ControlType::like), controlsEnabled);
        QCOMPARE(isEnabled(ControlType::shuffle), controlsEnabled);
        QCOMPARE(isEnabled(ControlType::repeating), controlsEnabled);
        // Copying a link and the explicit badge do not depend on the source and stay enabled in
        // each row.
        QVERIFY(isEnabled(ControlType::copyLink));
        QCOMPARE(isEnabled(NowPlayingTitleBadge::format), formatEnabled);
        QVERIFY(isEnabled(NowPlayingTitleBadge::explicit_));
    }

    void activitiesNeedTheirFeatureAndFullCalendarAccess_data()
    {
        QTest::addColumn<bool>("nowPlaying");
        QTest::addColumn<bool>("calendar");
        QTest::addColumn<int>("access");
        QTest::addColumn<QList<bool>>("enabled");   // none, nowPlaying, calendar, duo
        // Of the access values used here only 3 is enough. The duo needs both features, so it is
        // off in each row where either now playing or the calendar is off.
        QTest::newRow("both on, full access") << true << true << 3 << QList<bool>{true, true, true, true};
        QTest::newRow("write-only access") << true << true << 4 << QList<bool>{true, true, false, false};
        QTest::newRow("not determined") << true << true << 0 << QList<bool>{true, true, false, false};
        QTest::newRow("calendar off") << true << false << 3 << QList<bool>{true, true, false, false};
        QTest::newRow("now playing off") << false << true << 3 << QList<bool>{true, false, true, false};
    }
    void activitiesNeedTheirFeatureAndFullCalendarAccess()
    {
        QFETCH(bool, nowPlaying);
        QFETCH(bool, calendar);
        QFETCH(int, access);
        QFETCH(QList<bool>, enabled);
        Defaults::set(SettingsKeys::enableNowPlaying, nowPlaying);
        Defaults::set(SettingsKeys::enableCalendar, calendar);
        int asked = 0;
        // Counts how often access is asked; on a real system that question belongs to a feature
        // the user has switched on.
        setCalendarAuthorizationQuery([&] {
            ++asked;
            return access;
        });
        QList<bool> got;
        // The results are in the order of allCases, which has to match the order noted at the
        // "enabled" column.
        for (ExpandedActivity activity : allCases<ExpandedActivity>()) got << isEnabled(activity);
        QCOMPARE(got, enabled);
        if (!calendar) QCOMPARE(asked, 0);   // access is asked only once the feature is on
    }

    void specificDisplayShowsTheStoredChoice()
    {
        // With nothing stored the case falls back to its own title and the symbol "display", and
        // it cannot be chosen.
        QCOMPARE(title(DisplayType::specificDisplay), QStringLiteral("settings.general.displayType.specificDisplay"));
        QCOMPARE(symbol(DisplayType::specificDisplay), QStringLiteral("display"));
        QVERIFY(!isEnabled(DisplayType::specificDisplay));
        Defaults::set(SettingsKeys::showOnDisplayName, QStringLiteral("Écran Dell U2723QE"));
        // The stored symbol is handed through as it is; no check is made that such a symbol
        // exists.
        Defaults::set(SettingsKeys::showOnDisplaySymbol, QStringLiteral("no.such.symbol"));
        Defaults::set(SettingsKeys::showOnDisplayUUID, QString());
        QCOMPARE(title(DisplayType::specificDisplay), QStringLiteral("Écran Dell U2723QE"));
        QCOMPARE(symbol(DisplayType::specificDisplay), QStringLiteral("no.such.symbol"));
        QVERIFY(!isEnabled(DisplayType::specificDisplay));   // empty UUID
        // Any text will do, even one that is not in the form of a UUID: the check is for presence,
        // not for a matching screen.
        Defaults::set(SettingsKeys::showOnDisplayUUID, QStringLiteral("1E2C"));
        QVERIFY(isEnabled(DisplayType::specificDisplay));
    }

    void cameraHousingTest_data()
    {
        QTest::addColumn<ScreenInfo>("screen");
        QTest::addColumn<bool>("housing");
        // The two areas sit at the top edge (950 + 32 = 982) and leave a gap from 660 to 852, 192
        // points, where the housing would be.
        const QRectF left(0, 950, 660, 32), right(852, 950, 660, 32);
        QTest::newRow("notched") << screen(32, left, right) << true;
        QTest::newRow("no safe-area inset") << screen(0, left, right) << false;
        QTest::newRow("no left area") << screen(32, std::nullopt, right) << false;
        // An area of zero width counts as missing, though the optional holds a value.
        QTest::newRow("empty right area") << screen(32, left, QRectF(852, 950, 0, 32)) << false;
    }
    void cameraHousingTest()
    {
        QFETCH(ScreenInfo, screen);
        QFETCH(bool, housing);
        QCOMPARE(screenHasCameraHousing(screen), housing);
    }

    void builtInDisplaySymbolAsksTheBuiltInScreen()
    {
        // Works only because init() chose the simulated platform; with another implementation the
        // cast of a reference throws std::bad_cast.
        auto& screens = dynamic_cast<SimulatedScreens&>(Platform::current().get<Screens>());
        // An external screen only. The notebook symbol with a housing needs a built-in screen that
        // passes screenHasCameraHousing; no built-in screen and a built-in one without the housing
        // give the same plain symbol.
        screens.setScreens({screen(0, std::nullopt, std::nullopt, false)});
        QCOMPARE(symbol(DisplayType::builtInDisplay), QStringLiteral("laptopcomputer"));
        screens.setScreens({screen(32, QRectF(0, 950, 660, 32), QRectF(852, 950, 660, 32))});
        QCOMPARE(symbol(DisplayType::builtInDisplay), QStringLiteral("macbook"));
        screens.setScreens({screen(0, std::nullopt, std::nullopt)});
        QCOMPARE(symbol(DisplayType::builtInDisplay), QStringLiteral("laptopcomputer"));

        // Availability follows the panel probe, not the screen list (a closed lid).
        auto& probe = dynamic_cast<SimulatedBuiltInDisplay&>(Platform::current().get<BuiltInDisplay>());
        // The list again holds only the external screen and stays so through both checks, so the
        // change from enabled to disabled can come only from the probe.
        screens.setScreens({screen(0, std::nullopt, std::nullopt, false)});
        probe.setPresent(true);
        QVERIFY(isEnabled(DisplayType::builtInDisplay));
        probe.setPresent(false);
        QVERIFY(!isEnabled(DisplayType::builtInDisplay));
    }
};

QTEST_MAIN(SettingsEnumsTest)
#include "SettingsEnumsTest.moc"
