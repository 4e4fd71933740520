// The lock-screen panel over the main simulated screen, in its private space.
#include "Orvane/LockScreen/LockController.h"
#include "Orvane/LockScreen/LockPanel.h"
#include "Platform/Screens/Screens.h"
#include "Platform/Simulator/WindowTags.h"
#include "Platform/Spaces/WindowSpaces.h"

#include <QTest>

namespace {
ScreenInfo screen(const QString& uuid, QRectF frame, bool main)
{
    ScreenInfo s;
    s.uuid = uuid;
    s.frame = s.visibleFrame = frame;
    s.main = main;
    return s;
}
}

class LockControllerTest : public QObject {
    Q_OBJECT

    struct Fixture {
        Fixture()
        {
            Platform::reset(Platform::Mode::simulated);
            screens().setScreens({screen("A", QRectF(0, 0, 1512, 982), true), screen("B", QRectF(1512, 0, 800, 600), false)});
        }
        SimulatedScreens& screens() { return static_cast<SimulatedScreens&>(Platform::current().get<Screens>()); }
        SimulatedWindowSpaces& spaces()
        {
            return static_cast<SimulatedWindowSpaces&>(Platform::current().get<WindowSpaces>());
        }
        QList<QWindow*> shownPanels() const
        {
            QList<QWindow*> shown;
            for (QWindow* w : WindowTags::taggedWindows())
                if (WindowTags::kind(w) == QLatin1String("lockScreen") && w->isVisible()) shown << w;
            return shown;
        }
        QRectF frameOf(QWindow* w) { return screens().fromQt(w->geometry()); }
    };

private slots:
    void showCoversTheMainScreenInAPrivateSpace()
    {
        Fixture f;
        LockController controller(f.screens(), f.spaces());
        controller.show();
        controller.show();   // the second replaces the first
        QCOMPARE(f.shownPanels().size(), 1);
        LockPanel* panel = controller.panel();
        QCOMPARE(f.frameOf(panel), QRectF(0, 0, 1512, 982));
        QCOMPARE(panel->lockScreenSize(), QSizeF(1512, 982));
        const auto space = f.spaces().spaces().value(controller.space().spaceID());
        QCOMPARE(space.level, 400);
        QCOMPARE(controller.space().windows(), QSet<QWindow*>({panel}));
        // Never focused, and never outside the window manager's care.
        QVERIFY(panel->flags().testFlag(Qt::WindowDoesNotAcceptFocus));
        QVERIFY(panel->flags().testFlag(Qt::FramelessWindowHint));
        QVERIFY(!panel->flags().testFlag(Qt::X11BypassWindowManagerHint));

        controller.hide();
        QVERIFY(!controller.panel());
        QVERIFY(controller.space().windows().isEmpty());
        QVERIFY(f.shownPanels().isEmpty());
        controller.hide();   // nothing left to hide
        QVERIFY(f.shownPanels().isEmpty());
    }

    void repositionFollowsTheScreenAndShowNeedsAMainScreen()
    {
        Fixture f;
        LockController controller(f.screens(), f.spaces());
        controller.reposition(*f.screens().screen("B"));   // no panel: nothing
        QVERIFY(!controller.panel());
        controller.show();
        controller.reposition(*f.screens().screen("B"));
        QCOMPARE(f.frameOf(controller.panel()), QRectF(1512, 0, 800, 600));
        QCOMPARE(controller.panel()->lockScreenSize(), QSizeF(800, 600));

        LockPanel* before = controller.panel();
        f.screens().setScreens({});
        controller.show();   // no main screen: the panel stays
        QCOMPARE(controller.panel(), before);
        QCOMPARE(f.shownPanels().size(), 1);
    }
};

QTEST_MAIN(LockControllerTest)
#include "LockControllerTest.moc"
