#pragma once

#include "Orvane/Settings/SettingsEnums.h"

#include <QObject>
#include <QString>
#include <QVariantMap>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <optional>
#include <variant>

class Screens;
class SettingsStore;

// One attached display as the display choice offers it.
struct ConnectedDisplay {
    QString uuid;     // display UUID
    QString name;     // the screen's name
    QString symbol;   // "macbook", "laptopcomputer" or "display"

    bool operator==(const ConnectedDisplay&) const = default;
};
size_t qHash(const ConnectedDisplay& display, size_t seed = 0);

// One choice of where the notch panels appear: a display type as such
// (main screen, all displays) or one particular display.
class DisplayMenuOption {
public:
    enum class Kind { displayType = 0, display = 1 };

    static DisplayMenuOption forType(DisplayType type) { return DisplayMenuOption(type); }
    static DisplayMenuOption forDisplay(ConnectedDisplay display) { return DisplayMenuOption(std::move(display)); }

    Kind kind() const { return m_payload.index() == 0 ? Kind::displayType : Kind::display; }
    std::optional<DisplayType> displayType() const;
    std::optional<ConnectedDisplay> display() const;
    // The label: the type's title, or the display's name as a view may show it (outside text).
    QString title() const;
    QString symbol() const;
    // As QML and the simulator read it: kind, the type or the display's UUID and name, title and symbol.
    QVariantMap toVariantMap() const;
    // The option such a map describes; none for an unknown kind or type, or a display without UUID.
    static std::optional<DisplayMenuOption> fromVariantMap(const QVariantMap& map);

    bool operator==(const DisplayMenuOption&) const = default;

    // Built from the screens of this moment: the enabled display types, then
    // every screen that has a display UUID, in the screens' order; an empty
    // section is left out.
    static QList<QList<DisplayMenuOption>> sections(const Screens& screens);
    static QList<QList<DisplayMenuOption>> sections();
    static QList<DisplayMenuOption> allOptions(const Screens& screens);
    static QList<DisplayMenuOption> allOptions();
    // The option of `options` that shows the stored choice, if any.
    static std::optional<DisplayMenuOption> current(DisplayType stored, const std::optional<QString>& storedUUID,
                                                    const QList<DisplayMenuOption>& options, const Screens& screens);
    static std::optional<DisplayMenuOption> current(DisplayType stored, const std::optional<QString>& storedUUID,
                                                    const QList<DisplayMenuOption>& options);

    // Writes the choice into the display settings. A type writes only
    // showOnDisplay; a display writes its UUID, name and symbol, then
    // specificDisplay, so observers of showOnDisplay see the rest in place.
    void choose(SettingsStore& store) const;
    void choose() const;

private:
    explicit DisplayMenuOption(DisplayType type) : m_payload(type) {}
    explicit DisplayMenuOption(ConnectedDisplay display) : m_payload(std::move(display)) {}
    std::variant<DisplayType, ConnectedDisplay> m_payload;
};
size_t qHash(const DisplayMenuOption& option, size_t seed = 0);

// Whether the display or displays a type selects have a camera housing; a
// missing screen answers false. `storedUUID` is the specific display's UUID.
bool hasNotch(DisplayType type, const Screens& screens, const std::optional<QString>& storedUUID);
bool hasNotch(DisplayType type);   // the platform's screens and the stored UUID

// The display choice for QML panes. Each option is a map
// {kind: "displayType"|"display", displayType, uuid, name, symbol, title}.
class DisplayOptions final : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    using QObject::QObject;
    Q_INVOKABLE QVariantList sections() const;
    // The option of the stored choice, or null; pass the settings it follows
    // (Settings.showOnDisplay, Settings.showOnDisplayUUID) so bindings update.
    Q_INVOKABLE QVariant current(const QVariant& dependsOn = {}) const;
    Q_INVOKABLE void choose(const QVariantMap& option) const;
    Q_INVOKABLE bool hasNotch(const QString& displayType, const QVariant& dependsOn = {}) const;
};
