/*
 * Tests ModalWindow on the simulated platform, with a ManualScheduler as the main scheduler so
 * that each test decides when a turn happens. Windows are built from small QML pages written to
 * temporary directories, whose implicit sizes the tests know. Work the window queues runs in
 * runUntilIdle, while objects freed later are awaited with QTRY_VERIFY, which spins Qt's own event
 * loop. The tests follow a window from creation through reveal, closing and disposal to its reuse
 * for another page.
 */
#include "Orvane/UI/Containers/ModalWindow.h"
#include "Platform/Platform.h"
#include "Platform/Screens/Screens.h"
#include "Platform/SystemVersion/SystemVersion.h"
#include "Runtime/Scheduler.h"

#include <QApplication>
#include <QFile>
#include <QPointer>
#include <QQuickItem>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {
// A page of a known size, written once for the whole run.
QUrl page()
{
    // Static, so the directory and its page last until the process ends. It comes before the URL
    // because the initialiser of the URL writes into it.
    static QTemporaryDir dir;
    static const QUrl url = [] {
        QFile file(dir.filePath(QStringLiteral("Page.qml")));
        if (file.open(QIODevice::WriteOnly))
            file.write("import QtQuick\nItem { implicitWidth: 460; implicitHeight: 240 }\n");
        return QUrl::fromLocalFile(file.fileName());
    }();
    return url;
}
// Another page, of another size.
QUrl widePage()
{
    // The size differs from page() in both directions, so a window that kept the first page's 460
    // by 240 can't pass for one showing this page.
    static QTemporaryDir dir;
    static const QUrl url = [] {
        QFile file(dir.filePath(QStringLiteral("WidePage.qml")));
        if (file.open(QIODevice::WriteOnly))
            file.write("import QtQuick\nItem { implicitWidth: 600; implicitHeight: 300 }\n");
        return QUrl::fromLocalFile(file.fileName());
    }();
    return url;
}
}

// One scheduler member serves all the tests and isn't made afresh between them. init makes it the
// main scheduler and cleanup takes it away again.
class ModalWindowTest : public QObject {
    Q_OBJECT
    ManualScheduler m_scheduler;

    void setVersion(int major)
    {
        // The cast is to a reference, so a platform without a FixedSystemVersion throws
        // std::bad_cast instead of quietly leaving the version as it was. Tests call this before
        // they make the window.
        dynamic_cast<FixedSystemVersion&>(Platform::current().get<SystemVersion>()).setVersion(QVersionNumber(major, 0));
    }
    std::unique_ptr<ModalWindow> make(ModalWindow::Options options = {})
    {
        // For windows the test deletes itself. The tests of dispose and handOver use plain new
        // instead, since there the window frees itself and a unique_ptr would delete it a second
        // time.
        return std::make_unique<ModalWindow>(page(), std::move(options));
    }

private slots:
    // Qt Test runs this before every test and again before every data row.
    void init()
    {
        Platform::reset(Platform::Mode::simulated);
        Scheduler::setMain(&m_scheduler);
    }
    // Also runs after a failed test. The scheduler is a member of the test object, so the global
    // pointer to it is dropped before that object goes.
    void cleanup() { Scheduler::setMain(nullptr); }

    void hiddenUntilOrderedFrontRegardless()
    {
        auto window = make();
        // Runs what the creation queued, so a window that revealed itself without being asked
        // would be caught here.
        m_scheduler.runUntilIdle();
        QCOMPARE(window->opacity(), 0.0);
        window->makeKeyAndOrderFront();
        m_scheduler.runUntilIdle();
        QCOMPARE(window->opacity(), 0.0);   // only orderFrontRegardless reveals
        window->orderFrontRegardless();
        QCOMPARE(window->opacity(), 0.0);   // on the next turn
        m_scheduler.runUntilIdle();
        QCOMPARE(window->opacity(), 1.0);
    }

    void radiusBySystem_data()
    {
        QTest::addColumn<int>("version");
        QTest::addColumn<double>("radius");
        QTest::newRow("before 26") << 15 << 12.0;
        QTest::newRow("26") << 26 << 26.0;
    }
    void radiusBySystem()
    {
        QFETCH(int, version);
        QFETCH(double, radius);
        setVersion(version);
        auto window = make();
        QCOMPARE(window->cornerRadius(), radius);
        QVERIFY(window->frame());
        // The frame is read by property name. A missing property would read as 0, which neither
        // row expects.
        QCOMPARE(window->frame()->property("cornerRadius").toDouble(), radius);
        QCOMPARE(window->frame()->property("showsHairline").toBool(), version < 26);
    }

    // Centred on the turn after its creation, or, when its controller shows it at once,
    // before it is mapped: never first at the screen's corner.
    void sizedToContentAndCentred_data()
    {
        QTest::addColumn<int>("shown");
        QTest::newRow("after the centring turn") << 0;
        QTest::newRow("key at once") << 1;
        QTest::newRow("front at once") << 2;
    }
    void sizedToContentAndCentred()
    {
        QFETCH(int, shown);
        auto window = make();
        QCOMPARE(window->size(), QSize(460, 240));
        QVERIFY(window->flags() & Qt::FramelessWindowHint);
        // Stays at (-1, -1) unless the window becomes visible.
        QPoint mappedAt(-1, -1);
        // Records the position at the moment of mapping. The final position alone wouldn't show a
        // window that appeared in the corner and was then moved.
        QObject::connect(window.get(), &QWindow::visibleChanged, window.get(), [&mappedAt, &window](bool visible) {
            if (visible) mappedAt = window->position();
        });
        if (shown == 0) m_scheduler.runUntilIdle();
        if (shown == 1) window->makeKeyAndOrderFront();
        if (shown == 2) window->orderFrontRegardless();
        m_scheduler.runUntilIdle();
        // In the first row the window is never shown, so there is no mapped position to compare.
        if (shown != 0) QCOMPARE(mappedAt, window->position());
        auto& screens = Platform::current().get<Screens>();
        // Brings Qt's geometry into the coordinates that visibleFrame uses, so that the two
        // centres can be compared.
        const QRectF frame = screens.fromQt(window->geometry());
        const QPointF centre = screens.mainScreen()->visibleFrame.center();
        // Window positions are whole pixels, so the centre can miss by half a pixel. In an area
        // 1001 wide the ideal left edge for 460 is 270.5, and 270 or 271 is off by 0.5.
        QVERIFY(std::abs(frame.center().x() - centre.x()) <= 0.5);
        QVERIFY(std::abs(frame.center().y() - centre.y()) <= 0.5);
    }

    // Disposed from a handler of its own content, the window and the content stay for that
    // turn and are freed after it.
    void disposedOnALaterTurn()
    {
        auto* window = new ModalWindow(page(), {});
        window->orderFrontRegardless();
        m_scheduler.runUntilIdle();
        // QPointer turns null when its object is destroyed, which lets the test watch both objects
        // without owning them.
        const QPointer<ModalWindow> shown(window);
        const QPointer<QQuickItem> content(window->content());
        QVERIFY(content);
        window->dispose();
        // No event loop has run since dispose, so both objects must still be there.
        QVERIFY(shown && content);
        // Spins the Qt event loop until both are gone. The test runs no further scheduler turn, so
        // the freeing can't depend on one.
        QTRY_VERIFY(!shown && !content);
    }

    // A page handed over: the next page shown within the turn gets the same native
    // window with its own content, size and place; the old content and what was kept
    // with it go on a later turn.
    void handedOverToTheNextPage()
    {
        ModalWindow::Options options;
        int closes = 0;
        options.onClose = [&closes] { ++closes; };
        auto* window = new ModalWindow(page(), options);
        window->makeKeyAndOrderFront();
        window->orderFrontRegardless();
        m_scheduler.runUntilIdle();
        // The native id is compared after the handover: an equal id shows that the platform window
        // wasn't destroyed and made again.
        const WId native = window->winId();
        const QPointer<QQuickItem> oldContent(window->content());
        const QPointer<QObject> kept(new QObject);
        // The object has no parent and the test never deletes it. From here on its life is tied to
        // the current content.
        window->keepWithContent(kept);

        window->handOver();
        // The close callback runs inside handOver. The window stays mapped but fully transparent,
        // ready for the next page.
        QCOMPARE(closes, 1);
        QVERIFY(window->isVisible());
        QCOMPARE(window->opacity(), 0.0);
        // Has to come before the scheduler runs again, because that turn closes a handed-over
        // window nobody took, as the next test shows.
        ModalWindow* next = ModalWindow::takeSpareOrMake(widePage(), {});
        QCOMPARE(next, window);
        QCOMPARE(next->winId(), native);
        QVERIFY(next->content() && next->content() != oldContent);
        QVERIFY(!oldContent || !oldContent->window());   // out of the scene at once
        QCOMPARE(next->size(), QSize(600, 300));
        // The reused window is hidden by opacity, so it needs the same reveal and scheduler turn
        // as a new one.
        next->makeKeyAndOrderFront();
        next->orderFrontRegardless();
        m_scheduler.runUntilIdle();
        QCOMPARE(next->opacity(), 1.0);
        auto& screens = Platform::current().get<Screens>();
        QVERIFY(std::abs(screens.fromQt(next->geometry()).center().x() - screens.mainScreen()->visibleFrame.center().x()) <= 0.5);
        QTRY_VERIFY(!oldContent && !kept);
        QCOMPARE(closes, 1);   // the old page's callback is not the new one's
        QVERIFY(next->isVisible());
        const QPointer<ModalWindow> shown(next);
        next->dispose();
        QTRY_VERIFY(!shown);
    }

    // With no page taking it, the handed-over window closes and goes after the turn's work.
    void handedOverWithNoTakerGoes()
    {
        auto* window = new ModalWindow(page(), {});
        window->orderFrontRegardless();
        m_scheduler.runUntilIdle();
        const QPointer<ModalWindow> shown(window);
        window->handOver();
        QVERIFY(shown && shown->isVisible());
        m_scheduler.runUntilIdle();
        // Both outcomes are right at this point: the window may already be freed, or be hidden and
        // waiting for its deletion.
        QVERIFY(!shown || !shown->isVisible());
        QTRY_VERIFY(!shown);
        // Comparing addresses would prove nothing, since a new window may get the memory of the
        // freed one. The test looks at visibility instead.
        std::unique_ptr<ModalWindow> fresh(ModalWindow::takeSpareOrMake(page(), {}));
        QVERIFY(!fresh->isVisible());   // a new window, not the one that went
    }

    void contentThatFailsToLoadLeavesAnEmptyWindow()
    {
        // Has to be set before the window is made, as the warning comes from the constructor. The
        // test also fails if no such warning arrives.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("Cannot show.*Missing\\.qml"));
        ModalWindow window(QUrl("qrc:/Orvane/Missing.qml"), {});
        QVERIFY(!window.content());
        QVERIFY(window.frame());
        // With no content to measure, the window still gets a size that isn't empty.
        QCOMPARE(window.size(), QSize(1, 1));
    }

    void closeButtonOnlyWhenClosable()
    {
        QVERIFY(!make()->closeButton());
        ModalWindow::Options options;
        options.isClosable = true;
        auto window = make(options);
        QVERIFY(window->closeButton());
        QCOMPARE(window->closeButton()->position(), ModalWindow::systemCloseButtonOrigin);
    }

    void onCloseOncePerClose()
    {
        int closes = 0;
        ModalWindow::Options options;
        options.isClosable = true;
        options.onClose = [&closes] { ++closes; };
        auto window = make(options);
        window->orderFrontRegardless();
        m_scheduler.runUntilIdle();
        window->performClose();
        // The window is already closed, so this second call must not reach the callback again.
        window->close();
        QCOMPARE(closes, 1);
        // Showing the window again starts a new round: its next close counts once more.
        window->orderFrontRegardless();
        m_scheduler.runUntilIdle();
        // Emits the button's signal by name, as a click would, without needing mouse events.
        QMetaObject::invokeMethod(window->closeButton(), "clicked");
        QCOMPARE(closes, 2);
        // Without a callback a window closes with no further effect.
        auto plain = make();
        plain->orderFrontRegardless();
        // Closed before the scheduler has run the turn that would reveal it.
        plain->close();
        QVERIFY(!plain->isVisible());
    }

    void movedCloseButton_data()
    {
        QTest::addColumn<int>("version");
        QTest::addColumn<QSizeF>("offset");
        QTest::addColumn<QPointF>("expected");
        // This row has both conditions for moving the button, version 26 and an offset that isn't
        // zero. Each of the other two rows takes one away and expects the system position.
        QTest::newRow("26 with an offset") << 26 << QSizeF(10, -10) << QPointF(22, 22);
        QTest::newRow("before 26") << 15 << QSizeF(10, -10) << ModalWindow::systemCloseButtonOrigin;
        QTest::newRow("zero offset") << 26 << QSizeF(0, 0) << ModalWindow::systemCloseButtonOrigin;
    }
    void movedCloseButton()
    {
        QFETCH(int, version);
        QFETCH(QSizeF, offset);
        QFETCH(QPointF, expected);
        setVersion(version);
        ModalWindow::Options options;
        options.isClosable = true;
        options.closeButtonOffset = offset;
        auto window = make(options);
        window->orderFrontRegardless();
        m_scheduler.runUntilIdle();
        QCOMPARE(window->closeButton()->position(), expected);
        // A second reveal puts it at the same place: the origin is remembered.
        window->hide();
        window->orderFrontRegardless();
        m_scheduler.runUntilIdle();
        // If the offset were added to the already moved position, x would now be 32 instead of 22.
        QCOMPARE(window->closeButton()->position(), expected);
    }
};

// This main creates a GUI application before the test object, which the windows need.
QTEST_MAIN(ModalWindowTest)
#include "ModalWindowTest.moc"
