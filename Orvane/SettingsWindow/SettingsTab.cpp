#include "Orvane/SettingsWindow/SettingsTab.h"

namespace SettingsTabs {
namespace {
struct Row {
    SettingsTab tab;
    const char* name;
    const char* titleKey;
    const char* symbol;
    const char* color;
};
// One row per tab, in sidebar order.
constexpr Row rows[] = {
    {SettingsTab::general, "general", "settings.tab.general", "gearshape.fill", "OrvaneStoneColor"},
    {SettingsTab::battery, "battery", "common.battery", "bolt.fill", "OrvaneCoralColor"},
    {SettingsTab::connectivity, "connectivity", "common.connectivity", "headphones", "OrvaneEmeraldColor"},
    {SettingsTab::focus, "focus", "common.focus", "moon.fill", "OrvaneIndigoColor"},
    {SettingsTab::display, "display", "common.display", "sun.max.fill", "OrvanePurpleColor"},
    {SettingsTab::sound, "sound", "common.sound", "speaker.wave.2.fill", "OrvaneFuchsiaColor"},
    {SettingsTab::nowPlaying, "nowPlaying", "common.nowPlaying", "play.fill", "OrvaneRoseColor"},
    {SettingsTab::calendar, "calendar", "common.calendar", "", "OrvaneStoneBrighterColor"},
    {SettingsTab::fileTray, "fileTray", "settings.tab.fileTray", "tray.fill", "OrvaneStoneColor"},
    {SettingsTab::lockScreen, "lockScreen", "common.lockScreen", "lock.fill", "OrvaneStoneDarkerColor"},
    {SettingsTab::about, "about", "settings.tab.about", "info.circle.fill", "OrvaneStoneColor"},
};

const Row& row(SettingsTab tab) { return rows[int(tab)]; }
}

QList<SettingsTab> allCases()
{
    QList<SettingsTab> list;
    for (const Row& r : rows) list.append(r.tab);
    return list;
}

QString name(SettingsTab tab) { return QString::fromLatin1(row(tab).name); }

std::optional<SettingsTab> fromName(const QString& name)
{
    for (const Row& r : rows)
        if (name == QLatin1String(r.name)) return r.tab;
    return std::nullopt;
}

QString titleKey(SettingsTab tab) { return QString::fromLatin1(row(tab).titleKey); }

QString title(SettingsTab tab) { return qtTrId(row(tab).titleKey); }

QString symbol(SettingsTab tab) { return QString::fromLatin1(row(tab).symbol); }

QStringList colors(SettingsTab tab) { return {QString::fromLatin1(row(tab).color)}; }

std::optional<SettingsTabBadge> badge(SettingsTab tab, bool updateAvailable)
{
    if (tab == SettingsTab::fileTray)
        return SettingsTabBadge{qtTrId("settings.badge.soon"), SettingsTabBadge::Style::capsule,
                                QStringLiteral("secondary"), true, false, true, false, 1.0};
    if (tab == SettingsTab::about && updateAvailable)
        return SettingsTabBadge{QStringLiteral("1"), SettingsTabBadge::Style::circle, QStringLiteral("OrvaneRoseColor"),
                                false, false, false, true, 1.0};
    return std::nullopt;
}

QString paneFile(SettingsTab tab)
{
    QString n = name(tab);
    n[0] = n[0].toUpper();
    return n + QStringLiteral("SettingsView.qml");
}

QList<Group> sidebarGroups()
{
    return {
        {QString(), {SettingsTab::general}},
        {QStringLiteral("settings.section.notifications"),
         {SettingsTab::battery, SettingsTab::connectivity, SettingsTab::focus, SettingsTab::display, SettingsTab::sound}},
        {QStringLiteral("settings.section.liveActivities"),
         {SettingsTab::nowPlaying, SettingsTab::calendar, SettingsTab::fileTray, SettingsTab::lockScreen}},
        {QStringLiteral("@appName"), {SettingsTab::about}},
    };
}
}
