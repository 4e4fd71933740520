#include "Orvane/Hardware/SoundManager.h"
#include "Orvane/Onboarding/AccessibilityViewModel.h"
#include "Orvane/Onboarding/BluetoothViewModel.h"
#include "Orvane/Onboarding/CalendarPermissionViewModel.h"
#include "Orvane/Onboarding/IntroViewModel.h"
#include "Platform/Accessibility/AccessibilityTrust.h"
#include "Platform/Screens/Screens.h"
#include "Runtime/Scheduler.h"

#include <QSignalSpy>
#include <QTest>

#include <deque>

namespace {
// A random source that answers from a list, then repeats its last value.
struct ListRandom {
    std::shared_ptr<std::deque<double>> values;
    int* draws;
    double operator()() const
    {
        ++*draws;
        const double v = values->front();
        if (values->size() > 1) values->pop_front();
        return v;
    }
};

ScreenInfo screen(bool builtIn, bool notch)
{
    ScreenInfo s;
    s.builtIn = builtIn;
    s.frame = QRectF(0, 0, 1512, 982);
    if (notch) {
        s.safeAreaTop = 32;
        s.auxiliaryTopLeftArea = QRectF(0, 950, 660, 32);
        s.auxiliaryTopRightArea = QRectF(852, 950, 660, 32);
    }
    return s;
}
}

class OnboardingViewModelsTest : public QObject {
    Q_OBJECT
private slots:
    void randomDemoValueDrawsUntilFarEnough_data()
    {
        QTest::addColumn<QList<double>>("draws");
        QTest::addColumn<double>("lower");
        QTest::addColumn<double>("upper");
        QTest::addColumn<double>("current");
        QTest::addColumn<double>("expected");
        QTest::addColumn<int>("drawCount");
        // Minimum change 0.18 throughout.
        QTest::newRow("first draw far enough") << QList<double>{1.0} << 0.35 << 1.0 << 0.5 << 1.0 << 1;
        QTest::newRow("second draw after a near one") << QList<double>{0.25, 0.0} << 0.35 << 1.0 << 0.6 << 0.35 << 2;
        QTest::newRow("twelve near draws: the farther lower end") << QList<double>{0.4} << 0.35 << 1.0 << 0.7 << 0.35 << 12;
        QTest::newRow("twelve near draws: the farther upper end") << QList<double>{0.4} << 0.35 << 1.0 << 0.6 << 1.0 << 12;
        QTest::newRow("a tie takes the upper end") << QList<double>{0.5} << 0.0 << 1.0 << 0.5 << 1.0 << 12;
    }
    void randomDemoValueDrawsUntilFarEnough()
    {
        QFETCH(QList<double>, draws);
        QFETCH(double, lower);
        QFETCH(double, upper);
        QFETCH(double, current);
        QFETCH(double, expected);
        QFETCH(int, drawCount);
        int count = 0;
        ListRandom random{std::make_shared<std::deque<double>>(draws.begin(), draws.end()), &count};
        QCOMPARE(AccessibilityViewModel::randomDemoValue(lower, upper, current, 0.18, random), expected);
        QCOMPARE(count, drawCount);
    }

    void hasNotchAsksTheBuiltInScreenFirst_data()
    {
        QTest::addColumn<QList<ScreenInfo>>("screens");
        QTest::addColumn<bool>("expected");
        QTest::newRow("built-in with housing") << QList<ScreenInfo>{screen(true, true)} << true;
        QTest::newRow("built-in without, external with")
            << QList<ScreenInfo>{screen(false, true), screen(true, false)} << false;
        QTest::newRow("no built-in, one passes") << QList<ScreenInfo>{screen(false, false), screen(false, true)} << true;
        QTest::newRow("no built-in, none passes") << QList<ScreenInfo>{screen(false, false)} << false;
        QTest::newRow("no screens") << QList<ScreenInfo>{} << false;
        ScreenInfo emptyArea = screen(true, true);
        emptyArea.auxiliaryTopRightArea = QRectF();
        QTest::newRow("an empty side area fails") << QList<ScreenInfo>{emptyArea} << false;
    }
    void hasNotchAsksTheBuiltInScreenFirst()
    {
        QFETCH(QList<ScreenInfo>, screens);
        QFETCH(bool, expected);
        QCOMPARE(AccessibilityViewModel::hasNotch(screens), expected);
    }

    void calendarAppTakesExactlyItsRawValues()
    {
        using App = CalendarPermissionViewModel::CalendarApp;
        QCOMPARE(CalendarPermissionViewModel::calendarApp("calendar"), std::optional(App::calendar));
        QCOMPARE(CalendarPermissionViewModel::calendarApp("fantastical"), std::optional(App::fantastical));
        QCOMPARE(CalendarPermissionViewModel::calendarApp("notionCalendar"), std::optional(App::notionCalendar));
        for (const char* other : {"Notion", "", "Calendar", "notioncalendar"})
            QVERIFY2(!CalendarPermissionViewModel::calendarApp(other), other);
    }

    // The demonstration's timeline, with a volume cycle that did not mute in its first two steps.
    void demonstrationFollowsItsTimeline()
    {
        ManualScheduler scheduler;
        SimulatedAccessibilityTrust trust;
        // Brightness levels far apart, then the switch, then volume draws that keep away from 0.
        int draws = 0;
        ListRandom random{std::make_shared<std::deque<double>>(std::deque<double>{
                              0.0, 1.0, 0.0, 1.0,   // brightness: 0.35, 1.0, 0.35, 1.0
                              0.0,                  // the switch: volume 0.1
                              0.9, 0.6,             // step 1: coin "level", level 0.64
                              0.9, 0.0,             // step 2: coin "level", level 0.1
                              1.0}),                // after the mute: 1.0
                          &draws};
        AccessibilityViewModel model({scheduler, trust, {}, random}, true);
        model.startDemo();
        QCOMPARE(model.demoProgress(), 0.72);
        QCOMPARE(model.demoKind(), QStringLiteral("brightness"));
        const QList<double> brightness{0.35, 1.0, 0.35, 1.0};
        // Each moment is checked just before and just after it.
        double now = 0;
        const auto until = [&](double t) {
            scheduler.advance(t - 0.01 - now);
            now = t - 0.01;
        };
        const auto past = [&](double t) {
            scheduler.advance(t + 0.01 - now);
            now = t + 0.01;
        };
        for (int step = 0; step < 4; ++step) {
            until(2.0 * (step + 1));
            QCOMPARE(model.demoValueIndex(), step);
            past(2.0 * (step + 1));   // at 2, 4, 6 and 8 s
            QCOMPARE(model.demoProgress(), brightness[step]);
        }
        until(8.8);
        QVERIFY(model.hasDemoNotification());
        past(8.8);
        QVERIFY(!model.hasDemoNotification());
        until(9.15);
        QCOMPARE(model.demoKind(), QStringLiteral("brightness"));
        past(9.15);
        QVERIFY(model.hasDemoNotification());
        QCOMPARE(model.demoKind(), QStringLiteral("volume"));
        QCOMPARE(model.demoValueIndex(), 0);
        QVERIFY(!model.demoIsMuted());

        scheduler.advance(2.0);
        QCOMPARE(model.demoProgress(), 0.64);
        scheduler.advance(2.0);
        QCOMPARE(model.demoProgress(), 0.1);
        QVERIFY(!model.demoIsMuted());
        scheduler.advance(2.0);   // the third step mutes
        QCOMPARE(model.demoProgress(), 0.0);
        QVERIFY(model.demoIsMuted());
        scheduler.advance(2.0);   // after a mute, a level again
        QCOMPARE(model.demoProgress(), 1.0);
        QVERIFY(!model.demoIsMuted());

        model.stop();
        const double level = model.demoProgress();
        scheduler.advance(20);
        QCOMPARE(model.demoProgress(), level);
        QCOMPARE(scheduler.pendingCount(), 0);
    }

    void continueAsksOnlyWhenNotTrusted()
    {
        ManualScheduler scheduler;
        SimulatedAccessibilityTrust trust;
        int asked = 0;
        const auto make = [&] {
            return std::make_unique<AccessibilityViewModel>(
                AccessibilityViewModel::Services{scheduler, trust, [&] { ++asked; }, [] { return 0.5; }}, false);
        };
        // Trusted: on at once, nothing asked.
        {
            auto model = make();
            QSignalSpy wentOn(model.get(), &AccessibilityViewModel::wentOn);
            model->continueAction();
            QCOMPARE(wentOn.count(), 1);
            scheduler.runUntilIdle();
            QCOMPARE(asked, 0);
        }
        trust.setTrusted(false);
        // Untrusted: asks, waits, and the application becoming active ends the wait.
        {
            auto model = make();
            QSignalSpy wentOn(model.get(), &AccessibilityViewModel::wentOn);
            model->continueAction();
            scheduler.runUntilIdle();
            QCOMPARE(asked, 1);
            QVERIFY(model->isWaitingForAccessibilityReturn());
            QVERIFY(!model->acceptsClicks());
            model->continueAction();   // takes no clicks
            scheduler.advance(5);
            QCOMPARE(wentOn.count(), 0);
            model->handleDidBecomeActive();
            QCOMPARE(wentOn.count(), 1);
            QVERIFY(!model->isWaitingForAccessibilityReturn());
            model->handleDidBecomeActive();   // not waiting: nothing
            QCOMPARE(wentOn.count(), 1);
        }
        // Untrusted: trust arriving ends the wait within a second.
        {
            auto model = make();
            QSignalSpy wentOn(model.get(), &AccessibilityViewModel::wentOn);
            model->continueAction();
            scheduler.advance(2.5);
            trust.setTrusted(true);
            scheduler.advance(0.5);
            QCOMPARE(wentOn.count(), 1);
            QVERIFY(!model->isWaitingForAccessibilityReturn());
            trust.setTrusted(false);
        }
        // Untrusted and no answer: after 10 s the button goes on without asking again.
        {
            auto model = make();
            QSignalSpy wentOn(model.get(), &AccessibilityViewModel::wentOn);
            model->continueAction();
            scheduler.runUntilIdle();
            const int askedBefore = asked;
            scheduler.advance(9.9);
            QVERIFY(!model->acceptsClicks());
            scheduler.advance(0.1);
            QVERIFY(model->acceptsClicks());
            QVERIFY(model->isWaitingForAccessibilityReturn());
            model->continueAction();
            scheduler.runUntilIdle();
            QCOMPARE(wentOn.count(), 1);
            QCOMPARE(asked, askedBefore);   // nothing more asked
            QCOMPARE(scheduler.pendingCount(), 0);
        }
    }

    void carouselTicksEveryThreeSecondsUntilContinue()
    {
        ManualScheduler scheduler;
        int requests = 0;
        BluetoothViewModel model(scheduler, [&] { ++requests; });
        model.startCarousel();
        QCOMPARE(model.currentIndex(), 0);
        for (int expected : {1, 2, 3, 4, 0}) {
            scheduler.advance(2.999);
            QCOMPARE(model.currentIndex(), (expected + 4) % 5);
            scheduler.advance(0.001);   // 3, 6, 9, 12, 15 s
            QCOMPARE(model.currentIndex(), expected);
        }
        scheduler.advance(3);
        QSignalSpy wentOn(&model, &BluetoothViewModel::wentOn);
        model.continueAction();
        QCOMPARE(requests, 1);
        QCOMPARE(wentOn.count(), 1);
        scheduler.advance(30);
        QCOMPARE(model.currentIndex(), 1);   // no tick after Continue
        QCOMPARE(scheduler.pendingCount(), 0);
    }

    void calendarContinueWaitsForOneAnswer()
    {
        QList<std::function<void(bool)>> pending;
        auto model = std::make_unique<CalendarPermissionViewModel>(
            [&](std::function<void(bool)> done) { pending.append(std::move(done)); });
        QSignalSpy wentOn(model.get(), &CalendarPermissionViewModel::wentOn);

        model->continueAction();
        model->continueAction();   // a second press while asking is not taken
        QCOMPARE(pending.size(), 1);
        QVERIFY(model->isRequesting());
        QCOMPARE(wentOn.count(), 0);   // the page waits for the answer
        pending.takeFirst()(false);    // denied: on all the same
        QCOMPARE(wentOn.count(), 1);
        QVERIFY(!model->isRequesting());

        // The page closed while asking (a reset): its answer opens nothing.
        model->continueAction();
        model->stop();
        pending.takeFirst()(true);
        QCOMPARE(wentOn.count(), 1);
        // Or gone altogether.
        auto second = std::make_unique<CalendarPermissionViewModel>(
            [&](std::function<void(bool)> done) { pending.append(std::move(done)); });
        second->continueAction();
        second.reset();
        pending.takeFirst()(true);
    }

    void introEntersOnTheJinglesTimeline_data()
    {
        QTest::addColumn<bool>("withJingle");
        QTest::addColumn<QList<double>>("times");
        QTest::newRow("jingle delayed 0.15 s") << true << QList<double>{0.185, 0.35, 0.935, 1.435, 1.685};
        QTest::newRow("no jingle") << false << QList<double>{0.035, 0.2, 0.785, 1.285, 1.535};
    }
    void introEntersOnTheJinglesTimeline()
    {
        QFETCH(bool, withJingle);
        QFETCH(QList<double>, times);
        ManualScheduler scheduler;
        Scheduler::setMain(&scheduler);
        auto output = SoundOutput::create(Platform::Mode::simulated);
        SoundManager sounds(*output, scheduler);
        IntroViewModel model({scheduler, withJingle ? &sounds : nullptr, {}});
        model.startIntro();
        double now = 0;
        for (int i = 0; i < 5; ++i) {
            scheduler.advance(times[i] - 0.005 - now);
            QVERIFY2(!model.entered()[size_t(i)], qPrintable(QString::number(i)));
            scheduler.advance(0.01);
            QVERIFY2(model.entered()[size_t(i)], qPrintable(QString::number(i)));
            now = times[i] + 0.005;
        }
        // Appearing again starts over from nothing.
        model.startIntro();
        QCOMPARE(model.entered(), (std::array<bool, 5>{}));
        scheduler.advance(0.5);
        model.stopIntro();
        QCOMPARE(model.entered(), (std::array<bool, 5>{}));
        scheduler.advance(5);
        QCOMPARE(model.entered(), (std::array<bool, 5>{}));
        Scheduler::setMain(nullptr);
    }

    void hoverLightsTheHeaderForAWhile()
    {
        ManualScheduler scheduler;
        IntroViewModel model({scheduler, nullptr, {}});
        model.handleHover(true);
        scheduler.advance(4.0);
        model.handleHover(false);
        QVERIFY(!model.isHovering());
        model.handleHover(true);   // a new entry restarts the 4.75 s
        scheduler.advance(4.74);
        QVERIFY(model.isHovering());
        scheduler.advance(0.02);
        QVERIFY(!model.isHovering());
    }
};

QTEST_MAIN(OnboardingViewModelsTest)
#include "OnboardingViewModelsTest.moc"
