/*
 * Holds the decisions behind the calendar widget's look and behaviour: insets, labels, colours,
 * grid sizes, event row texts, tap results and transitions. The functions work from their
 * arguments and keep nothing between calls, so they need no set-up order among themselves. Today's
 * date, the current instant, the time zone and the locale are passed in where needed, so one set
 * of inputs gives consistent answers across a redraw. Some results feed others: the notch test
 * leads to the screen class, which selects the insets, and the event checks lead to the tap
 * action.
 */
#include "Orvane/Calendar/CalendarViewRules.h"

#include <QRegularExpression>
#include "Orvane/Effects/Transitions.h"
#include "Orvane/Notch/NotchController.h"

#include <QSet>

#include <algorithm>

// A notch needs a top safe area and a usable area on both sides of it. A safe area of 32 with only
// the left area set gives false. The optionals are tested before they are dereferenced, so keep
// that order.
bool CalendarViewRules::hasNotch(bool hasScreen, double safeAreaTop, const std::optional<QRectF>& topLeftArea,
                                 const std::optional<QRectF>& topRightArea)
{
    return hasScreen && safeAreaTop > 0 && topLeftArea && !topLeftArea->isEmpty() && topRightArea
           && !topRightArea->isEmpty();
}

// Compact mode wins over everything, even without a screen. A simulated notch still needs a
// screen: forced on but with no screen, the result is plain.
CalendarViewRules::ScreenClass CalendarViewRules::screenClass(bool compactMode, bool hasScreen, bool hasNotch,
                                                              bool forceSimulatedNotch)
{
    if (compactMode) return ScreenClass::compact;
    if (hasScreen && (hasNotch || forceSimulatedNotch)) return ScreenClass::housing;
    return ScreenClass::plain;
}

CalendarViewRules::Insets CalendarViewRules::insets(ScreenClass screenClass)
{
    // The braced numbers fill Insets in the order its fields are declared, so reordering those
    // fields would silently move the values. Leaving out a default case lets compilers warn when a
    // new screen class is not handled.
    switch (screenClass) {
    case ScreenClass::compact: return {18, 16, 18, 16};
    case ScreenClass::housing: return {18, 18, 18, 16};
    case ScreenClass::plain: return {21, 22, 22, 13};
    }
    return {};
}

QString CalendarViewRules::dayLabel(const QDate& date, bool hasNotch, bool hasAlternateLabel,
                                    const QString& selectedShortDayName, const QLocale& locale)
{
    // Without this check an invalid date would still return the selected day's short name in the
    // notch case without an alternate label.
    if (!date.isValid()) return {};
    if (!hasNotch) return locale.dayName(date.dayOfWeek(), QLocale::LongFormat);
    if (!hasAlternateLabel) return selectedShortDayName;
    const QString symbol = locale.dayName(date.dayOfWeek(), QLocale::ShortFormat);
    // Beside an alternate label the short name is cut to two characters, so "Mon" becomes "Mo"; a
    // one-character name is kept whole.
    return symbol.size() >= 2 ? symbol.left(2) : symbol;
}

// Sizes shrink as the month needs more rows. Four rows give height 24, header 22, spacing 7 and
// disc 18; five give 20, 18, 6 and 18; six give about 16.7, 16, 5 and 15.2.
CalendarViewRules::GridMetrics CalendarViewRules::gridMetrics(int rows)
{
    GridMetrics m;
    // The fixed height for up to four rows also keeps zero rows away from the division. The 16
    // minimum takes effect from seven rows, where 100 / 7 is about 14.3, and from there the rows
    // together exceed 100.
    m.rowHeight = rows <= 4 ? 24.0 : std::max(16.0, 100.0 / rows);
    m.headerHeight = rows <= 4 ? 22.0 : rows == 5 ? 18.0 : 16.0;
    m.columnSpacing = rows <= 4 ? 7.0 : rows == 5 ? 6.0 : 5.0;
    // Leaves 1.5 between disc and row height, up to a disc of 18. Rows are at least 16 high, which
    // gives 14.5, so the lower bound of 14 matters only if that minimum is reduced.
    m.discDiameter = std::clamp(m.rowHeight - 1.5, 14.0, 18.0);
    return m;
}

QVariantMap CalendarViewRules::gridMetricsMap(int rows)
{
    const GridMetrics m = gridMetrics(rows);
    return {{"rowHeight", m.rowHeight},
            {"headerHeight", m.headerHeight},
            {"columnSpacing", m.columnSpacing},
            {"discDiameter", m.discDiameter}};
}

// Today is tested first, so a Saturday that is also today gets the rose colour and not the weekend
// grey.
CalendarViewRules::NumberColor CalendarViewRules::numberColor(bool isToday, bool isWeekend)
{
    if (isToday) return {QStringLiteral("OrvaneRoseColor"), 0.95};
    if (isWeekend) return {QStringLiteral("SystemGray"), 0.85};
    return {QStringLiteral("white"), 1.0};
}

QVariantMap CalendarViewRules::numberColorMap(bool isToday, bool isWeekend)
{
    const NumberColor c = numberColor(isToday, isWeekend);
    return {{"name", c.name}, {"opacity", c.opacity}};
}

CalendarViewRules::MarkerSize CalendarViewRules::markerSize(Marker marker, qint64 dayNumber)
{
    if (marker == Marker::none) return {};
    // The width follows the number of digits: day 9 gets 8 and day 10 gets 12. A new year is
    // marked by a thicker line, not a longer one.
    return {dayNumber < 10 ? 8.0 : 12.0, marker == Marker::newYear ? 2.5 : 1.5};
}

CalendarViewRules::WeatherColors CalendarViewRules::weatherColors(bool hasCloud, bool hasSun, bool hasRain)
{
    const QString white = QStringLiteral("white");
    const QString amber = QStringLiteral("OrvaneAmberBrightColor");
    const QString sky = QStringLiteral("OrvaneSkyColor");
    QStringList colors;
    if (hasCloud) colors << white;
    if (hasSun) colors << amber;
    if (hasRain) colors << sky;
    // Keeps the list from ever being empty, and has to run before the size is compared. Sun with
    // rain gives amber and sky with the flag true; no condition at all gives white alone with the
    // flag false.
    if (colors.isEmpty()) colors << white;
    return {colors.size() > 1, colors};
}

std::optional<QString> CalendarViewRules::sectionHeaderTitle(const EventSection& section, bool compactMode,
                                                             bool hasNotch, const QDate& today, const QTimeZone& zone,
                                                             const QLocale& locale)
{
    // The title decides whether there is a heading at all, even on the path below that replaces
    // its text with a date.
    if (!section.title) return std::nullopt;
    if (compactMode || hasNotch) return *section.title;
    // The calendar day depends on the zone: 22:30 UTC on the 4th is already the 5th at UTC+2. With
    // today being the 4th there, the heading is the "tomorrow" text.
    const QDate date = section.date.toTimeZone(zone).date();
    if (date == today.addDays(1)) return qtTrId("calendar.section.tomorrowFull");
    return locale.toString(date, QStringLiteral("dddd, d MMM"));
}

// Returns a translation id, not text. Nine hidden events still use the full wording and ten switch
// to the compact one; the "more" variants apply when some all-day events are visible.
QString CalendarViewRules::hiddenAllDayKey(qsizetype hidden, bool visibleAllDayIsEmpty)
{
    if (hidden <= 9) return visibleAllDayIsEmpty ? QStringLiteral("calendar.hiddenAllDay.full")
                                                 : QStringLiteral("calendar.hiddenAllDay.fullMore");
    return visibleAllDayIsEmpty ? QStringLiteral("calendar.hiddenAllDay.compact")
                                : QStringLiteral("calendar.hiddenAllDay.compactMore");
}

// Only exactly one hidden event uses the single wording, so a count of zero would get the multiple
// form.
QString CalendarViewRules::hiddenEventsKey(qsizetype hidden, bool visibleRegularIsEmpty)
{
    if (hidden == 1) return visibleRegularIsEmpty ? QStringLiteral("calendar.hiddenEvents.single")
                                                  : QStringLiteral("calendar.hiddenEvents.moreSingle");
    return visibleRegularIsEmpty ? QStringLiteral("calendar.hiddenEvents.multiple")
                                 : QStringLiteral("calendar.hiddenEvents.moreMultiple");
}

// Compares by calendar id and keeps the order of first appearance, so events from calendars A, B,
// A give A, B.
QList<CalendarViewRules::EventCalendar> CalendarViewRules::distinctCalendars(const QList<EventModel>& events)
{
    QList<EventCalendar> calendars;
    QSet<QString> seen;
    for (const auto& event : events) {
        if (seen.contains(event.calendar.id)) continue;
        seen.insert(event.calendar.id);
        calendars.append(event.calendar);
    }
    return calendars;
}

QList<CalendarViewRules::EventCalendar> CalendarViewRules::hiddenAllDayCalendars(const EventSection& section)
{
    return distinctCalendars(section.hiddenAllDay);
}

QList<CalendarViewRules::EventCalendar> CalendarViewRules::hiddenRegularCalendars(const EventSection& section)
{
    return distinctCalendars(section.hiddenRegular);
}

CalendarViewRules::CornerBoosts CalendarViewRules::cornerBoosts(const EventSection& section, const EventModel& event,
                                                                bool compactMode, bool isUpcoming)
{
    // Spent means less than one unit remains: a total of 3 with 3 consumed counts, with 2 consumed
    // it does not. An overrun counts too, as the difference is negative.
    const bool spent = section.totalBudget - section.consumedBudget < 1;
    // Only the last visible regular event qualifies, and only when no regular event is hidden. The
    // empty check must stay ahead of last(), which requires a non-empty list.
    if (!spent || !section.hiddenRegular.isEmpty() || section.visibleRegular.isEmpty()
        || section.visibleRegular.last().id != event.id)
        return {};
    const bool trailing = compactMode || isUpcoming;
    return {trailing ? 0.0 : 2.0, trailing ? 2.0 : 0.0};
}

QString CalendarViewRules::shortTimeFormat(const QLocale& locale)
{
    // Most locales' short time is hours and minutes already; the C locale's carries
    // seconds, and a row's time never shows them.
    return withoutSeconds(locale.timeFormat(QLocale::ShortFormat));
}

QString CalendarViewRules::withoutSeconds(const QString& format)
{
    // Seconds and fractions go with the separator before them; quoted literal text stays as written.
    QString result;
    // Each quote flips this flag, so a doubled quote, which stands for a literal one, flips it
    // twice and leaves it as it was.
    bool quoted = false;
    for (qsizetype i = 0; i < format.size(); ++i) {
        const QChar c = format[i];
        if (c == QLatin1Char('\'')) quoted = !quoted;
        if (quoted || c == QLatin1Char('\'') || (c != QLatin1Char('s') && c != QLatin1Char('z'))) {
            result.append(c);
            continue;
        }
        // Drops the punctuation before a seconds or fraction field. "HH:mm:ss" loses the second
        // colon at the first s, and the next s finds a letter and removes nothing. Spaces end the
        // loop, so "h:mm:ss AP" becomes "h:mm AP".
        while (!result.isEmpty() && !result.back().isLetter() && !result.back().isSpace()
               && result.back() != QLatin1Char('\''))
            result.chop(1);
    }
    // A format such as "HH:mm ss" leaves a space at the end, which is removed here.
    return result.trimmed();
}

// Converts to the given zone before taking the time, so 14:30 UTC reads as 16:30 at UTC+2.
QString CalendarViewRules::shortTime(const QDateTime& date, const QTimeZone& zone, const QLocale& locale)
{
    return locale.toString(date.toTimeZone(zone).time(), shortTimeFormat(locale));
}

QString CalendarViewRules::timeLabel(const EventModel& event, const QTimeZone& zone, const QLocale& locale)
{
    const auto shortTime = [&](const QDateTime& date) { return CalendarViewRules::shortTime(date, zone, locale); };
    switch (event.timeLabelStyle) {
    case EventModel::TimeLabelStyle::range:
        // The escapes are an en dash with a thin space on either side.
        return shortTime(event.startDate) + QStringLiteral("\u2009\u2013\u2009") + shortTime(event.endDate);
    case EventModel::TimeLabelStyle::startOnly: return shortTime(event.startDate);
    case EventModel::TimeLabelStyle::endsOnly: return QStringLiteral("Ends ") + shortTime(event.endDate);
    }
    return {};
}

// Returns the line as written, without trimming: "\n  \n Hall 2" gives " Hall 2" with its leading
// space. Text made only of blank lines gives nothing.
std::optional<QString> CalendarViewRules::firstNonEmptyLine(const QString& text)
{
    const QStringList lines = text.split(QRegularExpression(QStringLiteral("\r\n|\r|\n")));
    for (const QString& line : lines)
        if (!line.trimmed().isEmpty()) return line;
    return std::nullopt;
}

// A title of only whitespace does not count as a place, the same test detailText() uses for its
// first choice.
bool CalendarViewRules::hasPlace(const EventModel& event)
{
    return event.location && event.location->title && firstNonEmptyLine(*event.location->title);
}

std::optional<QString> CalendarViewRules::detailText(const EventModel& event, const EventSection& section)
{
    // The section decides which events may show a detail at all. After that a usable place title
    // comes before the meeting type, and a blank title falls through to the meeting.
    if (!section.detailEventIDs.contains(event.id)) return std::nullopt;
    if (event.location && event.location->title)
        if (const auto line = firstNonEmptyLine(*event.location->title)) return line;
    if (event.meeting && event.meeting->type) return CalendarRecords::rawValue(*event.meeting->type);
    return std::nullopt;
}

// Start and end are compared besides the id, so another occurrence carrying the same id does not
// match.
bool CalendarViewRules::isNextEventActivity(const EventModel& event, const std::optional<EventModel>& next)
{
    return next && next->id == event.id && next->startDate == event.startDate && next->endDate == event.endDate;
}

bool CalendarViewRules::isJoinable(const EventModel& event, const std::optional<EventModel>& next,
                                   const QDateTime& now, double timeBeforeEventMinutes)
{
    // Joining needs a meeting link and the event must be the next one; without a next event the
    // answer is false.
    if (!event.meeting || !event.meeting->url || !isNextEventActivity(event, next)) return false;
    const bool running = now >= event.startDate && now < event.endDate.addMSecs(350);
    // Counted in seconds to match the lead time. With a lead of 10 minutes, an event 9 minutes
    // ahead gives 540 against 600 and passes, while one 11 minutes ahead gives 660 and does not.
    const double untilStart = double(now.msecsTo(event.startDate)) / 1000.0;
    return running || untilStart <= timeBeforeEventMinutes * 60.0;
}

CalendarViewRules::TapAction CalendarViewRules::tapAction(bool joinable, bool optionHeld, bool hasMeetingLink)
{
    // The option key swaps the default: a plain tap joins a joinable event and opens another, and
    // with the key held it is the reverse. Joining still falls back to opening when there is no
    // link.
    if (joinable == optionHeld) return TapAction::open;
    return hasMeetingLink ? TapAction::join : TapAction::open;
}

QString CalendarViewRules::eventSymbol(bool isHoliday, bool isBirthday)
{
    // An event that is both holiday and birthday gets the holiday symbol.
    if (isHoliday) return QStringLiteral("star.circle.fill");
    if (isBirthday) return QStringLiteral("gift.circle.fill");
    return QStringLiteral("calendar.circle.fill");
}

namespace {
// An asymmetric slide with a delayed blur fade: in from `inOffset` (opacity 0,
// blur `inBlur`), out to `outOffset` (opacity 0, blur `outBlur`).
QVariantMap slideFade(double inOffset, double inBlur, double outOffset, double outBlur, double duration, double delay)
{
    // This helper takes delay before duration, while slideFade() takes them the other way round
    // and the names hide the outer ones. Both are doubles, so a swapped pair compiles unnoticed.
    const auto state = [](double opacity, double blur, double delay, double duration, double offset) {
        return Transitions::combineStates(Transitions::delayedBlurFade(opacity, blur, delay, duration),
                                          Transitions::verticalOffset(offset));
    };
    // The first modifier is for entering and the second for leaving. The delay is used only in the
    // settled state of entering, so leaving starts without it.
    return Transitions::asymmetric(
        Transitions::modifier(state(0, inBlur, 0, duration, inOffset), state(1, 0, delay, duration, 0)),
        Transitions::modifier(state(0, outBlur, 0, duration, outOffset), state(1, 0, 0, duration, 0)));
}
}

QVariantMap CalendarViewRules::columnTransition() { return slideFade(24, 8, -24, 4, 0.3, 0.05); }

QVariantMap CalendarViewRules::sideTransition() { return slideFade(12, 4, -12, 2, 0.4, 0.05); }

QVariantMap CalendarViewRules::agendaTransition(bool isFirst)
{
    // The first section travels a third as far as the others, 6 against 18. The sign flips on the
    // way out, so a section leaves in the direction it was moving when it came in.
    const double offset = isFirst ? 6 : 18;
    return slideFade(offset, 4, -offset, 2, 0.4, 0.15);
}

// Unlike the slides this has no separate leaving half: it pairs one blurred, scaled state with the
// neutral one.
QVariantMap CalendarViewRules::blurScaleTransition(double radius)
{
    return Transitions::modifier(Transitions::combineStates(Transitions::blur(radius), Transitions::scaleAndFade(0.6, 1)),
                                 Transitions::neutral());
}
