#pragma once

#include <QString>

// The settings window's sidebar tabs, in sidebar order.
enum class SettingsTab { general, battery, connectivity, focus, display, sound, nowPlaying, calendar, fileTray, lockScreen, about };

namespace SettingsTabs {
QString title(SettingsTab tab);
QString name(SettingsTab tab);
}
