/*
 * Turns key events, key phases and modifier sets into text and back. One table ties names to a
 * kind and a code and serves both directions. Text is compared exactly, and unknown text gives
 * nullopt instead of a default. The names made up for keys outside the table cannot be read back
 * by event().
 */
#include "Platform/MediaKeys/KeyEvent.h"

#include <QStringList>

QString KeyModifiers::toString() const
{
    // The order is fixed, so equal sets give equal text, such as "shift+command"; an empty set
    // gives empty text.
    QStringList names;
    if (shift) names << QStringLiteral("shift");
    if (control) names << QStringLiteral("control");
    if (option) names << QStringLiteral("option");
    if (command) names << QStringLiteral("command");
    return names.join(QLatin1Char('+'));
}

std::optional<KeyModifiers> KeyModifiers::parse(const QString& text)
{
    KeyModifiers m;
    // Splitting empty text would give one empty part, which the loop refuses, so no modifiers is
    // handled first.
    if (text.isEmpty()) return m;
    // Order and repeats do not matter, but "shift+" leaves an empty part and is refused whole.
    for (const QString& part : text.split(QLatin1Char('+'))) {
        if (part == QLatin1String("shift")) m.shift = true;
        else if (part == QLatin1String("control")) m.control = true;
        else if (part == QLatin1String("option")) m.option = true;
        else if (part == QLatin1String("command")) m.command = true;
        else return std::nullopt;
    }
    return m;
}

namespace KeyNames {
namespace {
struct Entry {
    const char* name;
    KeyEvent::Kind kind;
    int code;
};
constexpr Entry kEntries[] = {
    {"volumeUp", KeyEvent::Kind::auxiliary, KeyTypes::soundUp},
    {"volumeDown", KeyEvent::Kind::auxiliary, KeyTypes::soundDown},
    {"mute", KeyEvent::Kind::auxiliary, KeyTypes::mute},
    {"brightnessUp", KeyEvent::Kind::auxiliary, KeyTypes::brightnessUp},
    {"brightnessDown", KeyEvent::Kind::auxiliary, KeyTypes::brightnessDown},
    {"play", KeyEvent::Kind::auxiliary, KeyTypes::play},
    {"next", KeyEvent::Kind::auxiliary, KeyTypes::next},
    {"previous", KeyEvent::Kind::auxiliary, KeyTypes::previous},
    {"f14", KeyEvent::Kind::keyCode, KeyTypes::fallbackBrightnessDownKeyCode},
    {"f15", KeyEvent::Kind::keyCode, KeyTypes::fallbackBrightnessUpKeyCode},
};
}

std::optional<KeyEvent> event(const QString& name)
{
    for (const Entry& e : kEntries) {
        if (name == QLatin1String(e.name)) {
            KeyEvent event;
            event.kind = e.kind;
            event.code = e.code;
            return event;
        }
    }
    return std::nullopt;
}

QString name(const KeyEvent& event)
{
    for (const Entry& e : kEntries)
        if (e.kind == event.kind && e.code == event.code) return QString::fromLatin1(e.name);
    // A key the table lacks is named by its number: code 200 becomes "keyCode200" or "keyType200",
    // depending on its kind.
    return event.kind == KeyEvent::Kind::keyCode ? QStringLiteral("keyCode%1").arg(event.code)
                                                 : QStringLiteral("keyType%1").arg(event.code);
}

QString phaseName(KeyPhase phase)
{
    switch (phase) {
    case KeyPhase::down: return QStringLiteral("down");
    case KeyPhase::up: return QStringLiteral("up");
    case KeyPhase::repeat: return QStringLiteral("repeat");
    }
    // Reached only by a value that none of the cases names.
    return {};
}

std::optional<KeyPhase> phase(const QString& name)
{
    if (name == QLatin1String("down")) return KeyPhase::down;
    if (name == QLatin1String("up")) return KeyPhase::up;
    if (name == QLatin1String("repeat")) return KeyPhase::repeat;
    return std::nullopt;
}
}
