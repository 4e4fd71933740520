#include "Orvane/Settings/DisplayMenuOption.h"

#include "Orvane/Settings/DisplayIdentification.h"
#include "Orvane/Settings/SettingsKeys.h"
#include "Orvane/Settings/SettingsStore.h"
#include "Platform/Screens/Screens.h"
#include "Shared/OutsideText.h"

#include <QHashFunctions>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcDisplayOptions, "com.pruvelkaston.Orvane.DisplayMenuOption")

size_t qHash(const ConnectedDisplay& display, size_t seed)
{
    return qHashMulti(seed, display.uuid, display.name, display.symbol);
}

size_t qHash(const DisplayMenuOption& option, size_t seed)
{
    if (const auto type = option.displayType()) return qHashMulti(seed, 0, rawValue(*type));
    return qHash(*option.display(), qHash(1, seed));
}

std::optional<DisplayType> DisplayMenuOption::displayType() const
{
    if (const auto* type = std::get_if<DisplayType>(&m_payload)) return *type;
    return std::nullopt;
}

std::optional<ConnectedDisplay> DisplayMenuOption::display() const
{
    if (const auto* display = std::get_if<ConnectedDisplay>(&m_payload)) return *display;
    return std::nullopt;
}

QString DisplayMenuOption::title() const
{
    if (const auto type = displayType()) return ::title(*type);
    return OutsideText::shown(display()->name);
}

QString DisplayMenuOption::symbol() const
{
    if (const auto type = displayType()) return ::symbol(*type);
    return display()->symbol;
}

QList<QList<DisplayMenuOption>> DisplayMenuOption::sections(const Screens& screens)
{
    QList<DisplayMenuOption> types;
    for (DisplayType type : allCases<DisplayType>())
        if (isEnabled(type)) types.append(forType(type));

    QList<DisplayMenuOption> displays;
    for (const ScreenInfo& screen : screens.screens()) {
        const auto uuid = DisplayIdentification::displayUUID(screen);
        if (!uuid) continue;   // a display without identity cannot be chosen
        QString symbol = QStringLiteral("display");
        if (DisplayIdentification::isBuiltIn(screen))
            symbol = screenHasCameraHousing(screen) ? QStringLiteral("macbook") : QStringLiteral("laptopcomputer");
        displays.append(forDisplay({*uuid, screen.name, symbol}));
    }

    QList<QList<DisplayMenuOption>> result;
    if (!types.isEmpty()) result.append(types);
    if (!displays.isEmpty()) result.append(displays);
    return result;
}

QList<QList<DisplayMenuOption>> DisplayMenuOption::sections() { return sections(Platform::current().get<Screens>()); }

QList<DisplayMenuOption> DisplayMenuOption::allOptions(const Screens& screens)
{
    QList<DisplayMenuOption> all;
    for (const auto& section : sections(screens)) all += section;
    return all;
}

QList<DisplayMenuOption> DisplayMenuOption::allOptions() { return allOptions(Platform::current().get<Screens>()); }

std::optional<DisplayMenuOption> DisplayMenuOption::current(DisplayType stored, const std::optional<QString>& storedUUID,
                                                            const QList<DisplayMenuOption>& options,
                                                            const Screens& screens)
{
    auto displayWith = [&options](const QString& uuid) -> std::optional<DisplayMenuOption> {
        for (const auto& option : options)
            if (const auto display = option.display(); display && DisplayIdentification::sameUUID(display->uuid, uuid))
                return option;
        return std::nullopt;
    };
    switch (stored) {
    case DisplayType::mainScreen:
    case DisplayType::allDisplays:
        for (const auto& option : options)
            if (option.displayType() == stored) return option;
        return std::nullopt;
    case DisplayType::builtInDisplay: {
        const auto builtIn = DisplayIdentification::builtIn(screens);
        const auto uuid = builtIn ? DisplayIdentification::displayUUID(*builtIn) : std::nullopt;
        return uuid ? displayWith(*uuid) : std::nullopt;
    }
    case DisplayType::specificDisplay:
        return storedUUID ? displayWith(*storedUUID) : std::nullopt;
    }
    return std::nullopt;
}

std::optional<DisplayMenuOption> DisplayMenuOption::current(DisplayType stored, const std::optional<QString>& storedUUID,
                                                            const QList<DisplayMenuOption>& options)
{
    return current(stored, storedUUID, options, Platform::current().get<Screens>());
}

void DisplayMenuOption::choose(SettingsStore& store) const
{
    if (const auto type = displayType()) {
        store.set(SettingsKeys::showOnDisplay, *type);
        return;
    }
    const ConnectedDisplay chosen = *display();
    store.set(SettingsKeys::showOnDisplayUUID, std::optional<QString>(chosen.uuid));
    store.set(SettingsKeys::showOnDisplayName, chosen.name);
    store.set(SettingsKeys::showOnDisplaySymbol, chosen.symbol);
    store.set(SettingsKeys::showOnDisplay, DisplayType::specificDisplay);
}

void DisplayMenuOption::choose() const { choose(SettingsStore::shared()); }

bool hasNotch(DisplayType type, const Screens& screens, const std::optional<QString>& storedUUID)
{
    switch (type) {
    case DisplayType::builtInDisplay: {
        const auto screen = DisplayIdentification::builtIn(screens);
        return screen && screenHasCameraHousing(*screen);
    }
    case DisplayType::mainScreen: {
        const auto screen = DisplayIdentification::mainDisplay(screens);
        return screen && screenHasCameraHousing(*screen);
    }
    case DisplayType::allDisplays:
        for (const auto& screen : screens.screens())
            if (screenHasCameraHousing(screen)) return true;
        return false;
    case DisplayType::specificDisplay: {
        const auto screen = DisplayIdentification::screen(screens, storedUUID);
        return screen && screenHasCameraHousing(*screen);
    }
    }
    return false;
}

bool hasNotch(DisplayType type)
{
    return hasNotch(type, Platform::current().get<Screens>(), Defaults::get(SettingsKeys::showOnDisplayUUID));
}

// QML

QVariantList DisplayOptions::sections() const
{
    QVariantList result;
    for (const auto& section : DisplayMenuOption::sections()) {
        QVariantList options;
        for (const auto& option : section) options.append(option.toVariantMap());
        result.append(QVariant(options));
    }
    return result;
}

QVariant DisplayOptions::current(const QVariant&) const
{
    const auto option = DisplayMenuOption::current(Defaults::get(SettingsKeys::showOnDisplay),
                                                   Defaults::get(SettingsKeys::showOnDisplayUUID),
                                                   DisplayMenuOption::allOptions());
    return option ? QVariant(option->toVariantMap()) : QVariant();
}

void DisplayOptions::choose(const QVariantMap& map) const
{
    const auto option = DisplayMenuOption::fromVariantMap(map);
    if (!option) {
        qCWarning(lcDisplayOptions) << "display choice ignored: not an option" << map.value(QStringLiteral("kind"));
        return;
    }
    option->choose();
}

bool DisplayOptions::hasNotch(const QString& displayType, const QVariant&) const
{
    const auto type = enumFromRawValue<DisplayType>(displayType);
    return type && ::hasNotch(*type);
}

QVariantMap DisplayMenuOption::toVariantMap() const
{
    QVariantMap map;
    if (const auto type = displayType()) {
        map.insert(QStringLiteral("kind"), QStringLiteral("displayType"));
        map.insert(QStringLiteral("displayType"), rawValue(*type));
    } else {
        const ConnectedDisplay chosen = *display();
        map.insert(QStringLiteral("kind"), QStringLiteral("display"));
        map.insert(QStringLiteral("uuid"), chosen.uuid);
        map.insert(QStringLiteral("name"), chosen.name);
    }
    map.insert(QStringLiteral("title"), title());
    map.insert(QStringLiteral("symbol"), symbol());
    return map;
}

std::optional<DisplayMenuOption> DisplayMenuOption::fromVariantMap(const QVariantMap& map)
{
    const QString kind = map.value(QStringLiteral("kind")).toString();
    if (kind == QLatin1String("displayType")) {
        const auto type = enumFromRawValue<DisplayType>(map.value(QStringLiteral("displayType")).toString());
        if (type) return DisplayMenuOption::forType(*type);
    } else if (kind == QLatin1String("display")) {
        const QString uuid = map.value(QStringLiteral("uuid")).toString();
        if (!uuid.isEmpty())
            return DisplayMenuOption::forDisplay({uuid, map.value(QStringLiteral("name")).toString(),
                                                  map.value(QStringLiteral("symbol")).toString()});
    }
    return std::nullopt;
}
