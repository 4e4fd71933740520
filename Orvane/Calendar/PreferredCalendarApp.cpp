#include "Orvane/Calendar/PreferredCalendarApp.h"

bool PreferredCalendarApp::isNotionCalendar(const QString& bundleIdentifier)
{
    const QString lower = bundleIdentifier.toLower();
    return lower.contains(QLatin1String("cron")) || lower.contains(QLatin1String("notion.calendar"));
}

PreferredCalendarApp PreferredCalendarApp::classify(const std::optional<QString>& bundleIdentifier)
{
    if (!bundleIdentifier) return {};
    const QString& id = *bundleIdentifier;
    // The exact tests come first, so Calendar and Fantastical are never taken for another application.
    if (id == QLatin1String("com.apple.iCal")) return {Kind::calendar, {}};
    if (id.startsWith(QLatin1String("com.flexibits.fantastical"))) return {Kind::fantastical, {}};
    if (isNotionCalendar(id)) return {Kind::notionCalendar, id};
    return {Kind::otherApp, id};
}
