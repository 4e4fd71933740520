/*
 * Turns one day of calendar data into values that QML can bind to. A CalendarDayState enters the
 * view model through setDayState(), and the sections in it are shown through CalendarSectionModel
 * objects, whose rows sit in KeyedListModel members. Most getters only return stored results or
 * pick between them, so the work belongs in the rebuild and update steps and not in the bindings.
 * Most of the varying properties share one changed() signal per class: the stored fields have to
 * agree with each other before it is emitted, because QML may then re-read all of them.
 */
#pragma once

#include "Orvane/Calendar/CalendarManager.h"
#include "Orvane/Calendar/CalendarViewRules.h"
#include "Orvane/Calendar/KeyedListModel.h"
#include "Orvane/Notch/NotchController.h"
#include "Orvane/Status/CalendarConditionPresentation.h"

#include <QColor>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>

// What the calendar widget draws of the model's day: the selected day with its
// labels, its section, the agenda, and the month grid.
struct CalendarDayState {
    using EventSection = CalendarRecords::EventSection;
    QDate selectedDate;
    // Optional, so a day without a section stays distinct from a day whose section has empty event
    // lists.
    std::optional<EventSection> selectedSection;
    // An empty list is enough to make showsAgenda() false, whatever the month view setting says.
    QList<EventSection> upcomingSections;
    QList<CalendarRecords::CalendarWeekday> compactCalendarWeekdays;
    QList<CalendarRecords::CalendarDayCell> compactCalendarDays;
    bool hasEarlierEventsToday = false;
    // These labels arrive as finished text. The view model hands them on unformatted and only
    // chooses between the short and the full month name.
    QString selectedDayNumber;
    QString selectedShortDayName;
    QString selectedShortMonthName;
    QString selectedMonthName;
    // The user's alternate calendar: a day's label, and the months it starts; unset without one.
    std::function<std::optional<QString>(const QDate&)> alternateDayLabel;
    // Calling an empty std::function throws std::bad_function_call, so test both callbacks before
    // use. Even when set, the label callback can return nothing for a particular date.
    std::function<CalendarViewRules::Marker(const QDate&)> alternateMonthStart;

    // The day state as the calendar model holds it now.
    static CalendarDayState fromManager(const CalendarManager& calendar, const QTimeZone& zone);
};

// One day section as the section column draws it; kept per section date, so its
// rows come and go with their own transitions.
class CalendarSectionModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the calendar widget's model")
    Q_PROPERTY(QString key READ key CONSTANT)
    Q_PROPERTY(bool isUpcoming READ isUpcoming CONSTANT)
    Q_PROPERTY(bool hasHeading READ hasHeading NOTIFY changed)
    Q_PROPERTY(QString heading READ heading NOTIFY changed)
    Q_PROPERTY(bool headingIsLeading READ headingIsLeading NOTIFY changed)
    Q_PROPERTY(bool isFirst READ isFirst NOTIFY changed)
    Q_PROPERTY(int hiddenAllDayCount READ hiddenAllDayCount NOTIFY changed)
    Q_PROPERTY(QString hiddenAllDayText READ hiddenAllDayText NOTIFY changed)
    Q_PROPERTY(int hiddenEventsCount READ hiddenEventsCount NOTIFY changed)
    Q_PROPERTY(QString hiddenEventsText READ hiddenEventsText NOTIFY changed)
    Q_PROPERTY(KeyedListModel* allDay READ allDay CONSTANT)
    Q_PROPERTY(KeyedListModel* regular READ regular CONSTANT)
    Q_PROPERTY(KeyedListModel* hiddenAllDayCalendars READ hiddenAllDayCalendars CONSTANT)
    Q_PROPERTY(KeyedListModel* hiddenRegularCalendars READ hiddenRegularCalendars CONSTANT)
public:
    // The key and the upcoming flag are fixed here for the object's whole life, which is what lets
    // QML treat both as CONSTANT.
    CalendarSectionModel(const QString& key, bool isUpcoming, QObject* parent);
    QString key() const { return m_key; }
    bool isUpcoming() const { return m_isUpcoming; }
    bool hasHeading() const { return m_heading.has_value(); }
    // An unset heading reads as an empty string here, so a binding has to ask hasHeading() to tell
    // "no heading" from an empty one.
    QString heading() const { return m_heading.value_or(QString()); }
    bool headingIsLeading() const { return m_headingIsLeading; }
    bool isFirst() const { return m_section.isFirst; }
    // Counts come straight from the stored section, while the matching texts are stored
    // separately. Both must be refreshed together, or the number and its wording disagree.
    int hiddenAllDayCount() const { return int(m_section.hiddenAllDay.size()); }
    QString hiddenAllDayText() const { return m_hiddenAllDayText; }
    int hiddenEventsCount() const { return int(m_section.hiddenRegular.size()); }
    QString hiddenEventsText() const { return m_hiddenEventsText; }
    // Points at a member: the address stays the same while this object lives, and callers must not
    // delete it. The property is CONSTANT for that reason, so changed rows have to be announced by
    // the list model itself and not by changed().
    KeyedListModel* allDay() { return &m_allDay; }
    KeyedListModel* regular() { return &m_regular; }
    KeyedListModel* hiddenAllDayCalendars() { return &m_hiddenAllDayCalendars; }
    KeyedListModel* hiddenRegularCalendars() { return &m_hiddenRegularCalendars; }
    // A reference into this object, so copy whatever has to outlive it or survive a later
    // update().
    const CalendarRecords::EventSection& section() const { return m_section; }

    // The surroundings a section is judged in. They match what
    // CalendarViewRules::sectionHeaderTitle() takes besides the section and the locale. Passing
    // the day in, instead of reading the clock per section, lets sections built from one context
    // agree on what "tomorrow" means even around midnight.
    struct Context {
        bool compactMode = false;
        bool hasNotch = false;
        QDate today;
        // A default-constructed QTimeZone is invalid, so this has to be filled in before dates are
        // converted with it.
        QTimeZone zone;
    };
    // Neither the key nor the upcoming flag can be changed through this call. A section with
    // another key or role needs another object.
    void update(const CalendarRecords::EventSection& section, const Context& context);

signals:
    void changed();

private:
    QString m_key;
    bool m_isUpcoming;
    CalendarRecords::EventSection m_section;
    std::optional<QString> m_heading;
    bool m_headingIsLeading = false;
    QString m_hiddenAllDayText;
    QString m_hiddenEventsText;
    KeyedListModel m_allDay;
    KeyedListModel m_regular;
    KeyedListModel m_hiddenAllDayCalendars;
    KeyedListModel m_hiddenRegularCalendars;
};

// The calendar widget's model: everything `CalendarView` draws, read from the
// calendar model, the weather service, three settings and the screen of the
// notch it is on, and the actions of its buttons.
class CalendarViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(NotchController* controller READ controller WRITE setController NOTIFY controllerChanged)
    Q_PROPERTY(bool compactMode READ compactMode WRITE setCompactMode NOTIFY compactModeChanged)
    // Off for a widget fed by hand (a preview); on, it follows the shared calendar model.
    Q_PROPERTY(bool followsCalendar READ followsCalendar WRITE setFollowsCalendar NOTIFY followsCalendarChanged)
    Q_PROPERTY(bool isCalendarExpanded READ isCalendarExpanded NOTIFY changed)
    Q_PROPERTY(bool hasNotch READ hasNotch NOTIFY changed)
    Q_PROPERTY(bool isCompactOnNotch READ isCompactOnNotch NOTIFY changed)
    Q_PROPERTY(double topInset READ topInset NOTIFY changed)
    Q_PROPERTY(double leadingInset READ leadingInset NOTIFY changed)
    Q_PROPERTY(double trailingInset READ trailingInset NOTIFY changed)
    Q_PROPERTY(double bottomInset READ bottomInset NOTIFY changed)
    Q_PROPERTY(QString dayLabel READ dayLabel NOTIFY changed)
    Q_PROPERTY(QString alternateDayLabel READ alternateDayLabel NOTIFY changed)
    Q_PROPERTY(QString selectedDayNumber READ selectedDayNumber NOTIFY changed)
    Q_PROPERTY(QString monthLabel READ monthLabel NOTIFY changed)
    Q_PROPERTY(bool isToday READ isToday NOTIFY changed)
    Q_PROPERTY(bool hasSelectedSection READ hasSelectedSection NOTIFY changed)
    Q_PROPERTY(CalendarSectionModel* selectedSection READ selectedSection NOTIFY changed)
    Q_PROPERTY(QString emptyFirstText READ emptyFirstText NOTIFY changed)
    Q_PROPERTY(QString emptySecondText READ emptySecondText NOTIFY changed)
    Q_PROPERTY(bool hasWeather READ hasWeather NOTIFY changed)
    Q_PROPERTY(QString weatherSymbol READ weatherSymbol NOTIFY changed)
    Q_PROPERTY(QString weatherText READ weatherText NOTIFY changed)
    Q_PROPERTY(QVariantList weatherColors READ weatherColors NOTIFY changed)
    Q_PROPERTY(bool showsAgenda READ showsAgenda NOTIFY changed)
    Q_PROPERTY(bool useEventIndicators READ useEventIndicators NOTIFY changed)
    Q_PROPERTY(KeyedListModel* upcomingSections READ upcomingSections CONSTANT)
    Q_PROPERTY(KeyedListModel* weekdays READ weekdays CONSTANT)
    Q_PROPERTY(KeyedListModel* gridRows READ gridRows CONSTANT)
    Q_PROPERTY(int gridRowCount READ gridRowCount NOTIFY changed)
public:
    explicit CalendarViewModel(QObject* parent = nullptr);
    ~CalendarViewModel() override;

    // Can return null: the QPointer behind it clears itself when the controller is destroyed
    // elsewhere.
    NotchController* controller() const { return m_controller; }
    void setController(NotchController* controller);
    bool compactMode() const { return m_compactMode; }
    void setCompactMode(bool compactMode);
    bool followsCalendar() const { return m_followsCalendar; }
    void setFollowsCalendar(bool follows);
    // Replaces the day state (what the calendar model publishes) and redraws.
    void setDayState(const CalendarDayState& state);
    // The weather line as the weather service would give it (for a widget fed by hand).
    void setWeatherOverride(std::optional<std::optional<CalendarConditionPresentation>> weather);

    bool isCalendarExpanded() const;
    bool hasNotch() const { return m_hasNotch; }
    // Needs both conditions. Compact mode on a screen without a notch gives false, and so does a
    // notch without compact mode.
    bool isCompactOnNotch() const { return m_compactMode && m_hasNotch; }
    double topInset() const { return m_insets.top; }
    double leadingInset() const { return m_insets.leading; }
    double trailingInset() const { return m_insets.trailing; }
    double bottomInset() const { return m_insets.bottom; }
    QString dayLabel() const { return m_dayLabel; }
    QString alternateDayLabel() const { return m_alternateDayLabel; }
    QString selectedDayNumber() const { return m_state.selectedDayNumber; }
    // Depends on the notch alone, so compact mode by itself does not shorten the month name.
    QString monthLabel() const { return m_hasNotch ? m_state.selectedShortMonthName : m_state.selectedMonthName; }
    bool isToday() const { return m_isToday; }
    // Tests the section object and not m_state.selectedSection, so it agrees with the pointer that
    // selectedSection() gives to QML.
    bool hasSelectedSection() const { return m_selected != nullptr; }
    CalendarSectionModel* selectedSection() const { return m_selected; }
    QString emptyFirstText() const;
    QString emptySecondText() const;
    bool hasWeather() const { return m_weather.has_value(); }
    // Without weather this and the text are empty strings, so bindings can read them without first
    // checking hasWeather().
    QString weatherSymbol() const { return m_weather ? m_weather->symbol : QString(); }
    QString weatherText() const { return m_weather ? m_weather->text : QString(); }
    QVariantList weatherColors() const;
    // The month view setting wins: with three upcoming sections and the setting on, the agenda
    // stays hidden.
    bool showsAgenda() const { return !m_alwaysShowMonthView && !m_state.upcomingSections.isEmpty(); }
    bool useEventIndicators() const { return m_useEventIndicators; }
    KeyedListModel* upcomingSections() { return &m_upcoming; }
    KeyedListModel* weekdays() { return &m_weekdays; }
    KeyedListModel* gridRows() { return &m_gridRows; }
    // Read live from the grid model but announced through changed(). After rows are added or
    // removed that signal must follow, or bindings keep the old count.
    int gridRowCount() const { return int(m_gridRows.rowCount()); }

    // Actions of the widget's buttons.
    Q_INVOKABLE void openCalendarApp();
    Q_INVOKABLE void openWeatherApp();
    Q_INVOKABLE void selectDay(const QDate& date);
    // Takes a key because QML rows carry plain values. The key includes start and end, so two
    // occurrences that share an id remain separate.
    Q_INVOKABLE void openEvent(const QString& eventKey);
    Q_INVOKABLE void handleEventTap(const QString& eventKey);
    Q_INVOKABLE void openFirstHiddenAllDayEvent(const QString& sectionKey);
    Q_INVOKABLE void openFirstHiddenEvent(const QString& sectionKey);

    // An event occurrence's key: its id with its start and end.
    static QString eventKey(const CalendarRecords::EventModel& event);

signals:
    void controllerChanged();
    void compactModeChanged();
    void followsCalendarChanged();
    void changed();

private:
    void pull();
    void rebuild();
    void rebuildSections(const CalendarSectionModel::Context& context);
    void rebuildGrid();
    // The section comes along with the event because some of the rules need it: CalendarViewRules
    // decides corner boosts and detail text from the event's place in its section.
    QVariantMap eventItem(const CalendarRecords::EventModel& event, const CalendarRecords::EventSection& section,
                          bool isUpcoming, bool isAllDay) const;
    // The plain pointer does not keep the event alive. A pointer into a QHash such as m_events
    // goes stale once the hash is modified, so copy the event before doing anything that may
    // rebuild.
    const CalendarRecords::EventModel* findEvent(const QString& eventKey) const;
    CalendarSectionModel* findSection(const QString& sectionKey) const;

    QPointer<NotchController> m_controller;
    // Handles that let QObject::disconnect() cut exactly these links. Pointing m_controller at
    // another object does not end the connections to a controller that is still alive.
    QList<QMetaObject::Connection> m_controllerConnections;
    bool m_compactMode = false;
    bool m_followsCalendar = true;
    CalendarDayState m_state;
    // Two levels with three states: outer unset means no override, outer set with an empty inner
    // value means "no weather", and both set gives the weather to show. Assigning std::nullopt
    // resets the outer level, so "no weather" has to be written as a set outer optional holding an
    // empty inner one.
    std::optional<std::optional<CalendarConditionPresentation>> m_weatherOverride;
    std::optional<CalendarConditionPresentation> m_weather;
    // Stored copies of settings. The getters read these, so a changed setting becomes visible only
    // once the copy is refreshed and changed() is emitted.
    bool m_alwaysShowMonthView = false;
    bool m_showWeatherOnEmptyDay = false;
    bool m_useEventIndicators = false;
    bool m_hasNotch = false;
    CalendarViewRules::Insets m_insets;
    QString m_dayLabel;
    QString m_alternateDayLabel;
    bool m_isToday = false;
    // A plain pointer that does not clear itself. It has to be reset before its section is
    // deleted, since hasSelectedSection() trusts any non-null value.
    CalendarSectionModel* m_selected = nullptr;
    // The hash does not own its objects: removing an entry leaves the section alive until it is
    // deleted or its QObject parent goes.
    QHash<QString, CalendarSectionModel*> m_sections;
    QHash<QString, CalendarRecords::EventModel> m_events;
    KeyedListModel m_upcoming;
    KeyedListModel m_weekdays;
    KeyedListModel m_gridRows;
};
