// The X11 window spaces on a private Xvfb: a panel asks the window manager to
// keep it above every time it is shown, since the manager forgets the request
// when a window is unmapped. A second connection watches the root window as a
// window manager would and sees the requests.
#include "Orvane/Effects/XvfbRelaunch.h"
#include "Platform/Screens/Screens.h"
#include "Platform/Spaces/NativeWindowSpaces.h"
#include "Platform/Spaces/X11Ewmh.h"

#include <QGuiApplication>
#include <QTest>
#include <QWindow>

#include <xcb/xcb.h>

#include <cstdlib>

class NativeWindowSpacesTest : public QObject {
    Q_OBJECT

    xcb_connection_t* m_manager = nullptr;

    // Keep-above requests for `window` the server has passed on so far: the
    // application's requests are done once its own round trip returns, and
    // ours then brings every event they caused.
    int keepAboveRequests(xcb_window_t window)
    {
        X11Ewmh::activeWindow();
        std::free(xcb_get_input_focus_reply(m_manager, xcb_get_input_focus(m_manager), nullptr));
        int count = 0;
        while (xcb_generic_event_t* event = xcb_poll_for_event(m_manager)) {
            if ((event->response_type & 0x7f) == XCB_CLIENT_MESSAGE) {
                const auto* message = reinterpret_cast<xcb_client_message_event_t*>(event);
                if (message->window == window && message->type == X11Ewmh::atom("_NET_WM_STATE")
                    && message->data.data32[0] == 1 && message->data.data32[1] == X11Ewmh::atom("_NET_WM_STATE_ABOVE"))
                    ++count;
            }
            std::free(event);
        }
        return count;
    }

private slots:
    void initTestCase()
    {
        if (!X11Ewmh::available()) QSKIP("needs an X server (Xvfb)");
        m_manager = xcb_connect(nullptr, nullptr);
        QVERIFY(!xcb_connection_has_error(m_manager));
        const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(m_manager, X11Ewmh::root(), XCB_CW_EVENT_MASK, &mask);
        xcb_flush(m_manager);
    }
    void cleanupTestCase()
    {
        if (m_manager) xcb_disconnect(m_manager);
    }

    void aPanelIsKeptAboveEachTimeItIsShown()
    {
        SimulatedScreens screens;
        NativeWindowSpaces spaces(screens);
        const auto space = spaces.createSpace(0);
        QWindow panel;
        panel.resize(200, 40);
        panel.create();
        spaces.addWindowsToSpaces({&panel}, {space});
        const auto other = spaces.createSpace(0);
        spaces.addWindowsToSpaces({&panel}, {other});   // one request per showing, however many spaces hold it
        // The request follows the showing on the next turn of the event loop, for
        // the native window as it is then (Qt may make it anew when it shows it).
        for (int shown = 1; shown <= 2; ++shown) {
            panel.show();
            QCoreApplication::processEvents();
            QCOMPARE(keepAboveRequests(xcb_window_t(panel.winId())), 1);
            panel.hide();
        }
        // Out of every space: shown again without the request.
        spaces.destroySpace(space);
        spaces.removeWindowsFromSpaces({&panel}, {other});
        panel.show();
        QCoreApplication::processEvents();
        QCOMPARE(keepAboveRequests(xcb_window_t(panel.winId())), 0);
    }
};

int main(int argc, char** argv)
{
    if (const auto code = relaunchUnderXvfb(argc, argv)) return *code;
    QGuiApplication app(argc, argv);
    NativeWindowSpacesTest test;
    return QTest::qExec(&test, argc, argv);
}
#include "NativeWindowSpacesTest.moc"
