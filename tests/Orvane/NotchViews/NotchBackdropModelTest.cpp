#include "Orvane/Notch/NotchFixture.h"

#include "Orvane/NotchViews/NotchBackdropModel.h"
#include "Runtime/Animation.h"

#include <QTest>

#include <functional>

Q_DECLARE_METATYPE(Animation)

// What the backdrop draws from, and the motion its view takes a change with.
class NotchBackdropModelTest : public QObject {
    Q_OBJECT

    struct BackdropFixture {
        NotchFixture notch;
        std::unique_ptr<NotchController> controller;
        NotchBackdropModel model;

        BackdropFixture()
        {
            notch.setScreens({NotchScreens::housing(NotchScreens::builtIn, true, true, 0)});
            controller = std::make_unique<NotchController>(
                NotchScreens::builtIn, NotchEnvironment{notch.scheduler, notch.screens, notch.settings, notch.neighbours});
            if (const auto s = controller->screen()) controller->updateNotchGeometry(*s);
            controller->setIsVisible(true);
            model.setController(controller.get());
            notch.scheduler.runUntilIdle();
        }
        Animation motion() const { return Transaction::animationFor(&model, QStringLiteral("values")); }
    };

private slots:
    // A vertical swipe moves the blur with the backdrop's own critically damped
    // spring whatever animation the change came with: the drag's, the bouncy
    // spring-back after a swipe, none, or an explicit "no animation".
    void swipesTakeTheBackdropSpring_data()
    {
        QTest::addColumn<int>("carried");   // 0: no transaction, 1: withoutAnimation, 2: the animation below
        QTest::addColumn<Animation>("animation");
        QTest::addColumn<bool>("direction");
        QTest::newRow("no transaction") << 0 << Animation::none() << false;
        QTest::newRow("without animation") << 1 << Animation::none() << false;
        QTest::newRow("the drag's spring") << 2 << Animation::spring(0.5, 1.0) << false;
        QTest::newRow("a bouncy spring-back") << 2 << Animation::springWithDuration(0.45, 0.4) << false;
        QTest::newRow("direction, bouncy") << 2 << Animation::springWithDuration(0.45, 0.4) << true;
    }
    void swipesTakeTheBackdropSpring()
    {
        QFETCH(int, carried);
        QFETCH(Animation, animation);
        QFETCH(bool, direction);
        BackdropFixture f;
        f.controller->setNotchExpandedHeight(200);
        f.controller->setGestureVerticalScroll(20);
        // A change of another kind in between, so the last recorded motion is not the backdrop's.
        withAnimation(Animation::easeOut(0.3), [&] { f.controller->setNotchExpandedWidth(400); });
        QCOMPARE(f.motion(), Animation::easeOut(0.3));
        const double stretched = f.model.values().blurHeight;
        const std::function<void()> swipe = [&] {
            if (direction) f.controller->setGestureVerticalDirection(NotchSwipeDirection::up);
            else f.controller->setGestureVerticalScroll(0);
        };
        if (carried == 0) swipe();
        else if (carried == 1) withoutAnimation(swipe);
        else withAnimation(animation, swipe);
        QVERIFY(f.model.values().blurHeight < stretched);
        QCOMPARE(f.motion(), Animation::spring(0.45, 1.0));
    }

    // Changes that are not swipes keep the animation they came with.
    void otherChangesKeepTheirAnimation()
    {
        BackdropFixture f;
        withAnimation(Animation::spring(0.45, 1.0), [&] { f.controller->setNotchExpandedWidth(360); });
        withAnimation(Animation::easeOut(0.3), [&] { f.controller->setNotchExpandedHeight(220); });
        QCOMPARE(f.model.values().blurHeight, 220.0);
        QCOMPARE(f.motion(), Animation::easeOut(0.3));
    }
};

QTEST_GUILESS_MAIN(NotchBackdropModelTest)
#include "NotchBackdropModelTest.moc"
