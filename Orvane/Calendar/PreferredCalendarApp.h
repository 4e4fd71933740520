#pragma once

#include <QString>

#include <optional>

// The calendar application the user chose as the default handler of calendar
// links, as far as the calendar knows how to talk to it.
struct PreferredCalendarApp {
    enum class Kind { notionCalendar, otherApp, calendar, fantastical, none };
    Kind kind = Kind::none;
    // Set for notionCalendar and otherApp.
    QString bundleIdentifier;

    bool operator==(const PreferredCalendarApp&) const = default;

    // Classifies a default handler's identifier; none when there is no handler.
    static PreferredCalendarApp classify(const std::optional<QString>& bundleIdentifier);
    static bool isNotionCalendar(const QString& bundleIdentifier);
};
