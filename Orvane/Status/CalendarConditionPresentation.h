#pragma once

#include <QString>

// The weather line the calendar widget shows on a day without events.
struct CalendarConditionPresentation {
    QString symbol;
    QString text;
    bool hasSun = false;
    bool hasRain = false;
    bool hasCloud = false;
    bool operator==(const CalendarConditionPresentation&) const = default;
};
