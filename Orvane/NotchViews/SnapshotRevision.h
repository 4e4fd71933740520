#pragma once

#include "Orvane/Calendar/CalendarRecords.h"
#include "Orvane/Status/CalendarConditionPresentation.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>

#include <optional>

class CalendarManager;
class Clock;
class ConnectivityManager;
class MediaManager;
class SettingsStore;
class WeatherManager;

// Fingerprints of what a pre-rendered image of the expanded view shows. A change of
// any input gives another value, so an image made for older content is never drawn
// as current. Values are only compared within one run.
namespace SnapshotRevision {

// 64-bit FNV-1a over the fed bytes. Floating values go in by their bit pattern,
// with -0 as 0 so that equal numbers hash alike.
class Hasher {
public:
    void feedBytes(const char* data, qsizetype size);
    void feed(bool value);
    void feedWord(quint64 value);
    void feed(double value);
    // The length first, so that consecutive texts cannot run into each other.
    void feed(const QString& text);
    quint64 finish() const { return m_state; }

private:
    quint64 m_state = 14695981039346656037ull;
};

struct CalendarInputs {
    bool alwaysShowMonthView = false;
    bool showWeatherOnEmptyDay = false;
    bool useEventIndicators = false;
    QMap<QString, QString> calendarDisplayModes;
    bool screenHasNotch = false;
    bool isShowingToday = false;
    QString selectedShortDayName;
    std::optional<QString> alternateCalendarDayLabel;
    QString selectedDayNumber;
    QString selectedShortMonthName;
    QDateTime selectedDate;
    bool selectedDateIsToday = false;
    bool hasEarlierEventsToday = false;
    QList<CalendarRecords::CalendarWeekday> weekdays;
    QList<CalendarRecords::CalendarDayCell> days;
    std::optional<CalendarRecords::EventSection> selectedSection;
    QList<CalendarRecords::EventSection> upcomingSections;
    std::optional<CalendarConditionPresentation> weather;
};

struct ControlStripInputs {
    QString controlChoice;   // the setting's case name
    QString musicApp;
    bool hasPlaybackSpeed = false;
    std::optional<double> playbackSpeed;
    bool isLoved = false;
    bool isShuffled = false;
    bool hasShuffle = false;
    bool isRepeating = false;
    bool isRepeatingOne = false;
    bool hasRewind = false;
    bool hasFastForward = false;
    bool hasPreviousSkip = false;
    bool hasNextSkip = false;
    bool isMusicAppRunning = false;
    bool hasShareUrl = false;
    bool hasOutput = false;
    QString deviceSymbolName;   // empty without an output device
};

// The inputs as the models hold them now. The screen's notch is the caller's to fill in.
CalendarInputs readCalendar(const CalendarManager& calendar, const WeatherManager& weather,
                            const SettingsStore& settings, const Clock& clock);
// Without a media model the strip's inputs are the settings alone.
ControlStripInputs readControlStrip(const MediaManager* media, const ConnectivityManager* connectivity,
                                    const SettingsStore& settings, bool hasOutput);

quint64 calendar(const CalendarInputs& inputs);
quint64 controlStrip(const ControlStripInputs& inputs);

}   // namespace SnapshotRevision
