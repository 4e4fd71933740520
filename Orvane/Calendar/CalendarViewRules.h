#pragma once

#include "Orvane/Calendar/CalendarRecords.h"

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QObject>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <QTimeZone>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <optional>

// The numbers and rules of the calendar widget, apart from its drawing, so they
// can be checked case by case. QML reads the geometric ones through the
// `CalendarViewRules` singleton; the widget's model uses the rest.
class CalendarViewRules : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    using EventModel = CalendarRecords::EventModel;
    using EventSection = CalendarRecords::EventSection;
    using EventCalendar = CalendarRecords::EventCalendar;

    explicit CalendarViewRules(QObject* parent = nullptr) : QObject(parent) {}

    // Screen classes and the body's paddings.
    enum class ScreenClass { compact, housing, plain };
    struct Insets {
        double top = 0, leading = 0, trailing = 0, bottom = 0;
        bool operator==(const Insets&) const = default;
    };
    // A camera housing: a top inset and both areas beside it, not empty. No screen: none.
    static bool hasNotch(bool hasScreen, double safeAreaTop, const std::optional<QRectF>& topLeftArea,
                         const std::optional<QRectF>& topRightArea);
    // The simulated-notch setting changes the class of a screen without a housing, and nothing else.
    static ScreenClass screenClass(bool compactMode, bool hasScreen, bool hasNotch, bool forceSimulatedNotch);
    static Insets insets(ScreenClass screenClass);

    // The header's weekday: with a housing two characters of the short symbol when
    // an alternate calendar labels the day, else the model's short name; the full
    // name without a housing.
    static QString dayLabel(const QDate& date, bool hasNotch, bool hasAlternateLabel, const QString& selectedShortDayName,
                            const QLocale& locale = QLocale());

    // The month grid's measures for its number of rows.
    struct GridMetrics {
        double rowHeight = 0, headerHeight = 0, columnSpacing = 0, discDiameter = 0;
    };
    static GridMetrics gridMetrics(int rows);
    Q_INVOKABLE static QVariantMap gridMetricsMap(int rows);

    // A day number's colour: a palette name and its opacity.
    struct NumberColor {
        QString name;   // "OrvaneRoseColor", "SystemGray" or "white"
        double opacity = 1;
        bool operator==(const NumberColor&) const = default;
    };
    static NumberColor numberColor(bool isToday, bool isWeekend);
    Q_INVOKABLE static QVariantMap numberColorMap(bool isToday, bool isWeekend);

    // The alternate calendar's month-start marker under a day number.
    enum class Marker { none, monthStart, newYear };
    struct MarkerSize {
        double width = 0, height = 0;
        bool operator==(const MarkerSize&) const = default;
    };
    static MarkerSize markerSize(Marker marker, qint64 dayNumber);

    // The weather symbol's colours: palette rendering gives one colour a layer.
    struct WeatherColors {
        bool palette = false;
        QStringList colors;   // palette names, or "white"
        bool operator==(const WeatherColors&) const = default;
    };
    static WeatherColors weatherColors(bool hasCloud, bool hasSun, bool hasRain);

    // Section headings: none without a title; the title itself in compact mode or
    // on a housing; otherwise a long form of the date.
    static std::optional<QString> sectionHeaderTitle(const EventSection& section, bool compactMode, bool hasNotch,
                                                     const QDate& today, const QTimeZone& zone,
                                                     const QLocale& locale = QLocale());
    static bool headingIsLeading(bool compactMode, bool hasNotch) { return !compactMode && !hasNotch; }

    // The localisation keys of the two summary rows.
    static QString hiddenAllDayKey(qsizetype hidden, bool visibleAllDayIsEmpty);
    static QString hiddenEventsKey(qsizetype hidden, bool visibleRegularIsEmpty);

    // The calendars of hidden events, each once, in order of first appearance.
    static QList<EventCalendar> hiddenAllDayCalendars(const EventSection& section);
    static QList<EventCalendar> hiddenRegularCalendars(const EventSection& section);
    static QList<EventCalendar> distinctCalendars(const QList<EventModel>& events);

    // The bottom corners of a timed row: the last row of a section whose budget is spent.
    struct CornerBoosts {
        double bottomLeading = 0, bottomTrailing = 0;
        bool operator==(const CornerBoosts&) const = default;
    };
    static CornerBoosts cornerBoosts(const EventSection& section, const EventModel& event, bool compactMode,
                                     bool isUpcoming);

    // The locale's short time: hours and minutes (and the day period), never seconds.
    static QString shortTimeFormat(const QLocale& locale);
    static QString withoutSeconds(const QString& timeFormat);
    static QString shortTime(const QDateTime& date, const QTimeZone& zone, const QLocale& locale = QLocale());
    // "9:00 AM – 10:30 AM" (thin spaces about the dash), the start only, or "Ends " and the end.
    static QString timeLabel(const EventModel& event, const QTimeZone& zone, const QLocale& locale = QLocale());

    // The row's detail line: the place's first line, else the meeting service's name.
    static std::optional<QString> firstNonEmptyLine(const QString& text);
    static std::optional<QString> detailText(const EventModel& event, const EventSection& section);
    static bool hasPlace(const EventModel& event);

    // A click on a timed row.
    enum class TapAction { open, join };
    static bool isNextEventActivity(const EventModel& event, const std::optional<EventModel>& next);
    static bool isJoinable(const EventModel& event, const std::optional<EventModel>& next, const QDateTime& now,
                           double timeBeforeEventMinutes);
    static TapAction tapAction(bool joinable, bool optionHeld, bool hasMeetingLink);

    // The widget's four transitions, from the effects toolkit's states.
    Q_INVOKABLE static QVariantMap columnTransition();
    Q_INVOKABLE static QVariantMap sideTransition();
    // The agenda's sections (6 points for the first), and, at 18 points, the rise of rows.
    Q_INVOKABLE static QVariantMap agendaTransition(bool isFirst = false);
    Q_INVOKABLE static QVariantMap blurScaleTransition(double radius);

    // The all-day symbol and the calendar badge.
    static QString eventSymbol(bool isHoliday, bool isBirthday);
};
