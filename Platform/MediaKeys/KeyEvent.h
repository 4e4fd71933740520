#pragma once

#include <QString>

#include <optional>

// Modifiers of a key event. Option is Alt and Command is Super on a PC keyboard.
struct KeyModifiers {
    bool shift = false;
    bool control = false;
    bool option = false;
    bool command = false;

    bool operator==(const KeyModifiers&) const = default;
    // "" or names joined by "+" from shift, control, option and command.
    QString toString() const;
    // nullopt for an unknown name.
    static std::optional<KeyModifiers> parse(const QString& text);
};

enum class KeyPhase { down, up, repeat };

// One key event as the key sources deliver it: either an auxiliary control key
// (volume, mute, brightness, media keys), named by its key type, or a plain key,
// named by its key code.
struct KeyEvent {
    enum class Kind { auxiliary, keyCode };
    Kind kind = Kind::auxiliary;
    int code = 0;                 // auxiliary key type, or key code
    KeyPhase phase = KeyPhase::down;
    KeyModifiers modifiers;
    int keyboardType = 0;         // the keyboard it came from; 0 or less: unknown
    double timestamp = 0;         // seconds on the scheduler's monotonic clock
    // Whether the source can keep the event from the rest of the desktop. A key that
    // another client holds is only observed.
    bool consumable = true;
};

// Key types and key codes the key path knows.
namespace KeyTypes {
constexpr int soundUp = 0;
constexpr int soundDown = 1;
constexpr int brightnessUp = 2;
constexpr int brightnessDown = 3;
constexpr int mute = 7;
constexpr int play = 16;
constexpr int next = 17;
constexpr int previous = 18;
constexpr int brightnessUpKeyCode = 144;
constexpr int brightnessDownKeyCode = 145;
constexpr int fallbackBrightnessUpKeyCode = 113;     // F15
constexpr int fallbackBrightnessDownKeyCode = 107;   // F14
}

// The simulator's key names (volumeUp, ..., f15) to events and back.
namespace KeyNames {
std::optional<KeyEvent> event(const QString& name);
QString name(const KeyEvent& event);
QString phaseName(KeyPhase phase);
std::optional<KeyPhase> phase(const QString& name);
}
