/*
 * Turns X key events for volume, mute, brightness, F14 and F15 into KeyEvents along two paths. Raw
 * events on the root window are delivered as observed, unless their combination is in m_held; held
 * combinations arrive through the passive grab as consumable. Both paths end in dispatch(), which
 * translates keycode, modifiers and server time. setGrabs() keeps m_held in step with the wanted
 * combinations and makes grabs only while running, so it has to be called after start(). A
 * keyboard mapping change releases the grabs, rereads the keymap and grabs again.
 */
#include "Platform/MediaKeys/XInputKeySource.h"

#include "Runtime/Scheduler.h"

#include <QLoggingCategory>
#include <QSocketNotifier>

#include <algorithm>

#include <X11/XF86keysym.h>
#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>
#include <X11/keysym.h>

Q_LOGGING_CATEGORY(lcKeySource, "com.pruvelkaston.Orvane.KeySource")

namespace {
// A grab is made once per lock state, because X matches modifiers exactly: without the LockMask
// variant a key would slip past the grab while Caps Lock is on.
constexpr unsigned kLockVariants[] = {0, LockMask};

// Keycode 123 with Shift (mask 1) packs to 123 * 65536 + 1 = 8060929; k >> 16 and k & 0xffff
// unpack it again.
quint32 heldKey(int keycode, unsigned mask) { return (quint32(keycode) << 16) | (mask & 0xffff); }

bool g_coreGrabRefused = false;
// Xlib's error handler is process-wide and takes no user data, hence the global flag. While this
// one is installed, errors other than BadAccess are swallowed instead of ending the program, as
// Xlib's default handler would.
int noteRefusedGrab(Display*, XErrorEvent* error)
{
    if (error->error_code == BadAccess) g_coreGrabRefused = true;
    return 0;
}
}

XInputKeySource::XInputKeySource(const char* displayName) : m_displayName(displayName) {}

XInputKeySource::~XInputKeySource()
{
    // Order matters: stop() still talks to the server, and the notifier watches the connection's
    // socket, so both come before the close.
    stop();
    delete m_notifier;
    if (m_display) XCloseDisplay(m_display);
}

bool XInputKeySource::open()
{
    if (m_display) return true;
    if (m_triedOpen) return false;
    m_triedOpen = true;
    m_display = XOpenDisplay(m_displayName);
    if (!m_display) {
        qCWarning(lcKeySource) << "no X display: the volume and brightness keys stay with the desktop";
        return false;
    }
    int event = 0, error = 0;
    int major = 2, minor = 2;
    if (!XQueryExtension(m_display, "XInputExtension", &m_opcode, &event, &error)
        || XIQueryVersion(m_display, &major, &minor) != Success) {
        qCWarning(lcKeySource) << "the X server has no XInput 2.2: the volume and brightness keys stay with the desktop";
        XCloseDisplay(m_display);
        m_display = nullptr;
        return false;
    }
    m_root = DefaultRootWindow(m_display);

    int count = 0;
    if (XIDeviceInfo* devices = XIQueryDevice(m_display, XIAllMasterDevices, &count)) {
        // The first master keyboard is taken. With none the id stays -1, and setGrabs() then makes
        // no grabs, while raw events are still observed.
        for (int i = 0; i < count; ++i)
            if (devices[i].use == XIMasterKeyboard && m_masterKeyboard < 0) m_masterKeyboard = devices[i].deviceid;
        XIFreeDeviceInfo(devices);
    }

    readKeymap();

    m_notifier = new QSocketNotifier(ConnectionNumber(m_display), QSocketNotifier::Read, this);
    m_notifier->setEnabled(false);
    connect(m_notifier, &QSocketNotifier::activated, this, &XInputKeySource::processEvents);
    return true;
}

void XInputKeySource::readKeymap()
{
    m_keys.clear();
    m_modifierKeys.clear();
    m_altMask = XkbKeysymToModifiers(m_display, XK_Alt_L);
    m_superMask = XkbKeysymToModifiers(m_display, XK_Super_L);
    m_numLockMask = XkbKeysymToModifiers(m_display, XK_Num_Lock);

    const std::pair<KeySym, Key> keys[] = {
        {XF86XK_AudioRaiseVolume, {KeyEvent::Kind::auxiliary, KeyTypes::soundUp}},
        {XF86XK_AudioLowerVolume, {KeyEvent::Kind::auxiliary, KeyTypes::soundDown}},
        {XF86XK_AudioMute, {KeyEvent::Kind::auxiliary, KeyTypes::mute}},
        {XF86XK_MonBrightnessUp, {KeyEvent::Kind::auxiliary, KeyTypes::brightnessUp}},
        {XF86XK_MonBrightnessDown, {KeyEvent::Kind::auxiliary, KeyTypes::brightnessDown}},
        {XK_F15, {KeyEvent::Kind::keyCode, KeyTypes::fallbackBrightnessUpKeyCode}},
        {XK_F14, {KeyEvent::Kind::keyCode, KeyTypes::fallbackBrightnessDownKeyCode}},
    };
    if (XModifierKeymap* map = XGetModifierMapping(m_display)) {
        // The map has eight rows of max_keypermod keycodes: with 4 per row, modifier 3 starts at
        // index 12. Code 0 marks an empty slot, and a key listed in two rows gets both bits. The
        // lock rows are left out so that the masks compare equal to the lock-free ones in m_held.
        for (int modifier = 0; modifier < 8; ++modifier) {
            const unsigned mask = 1u << modifier;
            if (mask == LockMask || mask == m_numLockMask) continue;
            for (int i = 0; i < map->max_keypermod; ++i)
                if (const KeyCode code = map->modifiermap[modifier * map->max_keypermod + i]) m_modifierKeys[code] |= mask;
        }
        XFreeModifiermap(map);
    }
    for (const auto& [sym, key] : keys)
        if (const KeyCode code = XKeysymToKeycode(m_display, sym)) m_keys.insert(int(code), key);
}

bool XInputKeySource::start()
{
    if (m_running) return true;
    if (!open()) return false;
    unsigned char bits[XIMaskLen(XI_LASTEVENT)] = {};
    XISetMask(bits, XI_RawKeyPress);
    XISetMask(bits, XI_RawKeyRelease);
    XIEventMask mask{XIAllMasterDevices, int(sizeof bits), bits};
    XISelectEvents(m_display, m_root, &mask, 1);
    syncServerClock();
    m_notifier->setEnabled(true);
    m_running = true;
    // The selection is in force once the clock's round trip has come back.
    qCInfo(lcKeySource) << "listening for the volume and brightness keys";
    // Waiting for the clock's answer queued whatever else had come: the socket will not
    // signal for that again.
    if (XQLength(m_display) > 0) QMetaObject::invokeMethod(this, &XInputKeySource::processEvents, Qt::QueuedConnection);
    return true;
}

void XInputKeySource::stop()
{
    if (!m_running) return;
    // Also empties the remembered list, so after a later start() the wanted combinations have to
    // be set anew.
    setGrabs({});
    unsigned char bits[XIMaskLen(XI_LASTEVENT)] = {};
    XIEventMask mask{XIAllMasterDevices, int(sizeof bits), bits};
    XISelectEvents(m_display, m_root, &mask, 1);
    XSync(m_display, True);   // what was still on its way is not ours any more
    m_notifier->setEnabled(false);
    // Releases are not seen while stopped; a modifier kept here would stick to later keys.
    m_pressedModifiers.clear();
    m_running = false;
}

unsigned XInputKeySource::modifierMask(const KeyModifiers& m) const
{
    return (m.shift ? ShiftMask : 0) | (m.control ? ControlMask : 0) | (m.option ? m_altMask : 0)
         | (m.command ? m_superMask : 0);
}

KeyModifiers XInputKeySource::modifiersFrom(unsigned mask) const
{
    return KeyModifiers{bool(mask & ShiftMask), bool(mask & ControlMask), m_altMask && (mask & m_altMask),
                        m_superMask && (mask & m_superMask)};
}

std::optional<int> XInputKeySource::keycodeFor(const KeyCombination& c) const
{
    for (auto it = m_keys.constBegin(); it != m_keys.constEnd(); ++it)
        if (it->kind == c.kind && it->code == c.code) return it.key();
    return std::nullopt;
}

void XInputKeySource::grab(int keycode, unsigned mask, bool* held)
{
    // The same combination with Caps Lock and Num Lock on or off.
    QList<XIGrabModifiers> mods;
    // With Shift wanted and Num Lock at 0x10 this lists 0x01, 0x11, 0x03 and 0x13.
    for (unsigned lock : kLockVariants) {
        mods.append({int(mask | lock), 0});
        if (m_numLockMask) mods.append({int(mask | lock | m_numLockMask), 0});
    }
    // Desktops hold their keys with core grabs too, which do not collide with ours:
    // a core grab that the server refuses shows that the combination is taken.
    g_coreGrabRefused = false;
    XErrorHandler previous = XSetErrorHandler(noteRefusedGrab);
    // XGrabKey has no reply; a refusal comes back as an asynchronous BadAccess error, and the
    // XSync waits for it while the handler is still installed. The trial grabs are then undone;
    // XUngrabKey leaves other clients' grabs alone.
    for (const auto& m : mods) XGrabKey(m_display, keycode, unsigned(m.modifiers), m_root, False, GrabModeAsync, GrabModeAsync);
    XSync(m_display, False);
    for (const auto& m : mods) XUngrabKey(m_display, keycode, unsigned(m.modifiers), m_root);
    XSync(m_display, False);
    XSetErrorHandler(previous);
    if (g_coreGrabRefused) {
        *held = false;
        if (!m_loggedRivalGrab) {
            qCInfo(lcKeySource) << "another program holds some volume or brightness keys; those keys are observed";
            m_loggedRivalGrab = true;
        }
        return;
    }

    unsigned char bits[XIMaskLen(XI_LASTEVENT)] = {};
    XISetMask(bits, XI_KeyPress);
    XISetMask(bits, XI_KeyRelease);
    XIEventMask eventMask{m_masterKeyboard, int(sizeof bits), bits};
    // Returns how many modifier sets were refused. The combination counts as held only at 0: with
    // four variants and one refused, held is false.
    const int failed = XIGrabKeycode(m_display, m_masterKeyboard, keycode, m_root, XIGrabModeAsync, XIGrabModeAsync,
                                     False, &eventMask, int(mods.size()), mods.data());
    *held = failed == 0;
    if (failed > 0) {
        // Part of it belongs to another client: give all of it back to that client.
        XIUngrabKeycode(m_display, m_masterKeyboard, keycode, m_root, int(mods.size()), mods.data());
        if (!m_loggedRivalGrab) {
            qCInfo(lcKeySource) << "another program holds some volume or brightness keys; those keys are observed";
            m_loggedRivalGrab = true;
        }
    }
}

void XInputKeySource::ungrab(int keycode, unsigned mask)
{
    // Has to build the same list as grab() did, so m_numLockMask must not change while grabs are
    // held.
    QList<XIGrabModifiers> mods;
    for (unsigned lock : kLockVariants) {
        mods.append({int(mask | lock), 0});
        if (m_numLockMask) mods.append({int(mask | lock | m_numLockMask), 0});
    }
    XIUngrabKeycode(m_display, m_masterKeyboard, keycode, m_root, int(mods.size()), mods.data());
}

void XInputKeySource::setGrabs(const QList<KeyCombination>& combinations)
{
    KeySource::setGrabs(combinations);
    if (!m_display || m_masterKeyboard < 0) return;
    const bool heldAny = !m_held.isEmpty();
    QSet<quint32> wanted;
    for (const auto& c : combinations) {
        // Combinations with command are not grabbed, so their keys are delivered as observed.
        if (c.modifiers.command) continue;
        if (const auto code = keycodeFor(c)) wanted.insert(heldKey(*code, modifierMask(c.modifiers)));
    }
    if (!m_running) wanted.clear();
    // Only the difference is sent: with A and B held and B and C wanted, A is released, C is
    // grabbed and B is not let go in between. The loop runs over a copy because it removes from
    // m_held.
    for (const quint32 k : QSet<quint32>(m_held)) {
        if (wanted.contains(k)) continue;
        ungrab(int(k >> 16), k & 0xffff);
        m_held.remove(k);
    }
    for (const quint32 k : wanted) {
        if (m_held.contains(k)) continue;
        bool held = false;
        grab(int(k >> 16), k & 0xffff, &held);
        // A refused combination stays out of m_held, so the next setGrabs() that wants it tries
        // again.
        if (held) m_held.insert(k);
    }
    XSync(m_display, False);
    // Whether the keys act here or on the desktop changes rarely (a sound device or a
    // display comes or goes) and explains what a key press does.
    if (!m_remapping && heldAny != !m_held.isEmpty()) {
        if (m_held.isEmpty()) qCInfo(lcKeySource) << "holding no volume or brightness keys: the desktop acts on them";
        else qCInfo(lcKeySource) << "holding the volume and brightness keys Orvane acts on";
    }
    // The round trip may have queued events that no socket activity will announce.
    QMetaObject::invokeMethod(this, &XInputKeySource::processEvents, Qt::QueuedConnection);
}

QList<KeyCombination> XInputKeySource::heldGrabs() const
{
    QList<KeyCombination> list;
    for (const quint32 k : m_held) {
        const auto it = m_keys.constFind(int(k >> 16));
        if (it != m_keys.constEnd()) list.append({it->kind, it->code, modifiersFrom(k & 0xffff)});
    }
    return list;
}

void XInputKeySource::processEvents()
{
    if (!m_display) return;
    // Drains Xlib's queue to the end: events left in it cause no new socket activity, so the
    // notifier would not fire for them.
    while (XPending(m_display)) {
        XEvent event;
        XNextEvent(m_display, &event);
        if (event.type == MappingNotify) {
            // Another keyboard layout: the keys move, and so must the grabs.
            XRefreshKeyboardMapping(&event.xmapping);
            // A copy, because setGrabs({}) overwrites the list that grabs() refers to. The release
            // comes before readKeymap(), while the lock masks still match the grabs.
            const auto wanted = grabs();
            m_remapping = true;
            setGrabs({});
            readKeymap();
            setGrabs(wanted);
            m_remapping = false;
            continue;
        }
        if (!m_running || event.type != GenericEvent || event.xcookie.extension != m_opcode) continue;
        if (!XGetEventData(m_display, &event.xcookie)) continue;
        const int type = event.xcookie.evtype;
        if (type == XI_RawKeyPress || type == XI_RawKeyRelease) {
            const auto* raw = static_cast<const XIRawEvent*>(event.xcookie.data);
            const int keycode = raw->detail;
            // Raw events carry no modifier state, so it is built up here. Modifier keys are not
            // delivered themselves.
            if (const auto mod = m_modifierKeys.constFind(keycode); mod != m_modifierKeys.constEnd()) {
                if (type == XI_RawKeyPress) m_pressedModifiers.insert(keycode, *mod);
                else m_pressedModifiers.remove(keycode);
            } else if (m_keys.contains(keycode)) {
                unsigned mods = 0;
                // The entries are per keycode, so two Shift keys count separately: letting go of
                // one leaves the other's bit set.
                for (const unsigned m : std::as_const(m_pressedModifiers)) mods |= m;
                // A combination we hold arrives again as a grabbed event; the rest is only observed.
                if (!m_held.contains(heldKey(keycode, mods))) {
                    const KeyPhase phase = type == XI_RawKeyRelease ? KeyPhase::up
                                         : (raw->flags & XIKeyRepeat) ? KeyPhase::repeat
                                                                      : KeyPhase::down;
                    dispatch(keycode, phase, mods, raw->sourceid, false, raw->time);
                }
            }
        } else if (type == XI_KeyPress || type == XI_KeyRelease) {
            const auto* device = static_cast<const XIDeviceEvent*>(event.xcookie.data);
            const KeyPhase phase = type == XI_KeyRelease ? KeyPhase::up
                                 : (device->flags & XIKeyRepeat) ? KeyPhase::repeat
                                                                 : KeyPhase::down;
            // The lock bits go, as m_held and the raw path leave them out: with Num Lock at 0x10,
            // Shift with both locks on is 0x13 and becomes 0x01.
            const unsigned mods = unsigned(device->mods.effective) & ~(LockMask | m_numLockMask);
            // What the key path would pass cannot be handed back to X: it is dropped.
            dispatch(device->detail, phase, mods, device->sourceid, true, device->time);
        }
        XFreeEventData(m_display, &event.xcookie);
    }
}

void XInputKeySource::syncServerClock()
{
    // Appending nothing to a property of a window of our own is answered with a
    // property notice that carries the server's time.
    if (!m_clockWindow) {
        XSetWindowAttributes attributes{};
        attributes.event_mask = PropertyChangeMask;
        m_clockWindow = XCreateWindow(m_display, m_root, -1, -1, 1, 1, 0, CopyFromParent, InputOnly, CopyFromParent,
                                      CWEventMask, &attributes);
    }
    const Atom atom = XInternAtom(m_display, "_ORVANE_KEY_CLOCK", False);
    const unsigned char nothing = 0;
    XChangeProperty(m_display, m_clockWindow, atom, XA_STRING, 8, PropModeAppend, &nothing, 0);
    XEvent event;
    // Blocks until the notice arrives. Other events stay queued, which is why start() looks at the
    // queue afterwards.
    XWindowEvent(m_display, m_clockWindow, PropertyChangeMask, &event);
    m_lastServerTime = quint32(event.xproperty.time);
    m_serverMilliseconds = m_lastServerTime;
    // With the server at 5000000 ms and our clock at 5010.25 s the offset is 10.25 s. It includes
    // the answer's travel time, so timestampOf() only ever lowers it.
    m_serverClockOffset = Scheduler::main().now() - m_serverMilliseconds / 1000.0;
}

double XInputKeySource::timestampOf(unsigned long serverTime)
{
    // Stamped with the server's own time, a key held through a stall of ours keeps its
    // length: its down and up are read together but happened apart.
    // The server's time wraps after 49.7 days; events may come slightly out of order.
    const quint32 raw = quint32(serverTime);
    // The signed difference covers both cases: from 4294967290 to 10 it adds 16 across the wrap,
    // and from 1000 to 990 it subtracts 10. It holds for steps shorter than about 24.8 days.
    m_serverMilliseconds += qint32(raw - m_lastServerTime);
    m_lastServerTime = raw;
    // Say the offset is 10.25 s and an event of 5000.1 s is read at 5010.3 s: the distance 10.2 is
    // smaller, is kept and gives 5010.3. An event of 5000.2 s read late at 5012.2 s has distance
    // 12.0, so 10.2 stays and gives 5010.4. The result is thus no later than the current time.
    m_serverClockOffset = std::min(m_serverClockOffset, Scheduler::main().now() - m_serverMilliseconds / 1000.0);
    return m_serverMilliseconds / 1000.0 + m_serverClockOffset;
}

void XInputKeySource::dispatch(int keycode, KeyPhase phase, unsigned mods, int sourceId, bool consumable,
                               unsigned long serverTime)
{
    const auto it = m_keys.constFind(keycode);
    if (it == m_keys.constEnd()) return;
    KeyEvent event;
    event.kind = it->kind;
    event.code = it->code;
    event.phase = phase;
    event.modifiers = modifiersFrom(mods);
    // The source device rather than the master keyboard; NativeKeyboards looks the keyboard up by
    // this id.
    event.keyboardType = sourceId;
    event.timestamp = timestampOf(serverTime);
    event.consumable = consumable;
    deliver(event);
}
