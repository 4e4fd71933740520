#pragma once

#include <QList>
#include <QString>

#include <optional>

// The settings window's sidebar tabs, in sidebar order.
enum class SettingsTab { general, battery, connectivity, focus, display, sound, nowPlaying, calendar, fileTray, lockScreen, about };

// The small mark on a sidebar row.
struct SettingsTabBadge {
    enum class Style { circle, capsule };
    QString text;
    Style style = Style::circle;
    QString color;   // a palette colour name, or "secondary" for the system's secondary colour
    bool usesInfoTint = false;
    bool cutoutText = false;
    bool bordered = false;
    bool hidesWhenActive = false;
    double opacity = 1.0;

    bool operator==(const SettingsTabBadge&) const = default;
};

namespace SettingsTabs {
QList<SettingsTab> allCases();
// The case name, which is also the raw value.
QString name(SettingsTab tab);
std::optional<SettingsTab> fromName(const QString& name);
QString titleKey(SettingsTab tab);
// The localised title; it is also the tab's identity.
QString title(SettingsTab tab);
// The symbol name; empty for the calendar, whose icon shows the day of the month.
QString symbol(SettingsTab tab);
// The tile colours as palette names: always exactly one.
QStringList colors(SettingsTab tab);
// The badge while `updateAvailable` says whether an update is offered.
std::optional<SettingsTabBadge> badge(SettingsTab tab, bool updateAvailable);
// The QML file of the tab's pane: "<Tab>SettingsView.qml".
QString paneFile(SettingsTab tab);
// The sidebar groups: a title key ("" for none, "@appName" for the bundle name) and their tabs.
struct Group {
    QString titleKey;
    QList<SettingsTab> tabs;
};
QList<Group> sidebarGroups();
}
