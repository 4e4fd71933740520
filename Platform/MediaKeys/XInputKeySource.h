#pragma once

#include "Platform/MediaKeys/KeySource.h"

#include <QHash>
#include <QSet>

class QSocketNotifier;
typedef struct _XDisplay Display;

// The keys on X11 through XInput 2. Raw key events on the root window show every
// volume, mute and brightness key (and F14/F15), even while another client holds
// it; a key is kept from the desktop only through a passive grab on the master
// keyboard, made for exactly the combinations the key path asks for (with and
// without Caps Lock and Num Lock). A combination another client already holds
// stays with it: its events are delivered as not consumable (observed). Every event
// carries the time the server gave it, not the time it was read.
class XInputKeySource final : public KeySource {
    Q_OBJECT
public:
    // displayName: null for $DISPLAY.
    explicit XInputKeySource(const char* displayName = nullptr);
    ~XInputKeySource() override;

    bool start() override;
    void stop() override;
    bool isRunning() const override { return m_running; }
    void setGrabs(const QList<KeyCombination>& combinations) override;

    // The combinations held by us right now (a rival's are missing).
    QList<KeyCombination> heldGrabs() const;
    // Reads and handles what the server sent (the socket notifier calls it too).
    void processEvents();

private:
    struct Key {
        KeyEvent::Kind kind;
        int code;
    };
    bool open();
    void readKeymap();
    unsigned modifierMask(const KeyModifiers& m) const;
    KeyModifiers modifiersFrom(unsigned mask) const;
    std::optional<int> keycodeFor(const KeyCombination& c) const;
    void grab(int keycode, unsigned mask, bool* held);
    void ungrab(int keycode, unsigned mask);
    void dispatch(int keycode, KeyPhase phase, unsigned mods, int sourceId, bool consumable, unsigned long serverTime);
    // An event's own time (the server's, in milliseconds) on the scheduler's clock.
    double timestampOf(unsigned long serverTime);
    // Learns the server's time now, to place the events' times on our clock.
    void syncServerClock();

    Display* m_display = nullptr;
    const char* m_displayName = nullptr;
    bool m_triedOpen = false;
    bool m_running = false;
    bool m_loggedRivalGrab = false;
    bool m_remapping = false;   // the grabs move to the keys' new codes: not worth a log line
    int m_opcode = -1;
    int m_masterKeyboard = -1;
    unsigned long m_root = 0;
    unsigned m_altMask = 0, m_superMask = 0, m_numLockMask = 0;
    QHash<int, Key> m_keys;   // keycode -> key
    // Modifier keys and their masks, and the ones down now (followed through raw
    // events, so that a key's modifiers are those of its own moment).
    QHash<int, unsigned> m_modifierKeys;
    QHash<int, unsigned> m_pressedModifiers;
    // What we hold: keycode << 16 | modifier mask (without the lock bits).
    QSet<quint32> m_held;
    QSocketNotifier* m_notifier = nullptr;
    // The server's clock, learnt at each start: its 32-bit milliseconds unwrapped, and the
    // smallest distance seen from it to ours (the answer read soonest is the truest).
    unsigned long m_clockWindow = 0;
    quint32 m_lastServerTime = 0;
    qint64 m_serverMilliseconds = 0;
    double m_serverClockOffset = 0;
};
