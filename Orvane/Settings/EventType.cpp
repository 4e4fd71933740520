#include "Orvane/Settings/EventType.h"

namespace EventTypes {

bool isHoliday(const EventTypeFacts& event)
{
    if (event.calendarType == subscriptionCalendar && !event.allowsContentModifications) return true;
    static const QDateTime cutoff = QDateTime::fromSecsSinceEpoch(315532800, Qt::UTC);   // 1980-01-01 00:00 UTC
    return event.lastModified && event.lastModified->isValid() && *event.lastModified < cutoff;
}

}
