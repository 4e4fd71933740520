#include "NotchInputFixture.h"

#include "Orvane/Notch/NotchPanel.h"
#include "Orvane/Settings/AppInfo.h"

#include <QApplication>
#include <QMenu>
#include <QTest>

class NotchPointerTest : public QObject {
    Q_OBJECT
private slots:
    void topEdgeStrip_data();
    void topEdgeStrip();
    void pressAndReleaseOnTheTopEdgeOpensTheNotch();
    void releaseOutsideTheStripOnlyLetsGo();
    void pressWhileOpenOpensNothing();
    void mouseUpWithoutPressPassesThrough();
    void rightClickOnTheNotchShowsTheMenu();
    void menuDuringOnboardingHasNoSettings();
    void rightClickElsewhereShowsNoMenu();

private:
    static InputEvent mouse(InputEventType type, const QPointF& at, QWindow* window = nullptr)
    {
        InputEvent e;
        e.type = type;
        e.location = at;
        e.window = window;
        return e;
    }
    static QMenu* shownMenu() { return qobject_cast<QMenu*>(QApplication::activePopupWidget()); }
    static void closeMenus()
    {
        while (QMenu* m = shownMenu()) m->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
};

void NotchPointerTest::topEdgeStrip_data()
{
    QTest::addColumn<bool>("pill");
    QTest::addColumn<double>("below");   // points below the top of the screen
    QTest::addColumn<bool>("starts");
    QTest::newRow("housing, at the top") << false << 0.0 << true;
    QTest::newRow("housing, 1 below") << false << 1.0 << true;
    QTest::newRow("housing, 1.5 below") << false << 1.5 << false;
    QTest::newRow("pill, 2.5 below") << true << 2.5 << true;
    QTest::newRow("pill, 2.6 below") << true << 2.6 << false;
}

void NotchPointerTest::topEdgeStrip()
{
    QFETCH(bool, pill);
    QFETCH(double, below);
    QFETCH(bool, starts);
    NotchInputFixture f(pill ? InputDisplay::pill : InputDisplay::cameraHousing);
    NotchController& c = f.c();
    const QRectF strip = c.topEdgeRegion();
    // Over the notch, widened by the two top corners only where the notch is drawn as one.
    const double width = pill ? c.notchWidth() : c.notchWidth() + 10;
    QCOMPARE(strip, QRectF(756 - width / 2, pill ? 979.5 : 981, width, pill ? 2.5 : 1));

    const QPointF at(756, 982 - below);
    f.input().movePointer(at);
    QCOMPARE(c.handleTopEdgeMouseEvent(mouse(InputEventType::leftMouseDown, at)), starts);
    QCOMPARE(c.topEdgePressStarted, starts);
    f.settle();
    QCOMPARE(c.isPressed(), starts);
}

void NotchPointerTest::pressAndReleaseOnTheTopEdgeOpensTheNotch()
{
    NotchInputFixture f;
    NotchController& c = f.c();
    f.input().click({756, 982}, 0);
    QVERIFY(c.topEdgeOpenStartedAt().isValid());
    QVERIFY(c.isExpanded() || c.isExpanding());
    f.settle();
    QVERIFY(c.isExpanded());
    QVERIFY(!c.isPressed());
    QVERIFY(!c.topEdgePressStarted);
}

void NotchPointerTest::releaseOutsideTheStripOnlyLetsGo()
{
    NotchInputFixture f;
    NotchController& c = f.c();
    f.input().movePointer({756, 982});
    f.input().send(mouse(InputEventType::leftMouseDown, {756, 982}));
    QVERIFY(c.isPressed());
    f.input().movePointer({756, 900});
    f.input().send(mouse(InputEventType::leftMouseUp, {756, 900}));
    f.settle();
    QVERIFY(!c.isPressed());
    QVERIFY(!c.isExpanded());
    QVERIFY(!c.topEdgeOpenStartedAt().isValid());
}

void NotchPointerTest::pressWhileOpenOpensNothing()
{
    NotchInputFixture f;
    NotchController& c = f.c();
    c.setExpanded(true, false, false);
    f.settle();
    f.input().movePointer({756, 982});
    QVERIFY(c.handleTopEdgeMouseEvent(mouse(InputEventType::leftMouseDown, {756, 982})));
    QVERIFY(!c.isPressed());   // no pressed look on the open notch
    QVERIFY(c.handleTopEdgeMouseEvent(mouse(InputEventType::leftMouseUp, {756, 982})));
    f.settle();
    QVERIFY(c.isExpanded());
    QVERIFY(!c.isPressed());
    QVERIFY(!c.topEdgeOpenStartedAt().isValid());
}

void NotchPointerTest::mouseUpWithoutPressPassesThrough()
{
    NotchInputFixture f;
    f.input().movePointer({756, 982});
    QVERIFY(!f.c().handleTopEdgeMouseEvent(mouse(InputEventType::leftMouseUp, {756, 982})));
    // A press that started elsewhere does not count either.
    f.input().movePointer({300, 500});
    QVERIFY(!f.c().handleTopEdgeMouseEvent(mouse(InputEventType::leftMouseDown, {300, 500})));
    f.input().movePointer({756, 982});
    QVERIFY(!f.c().handleTopEdgeMouseEvent(mouse(InputEventType::leftMouseUp, {756, 982})));
    f.settle();
    QVERIFY(!f.c().isExpanded());
}

void NotchPointerTest::rightClickOnTheNotchShowsTheMenu()
{
    NotchInputFixture f;
    f.settings->set(SettingsKeys::isFirstLaunch, false);
    NotchController& c = f.c();
    // On the drawn notch inside the notch panel.
    const QPointF at(756, 960);
    f.input().movePointer(at);
    QVERIFY(c.handleTopEdgeMouseEvent(mouse(InputEventType::rightMouseDown, at, c.windowController())));
    QMenu* menu = shownMenu();
    QVERIFY(menu);
    const QList<QAction*> items = menu->actions();
    QCOMPARE(items.size(), 4);   // version, settings, separator, quit
    QVERIFY(!items[0]->isEnabled());
    QVERIFY(items[0]->text().contains(AppInfo::displayVersion()) || items[0]->text().contains("common.version"));
    QVERIFY(items[1]->isEnabled());
    QCOMPARE(items[1]->shortcut(), QKeySequence("Ctrl+,"));
    QVERIFY(items[2]->isSeparator());
    QCOMPARE(items[3]->shortcut(), QKeySequence("Ctrl+q"));
    closeMenus();

    // The same through the simulated mouse: the click over the notch reaches the menu.
    f.input().click(at, 1);
    QVERIFY(shownMenu());
    closeMenus();
}

void NotchPointerTest::menuDuringOnboardingHasNoSettings()
{
    NotchInputFixture f;   // isFirstLaunch is still on
    const auto menu = f.c().makeContextMenu();
    const QList<QAction*> items = menu->actions();
    QCOMPARE(items.size(), 3);   // version, separator, quit
    QVERIFY(!items[0]->isEnabled());
    QVERIFY(items[1]->isSeparator());
}

void NotchPointerTest::rightClickElsewhereShowsNoMenu()
{
    NotchInputFixture f;
    NotchController& c = f.c();
    const QPointF below(756, 960);
    f.input().movePointer(below);
    // Another application's window under the notch, below the top strip.
    QVERIFY(!c.handleTopEdgeMouseEvent(mouse(InputEventType::rightMouseDown, below, nullptr)));
    QVERIFY(!shownMenu());
    // Beside the notch inside our panel.
    f.input().movePointer({600, 960});
    QVERIFY(!c.handleTopEdgeMouseEvent(mouse(InputEventType::rightMouseDown, {600, 960}, c.windowController())));
    QVERIFY(!shownMenu());
    // While the controller is disabled both regions are gone, the top strip too.
    c.disable(true);
    QVERIFY(c.topEdgeRegion().isNull() && c.contextMenuRegion().isNull());
    f.input().movePointer({756, 982});
    QVERIFY(!c.handleTopEdgeMouseEvent(mouse(InputEventType::rightMouseDown, {756, 982}, nullptr)));
    QVERIFY(!shownMenu());
}

int main(int argc, char** argv)
{
    qputenv("QT_QUICK_BACKEND", "software");
    QApplication app(argc, argv);
    NotchPointerTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "NotchPointerTest.moc"
