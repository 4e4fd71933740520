#include "Platform/Input/EventMonitors.h"
#include "Platform/Input/ScrollPhaseTracker.h"
#include "Platform/Screens/Screens.h"
#include "Platform/Simulator/WindowTags.h"
#include "Runtime/Scheduler.h"

#include <QApplication>
#include <QGuiApplication>
#include <QMenu>
#include <QMouseEvent>
#include <QRasterWindow>
#include <QTest>

namespace {
// Records the Qt events that reach a window.
class RecordingWindow : public QRasterWindow {
public:
    QList<QEvent::Type> seen;
protected:
    bool event(QEvent* e) override
    {
        if (e->type() == QEvent::MouseButtonPress || e->type() == QEvent::MouseButtonRelease
            || e->type() == QEvent::MouseMove || e->type() == QEvent::Wheel || e->type() == QEvent::Enter
            || e->type() == QEvent::Leave)
            seen << e->type();
        return QRasterWindow::event(e);
    }
};
}

class EventMonitorsTest : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        Platform::reset(Platform::Mode::simulated);
        auto screens = SimulatedScreens::parse(R"([{"uuid":"11111111-2222-3333-4444-555555555555",
            "frame":[0,0,1000,800],"main":true}])");
        static_cast<SimulatedScreens&>(Platform::current().get<Screens>()).setScreens(*screens);
    }

    void phasesAreDerivedFromAPlainStream()
    {
        ManualScheduler s;
        QList<InputEvent> ended;
        ScrollPhaseTracker tracker(s, [&](const InputEvent& e) { ended << e; }, 0.12);
        InputEvent e;
        e.type = InputEventType::scrollWheel;
        e.scrollingDeltaY = 3;
        QCOMPARE(tracker.track(e).phase, EventPhase::began);
        s.advance(0.05);
        QCOMPARE(tracker.track(e).phase, EventPhase::changed);
        s.advance(0.11);   // still inside the pause after the last delta
        QVERIFY(ended.isEmpty());
        s.advance(0.02);
        QCOMPARE(ended.size(), 1);
        QCOMPARE(ended[0].phase, EventPhase::ended);
        QCOMPARE(ended[0].scrollingDeltaY, 0.0);
        QCOMPARE(tracker.track(e).phase, EventPhase::began);   // a new gesture
        // Events that carry their own phases pass untouched.
        e.phase = EventPhase::cancelled;
        QCOMPARE(tracker.track(e).phase, EventPhase::cancelled);
    }

    void globalAndLocalRouting()
    {
        auto& monitors = static_cast<SimulatedEventMonitors&>(Platform::current().get<EventMonitors>());
        RecordingWindow window;
        // Model frame (100, 700, 200, 100) is Qt (100, 0, 200, 100) on an 800-point-high main screen.
        window.setGeometry(100, 0, 200, 100);
        window.setMask(QRegion(0, 0, 200, 50));   // only the top half takes the pointer
        WindowTags::tag(&window, QStringLiteral("notchPanel"));
        window.show();

        QList<InputEventType> global, local;
        const auto g = monitors.addGlobalMonitor(leftRightMouseMask, [&](const InputEvent& e) { global << e.type; });
        bool consume = false;
        const auto l = monitors.addLocalMonitor(leftRightMouseMask, [&](const InputEvent& e) -> std::optional<InputEvent> {
            local << e.type;
            if (consume) return std::nullopt;
            return e;
        });

        monitors.click({150, 780}, 0);   // top half of the window: ours
        QCOMPARE(local, (QList<InputEventType>{InputEventType::leftMouseDown, InputEventType::leftMouseUp}));
        QVERIFY(global.isEmpty());
        QVERIFY(window.seen.contains(QEvent::MouseButtonPress));

        monitors.click({150, 720}, 1);   // masked-out half: another application's
        QCOMPARE(global, (QList<InputEventType>{InputEventType::rightMouseDown}));   // right up is not in the mask
        QCOMPARE(local.size(), 2);

        window.seen.clear();
        consume = true;
        monitors.click({150, 790}, 0);
        QVERIFY(!window.seen.contains(QEvent::MouseButtonPress));   // consumed by the monitor
        QCOMPARE(monitors.mouseLocation(), QPointF(150, 790));

        monitors.removeMonitor(g);
        monitors.removeMonitor(l);
        QCOMPARE(monitors.monitorCount(), 0);
    }

    // A screen going away takes its windows; the pointer's next move must not
    // reach the window it was over (it used to get a leave event after its death).
    void windowDestroyedUnderThePointer()
    {
        auto& monitors = static_cast<SimulatedEventMonitors&>(Platform::current().get<EventMonitors>());
        auto* window = new RecordingWindow;
        window->setGeometry(100, 0, 200, 100);
        WindowTags::tag(window, QStringLiteral("notchPanel"));
        window->show();
        monitors.movePointer({150, 780});
        QCOMPARE(window->seen.first(), QEvent::Enter);
        delete window;
        monitors.scroll(0, 3, EventPhase::none, true);   // where there is no window now
        monitors.movePointer({500, 400});

        RecordingWindow next;   // the next window under the pointer is entered afresh
        next.setGeometry(100, 0, 200, 100);
        WindowTags::tag(&next, QStringLiteral("notchPanel"));
        next.show();
        monitors.movePointer({150, 780});
        QCOMPARE(next.seen.first(), QEvent::Enter);
    }

    // A simulated press outside an open context menu closes it, as a real one does.
    void pressElsewhereClosesTheOpenMenu()
    {
        auto& monitors = static_cast<SimulatedEventMonitors&>(Platform::current().get<EventMonitors>());
        for (int button : {0, 1}) {
            QMenu menu;
            menu.addAction(QStringLiteral("Quit"));
            menu.popup(QPoint(400, 300));   // Qt coordinates: model (400, 500) on the 800-point screen
            QTRY_VERIFY(QApplication::activePopupWidget() == &menu);
            monitors.movePointer({10, 10});   // moving is not pressing
            QCOMPARE(QApplication::activePopupWidget(), &menu);
            const QPointF inside = Platform::current().get<Screens>().pointFromQt(menu.geometry().center());
            monitors.click(inside, 0);
            QCOMPARE(QApplication::activePopupWidget(), &menu);
            monitors.click({10, 10}, button);
            QVERIFY(!QApplication::activePopupWidget());
            QVERIFY(!menu.isVisible());
        }
    }
};

QTEST_MAIN(EventMonitorsTest)
#include "EventMonitorsTest.moc"
