#include "Orvane/SettingsWindow/SettingsTab.h"

namespace SettingsTabs {
QString name(SettingsTab tab)
{
    switch (tab) {
    case SettingsTab::general: return QStringLiteral("general");
    case SettingsTab::battery: return QStringLiteral("battery");
    case SettingsTab::connectivity: return QStringLiteral("connectivity");
    case SettingsTab::focus: return QStringLiteral("focus");
    case SettingsTab::display: return QStringLiteral("display");
    case SettingsTab::sound: return QStringLiteral("sound");
    case SettingsTab::nowPlaying: return QStringLiteral("nowPlaying");
    case SettingsTab::calendar: return QStringLiteral("calendar");
    case SettingsTab::fileTray: return QStringLiteral("fileTray");
    case SettingsTab::lockScreen: return QStringLiteral("lockScreen");
    case SettingsTab::about: return QStringLiteral("about");
    }
    return {};
}

QString title(SettingsTab tab)
{
    return qtTrId(QStringLiteral("app.settingsTab.%1").arg(name(tab)).toLatin1().constData());
}
}
