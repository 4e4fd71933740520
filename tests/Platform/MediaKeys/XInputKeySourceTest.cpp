// The XInput 2 key source on a private Xvfb, with keys typed through XTest:
// observed keys, grabbed keys, and a key that another client holds first.
#include "Platform/MediaKeys/XInputKeySource.h"
#include "Runtime/Scheduler.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTest>

#include <X11/XF86keysym.h>
#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

class XInputKeySourceTest : public QObject {
    Q_OBJECT

    QProcess m_xvfb;
    QByteArray m_display;
    Display* m_typist = nullptr;

    void type(KeySym sym, bool press, KeySym modifier = NoSymbol)
    {
        const KeyCode code = XKeysymToKeycode(m_typist, sym);
        const KeyCode mod = modifier ? XKeysymToKeycode(m_typist, modifier) : 0;
        if (press && mod) XTestFakeKeyEvent(m_typist, mod, True, CurrentTime);
        XTestFakeKeyEvent(m_typist, code, press, CurrentTime);
        if (!press && mod) XTestFakeKeyEvent(m_typist, mod, False, CurrentTime);
        XSync(m_typist, False);
    }

    static QString describe(const KeyEvent& e)
    {
        return QStringLiteral("%1:%2:%3:%4")
            .arg(KeyNames::name(e), KeyNames::phaseName(e.phase), e.modifiers.toString(),
                 e.consumable ? "grabbed" : "observed");
    }

private slots:
    void initTestCase()
    {
        if (QStandardPaths::findExecutable("Xvfb").isEmpty()) QSKIP("Xvfb is not installed");
        m_xvfb.start("Xvfb", {"-displayfd", "1", "-nolisten", "tcp", "-screen", "0", "640x480x24"});
        QVERIFY(m_xvfb.waitForStarted(5000));
        QVERIFY(m_xvfb.waitForReadyRead(10000));
        m_display = ":" + m_xvfb.readLine().trimmed();
        m_typist = XOpenDisplay(m_display.constData());
        QVERIFY(m_typist);
        if (!XKeysymToKeycode(m_typist, XF86XK_AudioRaiseVolume)) QSKIP("the keymap has no volume keys");
        // The virtual keyboard has no F14 and F15: give them two spare keys.
        KeySym f15 = XK_F15, f14 = XK_F14;
        XChangeKeyboardMapping(m_typist, 191, 1, &f15, 1);
        XChangeKeyboardMapping(m_typist, 192, 1, &f14, 1);
        XSync(m_typist, False);
    }

    void cleanupTestCase()
    {
        if (m_typist) XCloseDisplay(m_typist);
        m_xvfb.terminate();
        m_xvfb.waitForFinished(3000);
    }

    // A key held 0.7 s while the source reads nothing keeps its length: the server
    // holds back the release 0.7 s, and the typist's sync returns only after it, so both
    // events are read together, after the stall.
    void keyTimesAreTheServersOwn()
    {
        XInputKeySource source(m_display.constData());
        QList<KeyEvent> seen;
        source.setHandler([&](const KeyEvent& e) {
            seen << e;
            return false;
        });
        QVERIFY(source.start());
        const KeyCode code = XKeysymToKeycode(m_typist, XF86XK_AudioLowerVolume);
        XTestFakeKeyEvent(m_typist, code, True, CurrentTime);
        XTestFakeKeyEvent(m_typist, code, False, 700);
        XSync(m_typist, False);
        QTRY_COMPARE(seen.size(), 2);
        const double read = Scheduler::main().now();
        const double held = seen.at(1).timestamp - seen.at(0).timestamp;
        QVERIFY2(held >= 0.69 && held < 2.0, qPrintable(QString::number(held)));
        QVERIFY(seen.at(1).timestamp <= read);
        QVERIFY(read - seen.at(1).timestamp < 1.0);
    }

    void observesGrabsAndYieldsToARival()
    {
        XInputKeySource source(m_display.constData());
        QStringList seen;
        bool swallow = true;
        source.setHandler([&](const KeyEvent& e) {
            seen << describe(e);
            return swallow;
        });
        QVERIFY(source.start());

        // Without a grab every key is only observed.
        type(XF86XK_AudioRaiseVolume, true);
        type(XF86XK_AudioRaiseVolume, false);
        QTRY_COMPARE(seen, (QStringList{"volumeUp:down::observed", "volumeUp:up::observed"}));

        // Grabbed: the key comes as ours, with its modifiers; another combination stays observed.
        seen.clear();
        source.setGrabs({{KeyEvent::Kind::auxiliary, KeyTypes::soundUp, {}},
                         {KeyEvent::Kind::auxiliary, KeyTypes::soundUp, {true, false, false, false}},
                         {KeyEvent::Kind::keyCode, KeyTypes::fallbackBrightnessUpKeyCode, {}}});
        QCOMPARE(source.heldGrabs().size(), 3);
        type(XF86XK_AudioRaiseVolume, true);
        type(XF86XK_AudioRaiseVolume, false);
        type(XF86XK_AudioRaiseVolume, true, XK_Shift_L);
        type(XF86XK_AudioRaiseVolume, false, XK_Shift_L);
        type(XF86XK_AudioRaiseVolume, true, XK_Control_L);
        type(XF86XK_AudioRaiseVolume, false, XK_Control_L);
        type(XK_F15, true);
        type(XK_F15, false);
        QTRY_COMPARE(seen, (QStringList{"volumeUp:down::grabbed", "volumeUp:up::grabbed", "volumeUp:down:shift:grabbed",
                                        "volumeUp:up:shift:grabbed", "volumeUp:down:control:observed",
                                        "volumeUp:up:control:observed", "f15:down::grabbed", "f15:up::grabbed"}));

        // A rival that holds the mute key first keeps it; we only observe it.
        source.setGrabs({});
        Display* rival = XOpenDisplay(m_display.constData());
        QVERIFY(rival);
        const KeyCode mute = XKeysymToKeycode(rival, XF86XK_AudioMute);
        XGrabKey(rival, mute, AnyModifier, DefaultRootWindow(rival), False, GrabModeAsync, GrabModeAsync);
        XSync(rival, False);
        source.setGrabs({{KeyEvent::Kind::auxiliary, KeyTypes::mute, {}}});
        QVERIFY(source.heldGrabs().isEmpty());
        seen.clear();
        type(XF86XK_AudioMute, true);
        type(XF86XK_AudioMute, false);
        QTRY_COMPARE(seen, (QStringList{"mute:down::observed", "mute:up::observed"}));
        XEvent event;
        bool rivalGotIt = false;
        for (int i = 0; i < 50 && !rivalGotIt; ++i) {
            while (XPending(rival)) {
                XNextEvent(rival, &event);
                rivalGotIt = rivalGotIt || event.type == KeyPress;
            }
            if (!rivalGotIt) QTest::qWait(20);
        }
        QVERIFY(rivalGotIt);
        XCloseDisplay(rival);

        // A rival holding its key through XInput 2 (as some desktops do) keeps it too.
        Display* rival2 = XOpenDisplay(m_display.constData());
        QVERIFY(rival2);
        int masterKeyboard = -1, count = 0;
        XIDeviceInfo* devices = XIQueryDevice(rival2, XIAllMasterDevices, &count);
        for (int i = 0; i < count; ++i)
            if (devices[i].use == XIMasterKeyboard) masterKeyboard = devices[i].deviceid;
        XIFreeDeviceInfo(devices);
        unsigned char bits[XIMaskLen(XI_LASTEVENT)] = {};
        XISetMask(bits, XI_KeyPress);
        XIEventMask mask{masterKeyboard, int(sizeof bits), bits};
        XIGrabModifiers none{0, 0};
        QCOMPARE(XIGrabKeycode(rival2, masterKeyboard, XKeysymToKeycode(rival2, XF86XK_AudioLowerVolume),
                               DefaultRootWindow(rival2), XIGrabModeAsync, XIGrabModeAsync, False, &mask, 1, &none),
                 0);
        XSync(rival2, False);
        source.setGrabs({{KeyEvent::Kind::auxiliary, KeyTypes::soundDown, {}}});
        QVERIFY(source.heldGrabs().isEmpty());
        seen.clear();
        type(XF86XK_AudioLowerVolume, true);
        type(XF86XK_AudioLowerVolume, false);
        QTRY_COMPARE(seen, (QStringList{"volumeDown:down::observed", "volumeDown:up::observed"}));
        XCloseDisplay(rival2);

        // Another layout moves F14 to another key: the grab follows it.
        source.setGrabs({{KeyEvent::Kind::keyCode, KeyTypes::fallbackBrightnessDownKeyCode, {}}});
        KeySym f14 = XK_F14, nothing = NoSymbol;
        XChangeKeyboardMapping(m_typist, 192, 1, &nothing, 1);
        XChangeKeyboardMapping(m_typist, 194, 1, &f14, 1);
        XSync(m_typist, False);
        QTRY_VERIFY(!source.heldGrabs().isEmpty() && source.heldGrabs().size() == 1);
        QTest::qWait(200);
        seen.clear();
        XTestFakeKeyEvent(m_typist, 194, True, CurrentTime);
        XTestFakeKeyEvent(m_typist, 194, False, CurrentTime);
        XSync(m_typist, False);
        QTRY_COMPARE(seen, (QStringList{"f14:down::grabbed", "f14:up::grabbed"}));

        // Stopped: nothing more arrives, and nothing stays grabbed.
        source.stop();
        QVERIFY(source.heldGrabs().isEmpty());
        seen.clear();
        type(XF86XK_AudioRaiseVolume, true);
        type(XF86XK_AudioRaiseVolume, false);
        QTest::qWait(200);
        QVERIFY(seen.isEmpty());
    }
};

QTEST_GUILESS_MAIN(XInputKeySourceTest)
#include "XInputKeySourceTest.moc"
