/*
 * Qt Test cases for the lock screen layer, run without a display or real media. Static functions
 * are called with a LockViewInputs value and their results compared: layout numbers and visibility
 * from LockViewModel, widget maps from LockScreenWidgetContent, card styling from
 * LockNowPlayingLook. The later cases build a live LockViewModel with callbacks into a Recorder
 * and a ManualScheduler. There the order matters: set inputs, let the view appear, then run the
 * scheduler, because visibility reports are delivered on a later turn while poll calls happen at
 * once.
 */
#include "Orvane/Effects/Motion.h"
#include "Orvane/LockScreen/LockNowPlayingLook.h"
#include "Orvane/LockScreen/LockScreenWidgetContent.h"
#include "Orvane/LockScreen/LockViewModel.h"
#include "Runtime/Scheduler.h"

#include <QtTest>

#include <cmath>
#include <limits>

namespace {
// What the layer asked of the media poll and what it reported, in order.
struct Recorder {
    // Both source flags feed the "is anyone still polling" query below. The model changes
    // hasLockscreenSource through the first callback, while a test sets otherSource by hand to
    // stand for another user of the poll.
    QStringList calls;
    bool hasLockscreenSource = false;
    bool otherSource = false;
    QList<bool> reports;

    // The lambdas capture this, so the Recorder must stay in place and outlive the model holding
    // them. The tests declare it before the model, which means it is destroyed after it.
    LockViewModel::MediaPolling polling()
    {
        // The list is positional: set or clear the lock screen source, ask whether any source is
        // left, start, stop, idle. The last three take no arguments and return nothing, so
        // swapping two would still compile and merely log the wrong word. The query writes nothing
        // to calls, so expected lists show commands but not questions.
        return {
            [this](bool insert) { hasLockscreenSource = insert; calls << (insert ? "insert" : "remove"); },
            [this] { return hasLockscreenSource || otherSource; },
            [this] { calls << "start"; },
            [this] { calls << "stop"; },
            [this] { calls << "idle"; },
        };
    }
    LockViewModel::WidgetReport report()
    {
        // Appends rather than overwrites, so a test can detect a repeated report as well as a
        // wrong one.
        return [this](bool visible) { reports << visible; };
    }
};

// Baseline that the cases alter one field at a time. Fields not set here keep their LockViewInputs
// defaults, and several cases lean on those, for example battery, focus and now playing being
// allowed while calendar is not. Changing a default can therefore break tests that never mention
// the field.
LockViewInputs quiet()
{
    // Nothing to show: every top-row widget without content, nothing playing.
    LockViewInputs in;
    in.mainScreenHeight = 982;
    in.isVisible = true;
    return in;
}
}   // namespace

// Qt Test runs the private slots as test functions. A slot named with the suffix _data is not a
// test itself: it fills the table for the slot of the same name, which then runs once per row.
class LockViewModelTest : public QObject {
    Q_OBJECT
private slots:
    void screenHeight_data()
    {
        QTest::addColumn<QVariant>("main");
        QTest::addColumn<double>("height");
        // A missing display and an unusable height have different fallbacks: no value gives 1,
        // whereas NaN gives 10. NaN needs its own row because ordinary comparisons with it are
        // false.
        QTest::newRow("no main display") << QVariant() << 1.0;
        QTest::newRow("not finite") << QVariant(std::numeric_limits<double>::quiet_NaN()) << 10.0;
        QTest::newRow("10 points or less") << QVariant(10.0) << 10.0;
        QTest::newRow("a real screen") << QVariant(982.0) << 982.0;
    }
    void screenHeight()
    {
        QFETCH(QVariant, main);
        QFETCH(double, height);
        const auto value = main.isValid() ? std::optional<double>(main.toDouble()) : std::nullopt;
        QCOMPARE(LockViewModel::screenHeight(value), height);
    }

    void topPaddingFollowsTheClock()
    {
        // With the clock the padding is 0.265 of the height, 982 * 0.265 = 260.23; without it
        // 0.0875, 982 * 0.0875 = 85.925. qFuzzyCompare absorbs the rounding of the product.
        QVERIFY(qFuzzyCompare(LockViewModel::topPadding(982, true), 260.23));
        QVERIFY(qFuzzyCompare(LockViewModel::topPadding(982, false), 85.925));
    }

    void bottomInset_data()
    {
        QTest::addColumn<int>("accounts");
        QTest::addColumn<bool>("message");
        QTest::addColumn<bool>("avatar");
        QTest::addColumn<double>("offset");
        QTest::addColumn<double>("inset");
        // A single account with a picture and no message uses 0.21 of the height: 982 * 0.21 =
        // 206.22. The next two rows add the offset in points on top, so 40 gives 246.22 and -40
        // gives 166.22.
        QTest::newRow("one account, picture") << 1 << false << true << 0.0 << 206.22;
        QTest::newRow("offset raises") << 1 << false << true << 40.0 << 246.22;
        QTest::newRow("offset lowers") << 1 << false << true << -40.0 << 166.22;
        QTest::newRow("message wins over no picture") << 1 << true << false << 0.0 << 982 * 0.25;
        QTest::newRow("neither message nor picture") << 1 << false << false << 0.0 << 982 * 0.14;
        // This row has a message too, yet gets 0.1975 and not the 0.25 of the single account case,
        // so the message share does not carry over to two accounts. The shares do not grow with
        // the count either: three accounts use 0.255 and four are back at 0.1975.
        QTest::newRow("two accounts") << 2 << true << true << 0.0 << 982 * 0.1975;
        QTest::newRow("three accounts") << 3 << false << true << 0.0 << 982 * 0.255;
        QTest::newRow("four accounts") << 4 << false << true << 0.0 << 982 * 0.1975;
    }
    void bottomInset()
    {
        QFETCH(int, accounts);
        QFETCH(bool, message);
        QFETCH(bool, avatar);
        QFETCH(double, offset);
        QFETCH(double, inset);
        LockViewInputs in;
        in.userAccountCount = accounts;
        in.hasMessage = message;
        in.hasAvatar = avatar;
        in.nowPlayingWidgetOffset = offset;
        // Compares with an absolute tolerance, since the expected values are themselves rounded
        // products. On failure the message prints the computed inset with six decimals.
        QVERIFY2(std::abs(LockViewModel::nowPlayingBottomInset(982, in) - inset) < 1e-9,
                 qPrintable(QString::number(LockViewModel::nowPlayingBottomInset(982, in), 'f', 6)));
    }

    // The strip stands by settings and access alone; content is a separate test.
    void stripAndContent()
    {
        LockViewInputs in = quiet();
        // Battery, connectivity and focus are switched off so that they cannot hold the strip up
        // by themselves. What remains is calendar, whose authorization value 2 does not count, and
        // then weather, whose value 3 does.
        in.allowBattery = in.allowConnectivity = in.allowFocus = false;
        in.allowCalendar = true;   // without full access
        in.calendarAuthorization = 2;
        QVERIFY(!LockViewModel::showsStrip(in));
        in.weatherAuthorization = 3;
        in.allowWeather = true;
        QVERIFY(LockViewModel::showsStrip(in));

        LockViewInputs battery = quiet();
        battery.allowConnectivity = battery.allowFocus = false;
        QVERIFY(LockViewModel::showsStrip(battery));   // an empty strip stands
        QVERIFY(!LockViewModel::hasWidgetContent(battery));
        battery.remainingTime = 45;
        QVERIFY(LockViewModel::hasWidgetContent(battery));
        // The remaining time of 45 is still set here, so this shows that a widget's data counts as
        // content only while its setting is on.
        battery.allowBattery = false;
        QVERIFY(!LockViewModel::hasWidgetContent(battery));

        LockViewInputs weather = quiet();
        weather.allowWeather = true;
        weather.hasWeather = true;
        weather.weatherAuthorization = 4;   // when in use only
        QVERIFY(!LockViewModel::hasWidgetContent(weather));
        weather.weatherAuthorization = 3;
        QVERIFY(LockViewModel::hasWidgetContent(weather));
    }

    void showsAnyWidget()
    {
        LockViewInputs in = quiet();
        // The strip settings are at their defaults here, and a strip without content does not
        // count as a widget on show.
        QVERIFY(!LockViewModel::showsAnyWidget(in, true));
        // The now-playing term asks only whether the card may show.
        in.mediaIsHidden = false;
        QVERIFY(LockViewModel::showsAnyWidget(in, true));
        QVERIFY(!LockViewModel::showsAnyWidget(in, false));
        in.isVisible = false;
        QVERIFY(!LockViewModel::showsAnyWidget(in, true));
        in.isVisible = true;
        in.allowNowPlaying = false;
        QVERIFY(!LockViewModel::showsAnyWidget(in, true));
        // The card is still barred by its setting, so the true result comes from focus alone. An
        // active focus counts as content even though no focus mode has been supplied.
        in.isFocus = true;
        QVERIFY(LockViewModel::showsAnyWidget(in, true));
        // The card itself waits for the view to appear.
        in.allowNowPlaying = true;
        QVERIFY(!LockViewModel::showsNowPlaying(in, false));
        QVERIFY(LockViewModel::showsNowPlaying(in, true));
    }

    void battery_data()
    {
        QTest::addColumn<QVariant>("minutes");
        QTest::addColumn<QString>("text");
        QTest::newRow("unknown") << QVariant() << QString();
        // Zero is a valid QVariant, so it reaches the widget as a real value of 0 minutes, unlike
        // the unknown row, which leaves the field unset. Both must hide the widget.
        QTest::newRow("zero hides") << QVariant(0) << QString();
        QTest::newRow("59m") << QVariant(59) << "59m";
        // Whole hours drop the minutes part: 60 gives "1h" and not "1h 0m", while 61 gives "1h
        // 1m".
        QTest::newRow("1h") << QVariant(60) << "1h";
        QTest::newRow("1h 1m") << QVariant(61) << "1h 1m";
    }
    void battery()
    {
        QFETCH(QVariant, minutes);
        QFETCH(QString, text);
        LockViewInputs in = quiet();
        if (minutes.isValid()) in.remainingTime = minutes.toInt();
        const QVariantMap widget = LockScreenWidgetContent::battery(in);
        // The expected text doubles as the visibility expectation: an empty text in the table
        // means the widget must not be shown.
        QCOMPARE(widget.value("shown").toBool(), !text.isEmpty());
        QCOMPARE(widget.value("text").toString(), text);
    }

    void batterySymbolFollowsCharging()
    {
        LockViewInputs in = quiet();
        in.remainingTime = 90;
        in.deviceSymbol = "laptopcomputer";
        QCOMPARE(LockScreenWidgetContent::battery(in).value("symbol").toString(), "laptopcomputer");
        QCOMPARE(LockScreenWidgetContent::battery(in).value("symbolSize").toDouble(), 16.0);
        // Charging replaces the device symbol even though deviceSymbol is still set, and the size
        // changes with it, from 16 to 15.
        in.isCharging = true;
        QCOMPARE(LockScreenWidgetContent::battery(in).value("symbol").toString(), "bolt.fill");
        QCOMPARE(LockScreenWidgetContent::battery(in).value("symbolSize").toDouble(), 15.0);
    }

    void connectivity()
    {
        // Halves round up: 0.125 is 12.5 percent and becomes 13, where truncation or rounding to
        // even would give 12.
        QCOMPARE(LockScreenWidgetContent::percent(0.125), 13);
        QCOMPARE(LockScreenWidgetContent::percent(0.12), 12);
        LockViewInputs in = quiet();
        in.stateSymbolName = "homepod.fill";
        QVERIFY(!LockScreenWidgetContent::connectivity(in).value("shown").toBool());   // not AirPods
        in.isAirPods = true;
        in.stateSymbolName = "airpodspro";
        QVariantMap widget = LockScreenWidgetContent::connectivity(in);
        QVERIFY(widget.value("shown").toBool());
        QVERIFY(!widget.value("hasLevel").toBool());   // the symbol alone
        in.headphoneBatteryLevel = 0.125;
        widget = LockScreenWidgetContent::connectivity(in);
        QCOMPARE(widget.value("level").toInt(), 13);
        // The map carries the level twice: rounded for display as 13, and unrounded as 0.125 in
        // levelKey. Two levels that round to the same percentage thus still have different keys.
        QCOMPARE(widget.value("levelKey").toDouble(), 0.125);
    }

    void focus()
    {
        LockViewInputs in = quiet();
        in.isFocus = true;
        QVariantMap widget = LockScreenWidgetContent::focus(in);
        QVERIFY(widget.value("shown").toBool());   // an empty padded element
        QVERIFY(!widget.value("hasContent").toBool());
        in.focusMode = FocusManager::FocusMode{"com.example.reading", "book.fill", "systemOrange", std::nullopt,
                                               std::nullopt};
        widget = LockScreenWidgetContent::focus(in);
        QCOMPARE(widget.value("symbol").toString(), "book.fill");
        // Without a rawName the name stays empty; the mode's identifier is not used as a
        // substitute.
        QCOMPARE(widget.value("name").toString(), QString());
        in.focusMode->rawName = "Reading <b>";
        // The name passes through character for character, so whatever displays it receives the
        // angle brackets as they were typed.
        QCOMPARE(LockScreenWidgetContent::focus(in).value("name").toString(), "Reading <b>");
        in.allowFocus = false;
        QVERIFY(!LockScreenWidgetContent::focus(in).value("shown").toBool());
    }

    void calendar()
    {
        LockViewInputs in = quiet();
        in.eventStart = QDateTime::currentDateTime().addSecs(3600);
        in.eventShortTitle = "Design review";
        QVERIFY(!LockScreenWidgetContent::calendar(in).value("shown").toBool());   // setting off
        in.allowCalendar = true;
        QCOMPARE(LockScreenWidgetContent::calendar(in).value("title").toString(), "Design review");
        // The title is still set, so this shows that the event start decides whether the widget
        // appears.
        in.eventStart.reset();
        QVERIFY(!LockScreenWidgetContent::calendar(in).value("shown").toBool());
    }

    void weather_data()
    {
        QTest::addColumn<int>("style");
        QTest::addColumn<bool>("raining");
        QTest::addColumn<bool>("complete");
        QTest::addColumn<QString>("content");
        QTest::addColumn<QString>("symbol");
        QTest::newRow("conditions") << int(WeatherStyle::conditions) << false << true << "conditions" << "cloud.sun.fill";
        // The incomplete rows expect an empty content and symbol, although the test sets a
        // condition symbol and a precipitation chance for them as well. In particular, rain
        // without a line does not fall back to the chance of 40.
        QTest::newRow("conditions without temperature") << int(WeatherStyle::conditions) << false << false << "" << "";
        QTest::newRow("sunset") << int(WeatherStyle::sun) << false << true << "sun" << "sunset.fill";
        QTest::newRow("no sun event") << int(WeatherStyle::sun) << false << false << "" << "";
        QTest::newRow("chance") << int(WeatherStyle::precipitation) << false << true << "chance" << "umbrella.fill";
        QTest::newRow("rain line") << int(WeatherStyle::precipitation) << true << true << "rain" << "cloud.rain.fill";
        QTest::newRow("rain without a line") << int(WeatherStyle::precipitation) << true << false << "" << "";
    }
    void weather()
    {
        QFETCH(int, style);
        QFETCH(bool, raining);
        QFETCH(bool, complete);
        QFETCH(QString, content);
        QFETCH(QString, symbol);
        LockViewInputs in = quiet();
        in.allowWeather = true;
        in.weatherAuthorization = 3;
        in.hasWeather = true;
        // The style travels through the table as an int, so the enum needs no metatype
        // registration, and is cast back here.
        in.weatherStyle = WeatherStyle(style);
        in.isRaining = raining;
        in.conditionSymbol = "cloud.sun.fill";
        in.precipitationChance = 40;
        // Fills in the data for all three styles at once. A row's content therefore depends on its
        // style and the rain flag, not on which optional happens to be set.
        if (complete) {
            in.temperature = 21;
            // Times are taken relative to now, so the event lies ahead whenever the test runs.
            in.nextSunEvent = Sun{SunType::sunset, QDateTime::currentDateTime().addSecs(600)};
            in.rainLine = CalendarConditionPresentation{"cloud.rain.fill", "Rain", false, true, true};
        }
        const QVariantMap widget = LockScreenWidgetContent::weather(in);
        QVERIFY(widget.value("shown").toBool());   // an empty element still stands
        QCOMPARE(widget.value("content").toString(), content);
        QCOMPARE(widget.value("symbol").toString(), symbol);
        in.weatherAuthorization = 2;
        QVERIFY(!LockScreenWidgetContent::weather(in).value("shown").toBool());
    }

    void sunrise()
    {
        LockViewInputs in = quiet();
        in.allowWeather = true;
        in.weatherAuthorization = 3;
        in.hasWeather = true;
        in.weatherStyle = WeatherStyle::sun;
        in.nextSunEvent = Sun{SunType::sunrise, QDateTime::currentDateTime().addSecs(600)};
        QCOMPARE(LockScreenWidgetContent::weather(in).value("symbol").toString(), "sunrise.fill");
    }

    void looks_data()
    {
        QTest::addColumn<int>("version");
        QTest::addColumn<int>("style");
        QTest::addColumn<bool>("dark");
        QTest::addColumn<bool>("white");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<double>("radius");
        QTest::addColumn<QString>("blend");
        QTest::addColumn<QVariant>("variant");
        QTest::addColumn<QString>("scheme");
        QTest::addColumn<double>("outerOpacity");
        const auto glass = int(NowPlayingStyle::glass), clear = int(NowPlayingStyle::clear),
                   frosted = int(NowPlayingStyle::frosted);
        // In the last column -1 means that no outer border is expected; looks() tests for a value
        // of at least 0. An invalid variant and an empty scheme likewise stand for unset
        // optionals.
        QTest::newRow("15 glass: legacy") << 15 << glass << true << false << "legacy" << 28.0 << "plusLighter" << QVariant() << "" << 0.5;
        QTest::newRow("15 clear, light: legacy") << 15 << clear << false << true << "legacy" << 28.0 << "plusDarker" << QVariant() << "" << 0.5;
        // On glass the white flag decides and the dark flag does not: dark is true here, yet the
        // result is variant 2, scheme "light" and plusDarker. The next row has both flags false
        // and gets variant 5, "dark" and plusLighter.
        QTest::newRow("26 glass over white") << 26 << glass << true << true << "glass" << 30.0 << "plusDarker" << QVariant(2) << "light" << -1.0;
        QTest::newRow("26 glass over dark") << 26 << glass << false << false << "glass" << 30.0 << "plusLighter" << QVariant(5) << "dark" << -1.0;
        QTest::newRow("26 clear over white") << 26 << clear << true << true << "clear" << 30.0 << "plusDarker" << QVariant() << "light" << -1.0;
        // Frosted on 26 goes the other way and follows the dark flag: white is true, but the blend
        // is still plusLighter. On 27 the same style is treated as glass.
        QTest::newRow("26 frosted dark") << 26 << frosted << true << true << "frosted" << 30.0 << "plusLighter" << QVariant() << "" << 0.75;
        QTest::newRow("26 frosted light") << 26 << frosted << false << false << "frosted" << 30.0 << "plusDarker" << QVariant() << "" << 0.5;
        QTest::newRow("27 frosted is glass") << 27 << frosted << true << false << "glass" << 30.0 << "plusLighter" << QVariant(5) << "dark" << -1.0;
    }
    void looks()
    {
        QFETCH(int, version);
        QFETCH(int, style);
        QFETCH(bool, dark);
        QFETCH(bool, white);
        QFETCH(QString, kind);
        QFETCH(double, radius);
        QFETCH(QString, blend);
        QFETCH(QVariant, variant);
        QFETCH(QString, scheme);
        QFETCH(double, outerOpacity);
        const auto look = LockNowPlayingLook::choose(version, NowPlayingStyle(style), dark, white);
        QCOMPARE(LockNowPlayingLook::kindName(look.kind), kind);
        QCOMPARE(look.cornerRadius, radius);
        QCOMPARE(look.playerBlendMode, blend);
        QCOMPARE(look.glassVariant ? QVariant(*look.glassVariant) : QVariant(), variant);
        QCOMPARE(look.colorScheme.value_or(QString()), scheme);
        QCOMPARE(look.outerBorder.has_value(), outerOpacity >= 0);
        if (look.outerBorder) {
            QCOMPARE(look.outerBorder->opacity, outerOpacity);
            // The outer border sits a quarter point outside the card, so its radius grows by the
            // same amount: 28 becomes 28.25 and 30 becomes 30.25. The inner border keeps the
            // card's own radius.
            QCOMPARE(look.outerBorder->cornerRadius, radius + 0.25);
            QCOMPARE(look.innerBorder->cornerRadius, radius);
        }
    }

    // Appearing starts the poll and reports; switching the setting off while on
    // screen leaves the poll until the layer goes; going always reports false.
    void appearanceDrivesPollAndReport()
    {
        ManualScheduler scheduler;
        Recorder rec;
        LockViewModel model(rec.polling(), rec.report(), scheduler);
        LockViewInputs in = quiet();
        in.mediaIsHidden = false;
        model.setInputs(in);
        QVERIFY(!model.showsAnyWidget());   // not yet appeared
        QVERIFY(!model.showsNowPlaying());

        model.handleAppear();
        // The source is inserted before the poll is started, because the model decides between
        // start and stop by asking whether any source is left after its own change.
        QCOMPARE(rec.calls, (QStringList{"idle", "insert", "start"}));
        QVERIFY(rec.reports.isEmpty());   // the report runs on the next turn
        scheduler.runUntilIdle();
        QCOMPARE(rec.reports, (QList<bool>{true}));

        in.allowNowPlaying = false;
        model.setInputs(in);
        scheduler.runUntilIdle();
        QCOMPARE(rec.reports, (QList<bool>{true, false}));
        QVERIFY(rec.hasLockscreenSource);   // still polled while on screen
        in.isFocus = true;   // the report changes, one report per change
        model.setInputs(in);
        // Setting equal inputs twice before the scheduler runs must still yield one further
        // report, as the list below shows.
        model.setInputs(in);
        scheduler.runUntilIdle();
        QCOMPARE(rec.reports, (QList<bool>{true, false, true}));

        rec.calls.clear();
        model.handleDisappear();
        QCOMPARE(rec.calls, (QStringList{"remove", "stop"}));
        // Checked before the scheduler runs: the closing false is sent directly from
        // handleDisappear, not on the next turn. The total of four then proves that no late report
        // follows it.
        QCOMPARE(rec.reports.last(), false);
        scheduler.runUntilIdle();
        QCOMPARE(rec.reports.size(), 4);
    }

    void pollKeepsRunningForOtherSources()
    {
        ManualScheduler scheduler;
        Recorder rec;
        rec.otherSource = true;   // the expanded notch polls too
        LockViewModel model(rec.polling(), rec.report(), scheduler);
        LockViewInputs in = quiet();
        // The layer is not visible, so appearing removes its own source instead of inserting it.
        // The query still answers true because of otherSource, hence "start" and not "stop".
        in.isVisible = false;
        model.setInputs(in);
        model.handleAppear();
        QCOMPARE(rec.calls, (QStringList{"idle", "remove", "start"}));
    }

    void cardMotionFollowsItsKeys()
    {
        ManualScheduler scheduler;
        Recorder rec;
        LockViewModel model(rec.polling(), rec.report(), scheduler);
        LockViewInputs in = quiet();
        model.setInputs(in);
        model.handleAppear();
        // With no change to the card since appearing, the motion carries a delay of 0.075.
        QCOMPARE(model.nowPlayingMotion().value("delay").toDouble(), 0.075);
        in.mediaIsHidden = false;
        model.setInputs(in);
        // Copied before the inputs change again, because the model's motion depends on the latest
        // change. It is read straight after setInputs, with no scheduler turn in between.
        const QVariantMap coming = model.nowPlayingMotion();
        in.mediaIsHidden = true;
        model.setInputs(in);
        const QVariantMap going = model.nowPlayingMotion();
        QVERIFY(coming != going);
        QCOMPARE(going, Motion::spring(0.25, 1.0));
        QCOMPARE(coming, Motion::springDuration(0.6, 0.3));
    }
};

// Runs on a QCoreApplication, so no display is needed. The .moc include below is required because
// the Q_OBJECT class is defined in a source file, and its generated meta-object code must be
// compiled where the class is visible.
QTEST_GUILESS_MAIN(LockViewModelTest)
#include "LockViewModelTest.moc"
