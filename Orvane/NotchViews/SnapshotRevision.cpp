#include "Orvane/NotchViews/SnapshotRevision.h"

#include "Orvane/Calendar/CalendarManager.h"
#include "Orvane/Calendar/CalendarViewRules.h"
#include "Orvane/NowPlaying/MediaManager.h"
#include "Orvane/Settings/SettingsKeys.h"
#include "Orvane/Settings/SettingsStore.h"
#include "Orvane/Status/ConnectivityManager.h"
#include "Orvane/Status/WeatherManager.h"
#include "Runtime/Clock.h"

#include <QDateTime>

#include <algorithm>
#include <cstring>

namespace SnapshotRevision {

void Hasher::feedBytes(const char* data, qsizetype size)
{
    for (qsizetype i = 0; i < size; ++i) {
        m_state ^= static_cast<unsigned char>(data[i]);
        m_state *= 1099511628211ull;
    }
}

void Hasher::feed(bool value)
{
    const char byte = value ? 1 : 0;
    feedBytes(&byte, 1);
}

void Hasher::feedWord(quint64 value)
{
    char bytes[8];
    for (int i = 0; i < 8; ++i) bytes[i] = char((value >> (8 * i)) & 0xff);
    feedBytes(bytes, 8);
}

void Hasher::feed(double value)
{
    if (value == 0) value = 0;   // -0 hashes as 0
    quint64 bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    feedWord(bits);
}

void Hasher::feed(const QString& text)
{
    const QByteArray bytes = text.toUtf8();
    feedWord(quint64(bytes.size()));
    feedBytes(bytes.constData(), bytes.size());
}

namespace {
using CalendarRecords::EventModel;
using CalendarRecords::EventSection;
using CalendarRecords::CalendarDayCell;
using CalendarRecords::CalendarDayIndicator;
using CalendarRecords::CalendarWeekday;

// Seconds since the first instant of 2001 (UTC); an invalid date as 0.
double referenceSeconds(const QDateTime& date)
{
    static const QDateTime reference(QDate(2001, 1, 1), QTime(0, 0), QTimeZone::utc());
    return date.isValid() ? double(reference.msecsTo(date)) / 1000.0 : 0.0;
}

void feedEvent(Hasher& h, const EventModel& event)
{
    h.feed(event.id);
    h.feed(event.calendar.id);
    h.feed(event.title);
    h.feed(referenceSeconds(event.startDate));
    h.feed(referenceSeconds(event.endDate));
    h.feed(event.isAllDay);
    h.feed(event.isHoliday);
    h.feed(event.isBirthday);
    std::optional<QString> line;
    if (event.location && event.location->title) line = CalendarViewRules::firstNonEmptyLine(*event.location->title);
    h.feed(line.value_or(QString()));
}

void feedEvents(Hasher& h, const QList<EventModel>& events)
{
    h.feedWord(quint64(events.size()));
    for (const EventModel& event : events) feedEvent(h, event);
}

void feedHidden(Hasher& h, const CalendarRecords::HiddenEvents& events)
{
    h.feedWord(quint64(events.size()));
    for (const EventModel& event : events) {
        h.feed(event.id);
        h.feed(event.calendar.id);
    }
}

// The budgets stay out: they decide nothing a picture shows that the lists do not.
void feedSection(Hasher& h, const EventSection& section)
{
    h.feed(true);
    h.feed(referenceSeconds(section.date));
    h.feed(section.title.value_or(QString()));
    h.feed(section.isFirst);
    feedEvents(h, section.visibleAllDay);
    feedEvents(h, section.visibleRegular);
    feedHidden(h, section.hiddenAllDay);
    feedHidden(h, section.hiddenRegular);
    QStringList ids(section.detailEventIDs.begin(), section.detailEventIDs.end());
    std::sort(ids.begin(), ids.end());
    for (const QString& id : ids) h.feed(id);
}
}   // namespace

CalendarInputs readCalendar(const CalendarManager& calendar, const WeatherManager& weather,
                            const SettingsStore& settings, const Clock& clock)
{
    CalendarInputs in;
    in.alwaysShowMonthView = settings.get(SettingsKeys::alwaysShowMonthView);
    in.showWeatherOnEmptyDay = settings.get(SettingsKeys::showWeatherOnEmptyDay);
    in.useEventIndicators = settings.get(SettingsKeys::useEventIndicators);
    in.calendarDisplayModes = settings.get(SettingsKeys::calendarDisplayModes);
    in.isShowingToday = calendar.isShowingToday();
    in.selectedShortDayName = calendar.selectedShortDayName();
    in.selectedDate = calendar.selectedDayStart();
    const QVariant label = calendar.alternateCalendarDayLabel(in.selectedDate);
    if (!label.isNull()) in.alternateCalendarDayLabel = label.toString();
    in.selectedDayNumber = calendar.selectedDayNumber();
    in.selectedShortMonthName = calendar.selectedShortMonthName();
    in.selectedDateIsToday = calendar.selectedDate() == clock.now().toTimeZone(clock.timeZone()).date();
    in.hasEarlierEventsToday = calendar.hasEarlierEventsToday();
    in.weekdays = calendar.compactCalendarWeekdays();
    in.days = calendar.compactCalendarDays();
    in.selectedSection = calendar.selectedSection();
    in.upcomingSections = calendar.upcomingSections();
    in.weather = weather.calendarConditionPresentation();
    return in;
}

ControlStripInputs readControlStrip(const MediaManager* media, const ConnectivityManager* connectivity,
                                    const SettingsStore& settings, bool hasOutput)
{
    ControlStripInputs in;
    in.controlChoice = rawValue(settings.get(SettingsKeys::controlChoice));
    in.musicApp = rawValue(settings.get(SettingsKeys::musicApp));
    in.hasOutput = hasOutput;
    if (connectivity) in.deviceSymbolName = connectivity->symbolName();
    if (!media) return in;
    in.hasPlaybackSpeed = media->hasPlaybackSpeed();
    in.playbackSpeed = media->playbackSpeed();
    in.isLoved = media->isLoved();
    in.isShuffled = media->isShuffled();
    in.hasShuffle = media->hasShuffle();
    in.isRepeating = media->isRepeating();
    in.isRepeatingOne = media->isRepeatingOne();
    in.hasRewind = media->hasRewind();
    in.hasFastForward = media->hasFastForward();
    in.hasPreviousSkip = media->hasPreviousSkip();
    in.hasNextSkip = media->hasNextSkip();
    in.isMusicAppRunning = media->isMusicAppRunning();
    in.hasShareUrl = media->shareUrl().has_value();
    return in;
}

quint64 calendar(const CalendarInputs& in)
{
    Hasher h;
    h.feed(in.alwaysShowMonthView);
    h.feed(in.showWeatherOnEmptyDay);
    h.feed(in.useEventIndicators);
    // The map as a whole, whatever order its entries come in.
    quint64 modes = 0;
    for (auto it = in.calendarDisplayModes.cbegin(); it != in.calendarDisplayModes.cend(); ++it) {
        Hasher entry = h;
        entry.feed(it.key());
        entry.feed(it.value());
        modes ^= entry.finish();
    }
    h.feedWord(modes);
    h.feed(in.screenHasNotch);
    h.feed(in.isShowingToday ? in.showWeatherOnEmptyDay : false);
    h.feed(in.selectedShortDayName);
    h.feed(in.alternateCalendarDayLabel.value_or(QString()));
    h.feed(in.selectedDayNumber);
    h.feed(in.selectedShortMonthName);
    h.feed(in.selectedDateIsToday);
    h.feed(in.hasEarlierEventsToday);
    h.feedWord(quint64(in.weekdays.size()));
    for (const CalendarWeekday& day : in.weekdays) {
        h.feedWord(quint64(day.id));
        h.feed(day.symbol);
        h.feed(day.isWeekend);
    }
    h.feedWord(quint64(in.days.size()));
    for (const CalendarDayCell& cell : in.days) {
        h.feedWord(quint64(cell.id));
        h.feed(cell.date ? referenceSeconds(*cell.date) : 0.0);
        h.feedWord(quint64(cell.dayNumber.value_or(-1)));
        h.feed(cell.isWeekend);
        h.feed(cell.isToday);
        h.feed(cell.isSelected);
        h.feedWord(quint64(cell.eventIndicators.size()));
        for (const CalendarDayIndicator& indicator : cell.eventIndicators) {
            h.feed(indicator.id);
            h.feed(indicator.colorSignature);
        }
    }
    if (in.selectedSection) feedSection(h, *in.selectedSection);
    else h.feed(false);
    h.feedWord(quint64(in.upcomingSections.size()));
    for (const EventSection& section : in.upcomingSections) feedSection(h, section);
    if (in.isShowingToday && in.showWeatherOnEmptyDay && in.weather) {
        h.feed(in.weather->symbol);
        h.feed(in.weather->text);
        h.feed(in.weather->hasSun);
        h.feed(in.weather->hasRain);
        h.feed(in.weather->hasCloud);
    }
    return h.finish();
}

// The track itself stays out: the strip's buttons do not change with it.
quint64 controlStrip(const ControlStripInputs& in)
{
    Hasher h;
    h.feed(in.controlChoice);
    h.feed(in.musicApp);
    h.feed(in.hasPlaybackSpeed);
    h.feed(in.playbackSpeed.value_or(-1.0));
    h.feed(in.isLoved);
    h.feed(in.isShuffled);
    h.feed(in.hasShuffle);
    h.feed(in.isRepeating);
    h.feed(in.isRepeatingOne);
    h.feed(in.hasRewind);
    h.feed(in.hasFastForward);
    h.feed(in.hasPreviousSkip);
    h.feed(in.hasNextSkip);
    h.feed(in.isMusicAppRunning);
    h.feed(in.hasShareUrl);
    h.feed(in.hasOutput);
    h.feed(in.deviceSymbolName);
    return h.finish();
}

}   // namespace SnapshotRevision
