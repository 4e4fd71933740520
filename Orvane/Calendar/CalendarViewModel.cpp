/*
 * Turns the calendar model's day, sections and month grid into rows and texts a view can bind to,
 * and sends taps back as actions. Data takes one path: a signal leads to pull(), which snapshots
 * the manager into a CalendarDayState, and rebuild() derives everything shown from that snapshot,
 * the screen, the settings and the weather. A state can also be set from outside, which enters at
 * rebuild(). Section models are kept by key across rebuilds, so rows change in place. Actions
 * receive string keys and look them up in the events and sections of the latest rebuild; an
 * unknown key does nothing.
 */
#include "Orvane/Calendar/CalendarViewModel.h"

#include "Orvane/Notch/NotchController.h"
#include "Orvane/Settings/SettingsKeys.h"
#include "Orvane/Settings/SettingsStore.h"
#include "Orvane/Status/WeatherManager.h"
#include "Platform/Input/KeyboardModifiers.h"
#include "Platform/Platform.h"
#include "Platform/Screens/Screens.h"
#include "Runtime/Clock.h"
#include "Runtime/Scheduler.h"

#include <QLocale>
#include <QPointer>

using Rules = CalendarViewRules;
using CalendarRecords::EventModel;
using CalendarRecords::EventSection;

namespace {
// There is no default case, so compilers that check enum switches can report a marker added
// without a name. A value outside the enum gives an empty string.
QString markerName(Rules::Marker marker)
{
    switch (marker) {
    case Rules::Marker::none: return QStringLiteral("none");
    case Rules::Marker::monthStart: return QStringLiteral("monthStart");
    case Rules::Marker::newYear: return QStringLiteral("newYear");
    }
    return {};
}

// The number goes in as text already formatted by the default locale, so 1234 reads "1,234" in US
// English. The translated text needs a place marker for arg() to fill. The UTF-8 bytes of the key
// live until the end of the full expression, which covers the qtTrId call.
QString countText(const QString& key, qsizetype count)
{
    return qtTrId(key.toUtf8().constData()).arg(QLocale().toString(qlonglong(count)));
}

// The calendar's id is both the row key and a value in the row, so a calendar that stays keeps its
// key between updates.
QList<KeyedListModel::Row> calendarRows(const QList<CalendarRecords::EventCalendar>& calendars)
{
    QList<KeyedListModel::Row> rows;
    for (const auto& calendar : calendars)
        rows.append({calendar.id,
                     {{"id", calendar.id},
                      {"color", CalendarRecords::resolvedColor(calendar.color)},
                      {"symbol", Rules::eventSymbol(calendar.isHoliday, calendar.isBirthday)}}});
    return rows;
}
}   // namespace

// Copies the manager's values, then fills the gaps, so the rest of the view works on one snapshot.
// Only the two alternate-calendar functions still reach back to the manager, when they are called.
CalendarDayState CalendarDayState::fromManager(const CalendarManager& calendar, const QTimeZone& zone)
{
    CalendarDayState state;
    state.selectedDate = calendar.selectedDate();
    // An invalid selection becomes today in the given zone. This has to come before the label
    // fallbacks below, which read the day, weekday and month of this date.
    if (!state.selectedDate.isValid()) state.selectedDate = Clock::main().now().toTimeZone(zone).date();
    state.selectedSection = calendar.selectedSection();
    state.upcomingSections = calendar.upcomingSections();
    state.compactCalendarWeekdays = calendar.compactCalendarWeekdays();
    state.compactCalendarDays = calendar.compactCalendarDays();
    state.hasEarlierEventsToday = calendar.hasEarlierEventsToday();
    state.selectedDayNumber = calendar.selectedDayNumber();
    state.selectedShortDayName = calendar.selectedShortDayName();
    state.selectedShortMonthName = calendar.selectedShortMonthName();
    state.selectedMonthName = calendar.selectedMonthName();
    // Labels the model has not made yet (before its first day refresh) come from the locale.
    const QLocale locale;
    if (state.selectedDayNumber.isEmpty()) state.selectedDayNumber = locale.toString(state.selectedDate.day());
    if (state.selectedShortDayName.isEmpty())
        state.selectedShortDayName = locale.dayName(state.selectedDate.dayOfWeek(), QLocale::ShortFormat);
    if (state.selectedShortMonthName.isEmpty())
        state.selectedShortMonthName = locale.monthName(state.selectedDate.month(), QLocale::ShortFormat);
    if (state.selectedMonthName.isEmpty())
        state.selectedMonthName = locale.monthName(state.selectedDate.month(), QLocale::LongFormat);
    // The alternate calendar answers only when the user has one; the model says so per day.
    const QPointer<const CalendarManager> model(&calendar);
    // The function may outlive the manager, so it holds a guarded pointer and answers with no
    // label once the manager is gone. Noon stands for the day because midnight can be skipped by a
    // daylight-saving change in some zones.
    state.alternateDayLabel = [model, zone](const QDate& day) -> std::optional<QString> {
        if (!model) return std::nullopt;
        const QVariant label = model->alternateCalendarDayLabel(QDateTime(day, QTime(12, 0), zone));
        // A null variant means that the day has no label. It stays distinct from an empty text,
        // because rebuild() passes has_value() on to the day label rule.
        return label.isNull() ? std::nullopt : std::optional(label.toString());
    };
    // The same guard and noon moment as for the label. A name other than the two compared here
    // counts as no marker.
    state.alternateMonthStart = [model, zone](const QDate& day) {
        if (!model) return CalendarViewRules::Marker::none;
        const QString start = model->alternateCalendarMonthStart(QDateTime(day, QTime(12, 0), zone));
        if (start == QLatin1String("newYear")) return CalendarViewRules::Marker::newYear;
        if (start == QLatin1String("monthStart")) return CalendarViewRules::Marker::monthStart;
        return CalendarViewRules::Marker::none;
    };
    return state;
}

// Section

CalendarSectionModel::CalendarSectionModel(const QString& key, bool isUpcoming, QObject* parent)
    : QObject(parent), m_key(key), m_isUpcoming(isUpcoming)
{
}

// Derives the texts and calendar rows of a section and emits changed() last, when all of them
// agree. The caller sets the event rows before calling this, so a listener finds those current
// too.
void CalendarSectionModel::update(const EventSection& section, const Context& context)
{
    // The whole section is kept, since the actions on hidden events read it back through
    // section().
    m_section = section;
    m_heading = Rules::sectionHeaderTitle(section, context.compactMode, context.hasNotch, context.today, context.zone);
    m_headingIsLeading = Rules::headingIsLeading(context.compactMode, context.hasNotch);
    // The text is empty when nothing is hidden. Otherwise the key depends on the hidden count and
    // on whether the list has no visible rows: 2 hidden events beside no visible ones ask for
    // hiddenAllDayKey(2, true).
    m_hiddenAllDayText = section.hiddenAllDay.isEmpty()
        ? QString()
        : countText(Rules::hiddenAllDayKey(section.hiddenAllDay.size(), section.visibleAllDay.isEmpty()),
                    section.hiddenAllDay.size());
    m_hiddenEventsText = section.hiddenRegular.isEmpty()
        ? QString()
        : countText(Rules::hiddenEventsKey(section.hiddenRegular.size(), section.visibleRegular.isEmpty()),
                    section.hiddenRegular.size());
    // These rows are set even when nothing is hidden, so the calendars of an earlier day do not
    // linger in a reused model.
    m_hiddenAllDayCalendars.setRows(calendarRows(Rules::hiddenAllDayCalendars(section)));
    m_hiddenRegularCalendars.setRows(calendarRows(Rules::hiddenRegularCalendars(section)));
    emit changed();
}

// Widget

CalendarViewModel::CalendarViewModel(QObject* parent) : QObject(parent)
{
    // Every calendar signal leads to a full pull, so one refresh that emits several of them
    // rebuilds several times. The result depends only on the manager's state at the last one, not
    // on the order of the signals.
    auto& calendar = CalendarManager::shared();
    connect(&calendar, &CalendarManager::selectedDateChanged, this, &CalendarViewModel::pull);
    connect(&calendar, &CalendarManager::eventsChanged, this, &CalendarViewModel::pull);
    for (auto signal : {&CalendarManager::selectedLabelsChanged, &CalendarManager::compactCalendarWeekdaysChanged,
                        &CalendarManager::compactCalendarDaysChanged, &CalendarManager::selectedSectionChanged,
                        &CalendarManager::upcomingSectionsChanged, &CalendarManager::hasEarlierEventsTodayChanged})
        connect(&calendar, signal, this, &CalendarViewModel::pull);
    // Weather, screen and setting changes leave the day state alone, so they skip the pull and
    // only derive again from the stored snapshot.
    auto& weather = WeatherManager::shared();
    connect(&weather, &WeatherManager::presentationChanged, this, &CalendarViewModel::rebuild);
    connect(&weather, &WeatherManager::weatherChanged, this, &CalendarViewModel::rebuild);
    connect(&weather, &WeatherManager::authorizationStatusChanged, this, &CalendarViewModel::rebuild);
    connect(&Platform::current().get<Screens>(), &Screens::screenParametersChanged, this, &CalendarViewModel::rebuild);
    Defaults::subscribe(SettingsKeys::alwaysShowMonthView, this, [this](bool, bool) { rebuild(); });
    Defaults::subscribe(SettingsKeys::showWeatherOnEmptyDay, this, [this](bool, bool) { rebuild(); });
    Defaults::subscribe(SettingsKeys::useEventIndicators, this, [this](bool, bool) { rebuild(); });
    // Fills the model at once instead of waiting for the first signal. It has no effect unless the
    // calendar is followed.
    pull();
}

CalendarViewModel::~CalendarViewModel() = default;

// Null is accepted: the model then has no screen, no notch and no expanded activity. Passing the
// current controller again returns early and leaves its connections as they are.
void CalendarViewModel::setController(NotchController* controller)
{
    if (m_controller == controller) return;
    // The old controller's signals are cut before the new one is stored, otherwise a controller no
    // longer shown would go on triggering rebuilds here.
    for (const auto& c : std::as_const(m_controllerConnections)) disconnect(c);
    m_controllerConnections.clear();
    m_controller = controller;
    if (controller) {
        // The expanded state is read from the controller on demand and nothing derived depends on
        // it, so announcing the change is enough. Drawn metrics feed the notch and inset rules and
        // need a rebuild.
        m_controllerConnections << connect(controller, &NotchController::expandedActivityChanged, this,
                                           &CalendarViewModel::changed);
        m_controllerConnections << connect(controller, &NotchController::drawnMetricsChanged, this,
                                           &CalendarViewModel::rebuild);
    }
    emit controllerChanged();
    rebuild();
}

void CalendarViewModel::setCompactMode(bool compactMode)
{
    if (m_compactMode == compactMode) return;
    m_compactMode = compactMode;
    emit compactModeChanged();
    rebuild();
}

// Turning this on pulls at once and replaces a state set by hand. Turning it off keeps the last
// state, because pull() then returns early.
void CalendarViewModel::setFollowsCalendar(bool follows)
{
    if (m_followsCalendar == follows) return;
    m_followsCalendar = follows;
    emit followsCalendarChanged();
    pull();
}

// Shows a given state instead of the manager's. While the calendar is followed, the next pull
// overwrites it, so a state meant to last needs setFollowsCalendar(false) first.
void CalendarViewModel::setDayState(const CalendarDayState& state)
{
    m_state = state;
    rebuild();
}

// The two optional layers mean different things: an empty outer value goes back to the weather
// manager, while a set outer value with an empty inner one forces "no weather". The setting for
// weather on empty days still wins over both.
void CalendarViewModel::setWeatherOverride(std::optional<std::optional<CalendarConditionPresentation>> weather)
{
    m_weatherOverride = std::move(weather);
    rebuild();
}

// Computed from the controller on each call and never stored; without a controller the answer is
// false.
bool CalendarViewModel::isCalendarExpanded() const
{
    return m_controller && m_controller->expandedActivity() == ExpandedActivity::calendar;
}

void CalendarViewModel::pull()
{
    if (!m_followsCalendar) return;
    m_state = CalendarDayState::fromManager(CalendarManager::shared(), Clock::main().timeZone());
    rebuild();
}

// Derives all shown values in dependency order. The notch comes first, since the insets, the day
// label and the section headings use it; the settings are read before the grid, which needs the
// indicator switch. changed() comes last so that listeners do not see a half-built state.
void CalendarViewModel::rebuild()
{
    const auto screen = m_controller ? m_controller->screen() : std::nullopt;
    m_hasNotch = screen && Rules::hasNotch(true, screen->safeAreaTop, screen->auxiliaryTopLeftArea,
                                           screen->auxiliaryTopRightArea);
    // The simulated notch affects the insets only. m_hasNotch, which the labels and headings use,
    // depends on the screen's own areas.
    const bool force = m_controller && m_controller->forceSimulatedNotch();
    m_insets = Rules::insets(Rules::screenClass(m_compactMode, screen.has_value(), m_hasNotch, force));

    // Today and the zone are read once here and handed to the sections, so their headings are made
    // from the same day as m_isToday.
    const QTimeZone zone = Clock::main().timeZone();
    const QDate today = Clock::main().now().toTimeZone(zone).date();
    m_isToday = m_state.selectedDate == today;
    const auto alternate = m_state.alternateDayLabel ? m_state.alternateDayLabel(m_state.selectedDate) : std::nullopt;
    m_alternateDayLabel = alternate.value_or(QString());
    m_dayLabel = Rules::dayLabel(m_state.selectedDate, m_hasNotch, alternate.has_value(), m_state.selectedShortDayName);

    m_alwaysShowMonthView = Defaults::get(SettingsKeys::alwaysShowMonthView);
    m_showWeatherOnEmptyDay = Defaults::get(SettingsKeys::showWeatherOnEmptyDay);
    m_useEventIndicators = Defaults::get(SettingsKeys::useEventIndicators);
    // The presentation is not even asked for while the setting is off.
    m_weather.reset();
    if (m_showWeatherOnEmptyDay)
        m_weather = m_weatherOverride ? *m_weatherOverride : WeatherManager::shared().calendarConditionPresentation();

    rebuildSections({m_compactMode, m_hasNotch, today, zone});
    rebuildGrid();
    emit changed();
}

// Builds the values of one event row. All-day rows return early with a symbol and lack the detail,
// time and corner values, so a delegate for them must not read those.
QVariantMap CalendarViewModel::eventItem(const EventModel& event, const EventSection& section, bool isUpcoming,
                                         bool isAllDay) const
{
    QVariantMap item{{"eventKey", eventKey(event)},
                     {"id", event.id},
                     {"title", event.title},
                     {"color", CalendarRecords::resolvedColor(event.calendar.color)}};
    if (isAllDay) {
        item.insert("symbol", Rules::eventSymbol(event.isHoliday, event.isBirthday));
        return item;
    }
    // The section decides whether the event was granted a detail line, and that goes out as
    // hasDetailFlag. hasDetail says whether the rule found a text; a missing text becomes an empty
    // string.
    const auto detail = Rules::detailText(event, section);
    const bool place = Rules::hasPlace(event);
    const auto boosts = Rules::cornerBoosts(section, event, m_compactMode, isUpcoming);
    item.insert("hasDetailFlag", section.detailEventIDs.contains(event.id));
    item.insert("hasDetail", detail.has_value());
    item.insert("detailText", detail.value_or(QString()));
    item.insert("hasPlace", place);
    // A place takes precedence over a meeting for the symbol. The video symbol is also set when
    // there is neither, so hasDetail has to be checked before it is drawn.
    item.insert("detailSymbol", place ? QStringLiteral("pin.point.of.interest.fill") : QStringLiteral("video.fill"));
    item.insert("timeLabel", Rules::timeLabel(event, Clock::main().timeZone()));
    item.insert("bottomLeadingCornerBoost", boosts.bottomLeading);
    item.insert("bottomTrailingCornerBoost", boosts.bottomTrailing);
    return item;
}

// Refills the section models for the current state, reusing a model where its key survives and
// retiring the others. The event lookup is rebuilt alongside, so keys handed out for events no
// longer listed stop resolving.
void CalendarViewModel::rebuildSections(const CalendarSectionModel::Context& context)
{
    m_events.clear();
    QHash<QString, CalendarSectionModel*> kept;
    // Finds or creates the model of a key, records it as kept, registers the events its buttons
    // can open, then fills it. isUpcoming is fixed when the model is created, which works because
    // "selected" and the numeric keys never meet.
    const auto modelFor = [&](const QString& key, bool isUpcoming, const EventSection& section) {
        CalendarSectionModel* model = m_sections.value(key);
        if (!model) model = new CalendarSectionModel(key, isUpcoming, this);
        kept.insert(key, model);
        // The rows' events, and the few a hidden summary keeps, are what the buttons open.
        for (const auto* list : {&section.visibleAllDay, &section.visibleRegular, &section.hiddenAllDay.kept(),
                                 &section.hiddenRegular.kept()})
            for (const auto& event : *list) m_events.insert(eventKey(event), event);
        QList<KeyedListModel::Row> allDay, regular;
        for (const auto& event : section.visibleAllDay)
            allDay.append({event.id, eventItem(event, section, isUpcoming, true)});
        for (const auto& event : section.visibleRegular)
            regular.append({event.id, eventItem(event, section, isUpcoming, false)});
        // Rows go in before update(), whose changed() signal would otherwise announce a heading
        // with the previous rows still beneath it.
        model->allDay()->setRows(allDay);
        model->regular()->setRows(regular);
        model->update(section, context);
        return model;
    };

    // The key is constant, so moving the selection to another day refills the same model instead
    // of replacing it. Without a selected section the old model counts as gone and is removed
    // below.
    m_selected = m_state.selectedSection ? modelFor(QStringLiteral("selected"), false, *m_state.selectedSection)
                                         : nullptr;
    QList<KeyedListModel::Row> upcoming;
    for (const auto& section : std::as_const(m_state.upcomingSections)) {
        // Upcoming sections are keyed by their moment, so one that moves up the list keeps its
        // model. A section dated 2 January 1970, 00:00 UTC has the key "86400000".
        const QString key = QString::number(section.date.toMSecsSinceEpoch());
        CalendarSectionModel* model = modelFor(key, true, section);
        upcoming.append({key, {{"section", QVariant::fromValue(static_cast<QObject*>(model))},
                               {"isFirst", section.isFirst}}});
    }
    // The list lets go of departed sections here, before their deletion is scheduled.
    m_upcoming.setRows(upcoming);
    // Sections that left stay alive a while for their removal, then go.
    for (auto it = m_sections.cbegin(); it != m_sections.cend(); ++it)
        if (!kept.contains(it.key()))
            Scheduler::main().after(1.0, [section = QPointer<CalendarSectionModel>(it.value())] { delete section.data(); });
    // Departed models leave the map at once, though they live on for a second. A section that
    // returns within that time gets a new model, so the pending deletion cannot hit one in use.
    // The guarded pointer covers this object being destroyed first, which deletes its child
    // models.
    m_sections = kept;
}

// Cuts the flat list of cells into rows of seven. A month with 3 leading blanks and 31 days has 34
// cells, padded to 35, which gives 5 rows with the keys "0" to "4".
void CalendarViewModel::rebuildGrid()
{
    QList<KeyedListModel::Row> weekdays;
    for (const auto& weekday : std::as_const(m_state.compactCalendarWeekdays))
        weekdays.append({QString::number(weekday.id), {{"symbol", weekday.symbol}, {"isWeekend", weekday.isWeekend}}});
    m_weekdays.setRows(weekdays);

    QList<KeyedListModel::Row> rows;
    const auto& days = m_state.compactCalendarDays;
    for (qsizetype start = 0; start < days.size(); start += 7) {
        QVariantList cells;
        // The bound also handles a list that is not a multiple of seven: the last row is then
        // shorter, with no read past the end.
        for (qsizetype i = start; i < std::min(start + 7, days.size()); ++i) {
            const auto& cell = days[i];
            // A cell without a date or a number is a blank. It carries only that flag, so a
            // delegate has to test "blank" before reading other values.
            if (!cell.date || !cell.dayNumber) {
                cells.append(QVariantMap{{"blank", true}});
                continue;
            }
            // The cell holds a moment, and the day it falls on depends on the zone: 23:00 UTC is
            // already the next day at UTC+1. The clock's zone is used, as for today in rebuild(),
            // so the comparison with the selected date holds.
            const QDate date = cell.date->toTimeZone(Clock::main().timeZone()).date();
            const auto marker = m_state.alternateMonthStart ? m_state.alternateMonthStart(date) : Rules::Marker::none;
            const auto size = Rules::markerSize(marker, *cell.dayNumber);
            const auto number = Rules::numberColor(cell.isToday, cell.isWeekend);
            QVariantList dots;
            if (m_useEventIndicators)
                for (const auto& indicator : cell.eventIndicators.mid(0, 3))
                    dots.append(QVariantMap{{"id", indicator.id},
                                            {"color", CalendarRecords::resolvedColor(indicator.color)}});
            cells.append(QVariantMap{{"blank", false},
                                     {"date", date},
                                     {"dayNumber", *cell.dayNumber},
                                     {"isToday", cell.isToday},
                                     {"isWeekend", cell.isWeekend},
                                     {"isSelected", date == m_state.selectedDate},
                                     {"numberColor", number.name},
                                     {"numberOpacity", number.opacity},
                                     {"marker", markerName(marker)},
                                     {"markerWidth", size.width},
                                     {"markerHeight", size.height},
                                     {"dots", dots}});
        }
        rows.append({QString::number(start / 7), {{"cells", cells}}});
    }
    m_gridRows.setRows(rows);
}

// Another day gets a plain text. Today has two, so that a day whose events are over is not
// described as one that had none.
QString CalendarViewModel::emptyFirstText() const
{
    if (!m_isToday) return qtTrId("calendar.empty.noEvents");
    return m_state.hasEarlierEventsToday ? qtTrId("calendar.empty.noMoreEventsToday")
                                         : qtTrId("calendar.empty.noEventsToday");
}

QString CalendarViewModel::emptySecondText() const
{
    return m_isToday ? qtTrId("calendar.empty.yourDayIsClear") : qtTrId("calendar.empty.thisDayIsClear");
}

// The colour names follow from the cloud, sun and rain flags together. The list is empty when no
// weather is held, which includes the setting being off.
QVariantList CalendarViewModel::weatherColors() const
{
    QVariantList colors;
    if (!m_weather) return colors;
    for (const QString& name : Rules::weatherColors(m_weather->hasCloud, m_weather->hasSun, m_weather->hasRain).colors)
        colors.append(name);
    return colors;
}

// The day pieces of a split event share its id, so the start and end are part of the key. An event
// "a" from second 1000 to second 4600 after 1970 has the key "a|1000000|4600000".
QString CalendarViewModel::eventKey(const EventModel& event)
{
    return event.id + QLatin1Char('|') + QString::number(event.startDate.toMSecsSinceEpoch()) + QLatin1Char('|')
           + QString::number(event.endDate.toMSecsSinceEpoch());
}

// The pointer refers into m_events and must not be kept past the next rebuild, which clears that
// map. An unknown key gives null.
const EventModel* CalendarViewModel::findEvent(const QString& key) const
{
    const auto it = m_events.constFind(key);
    return it == m_events.cend() ? nullptr : &it.value();
}

// An unknown key gives null, and so does a section that has left, even while its model waits for
// deletion.
CalendarSectionModel* CalendarViewModel::findSection(const QString& key) const { return m_sections.value(key); }

// Actions

void CalendarViewModel::openCalendarApp()
{
    auto& calendar = CalendarManager::shared();
    const auto app = calendar.preferredCalendarApp();
    // Two kinds are started by their bundle identifier, the others through a URL scheme. With no
    // preferred app the choice is the same as for the plain calendar kind.
    switch (app.kind) {
    case PreferredCalendarApp::Kind::notionCalendar:
    case PreferredCalendarApp::Kind::otherApp: return calendar.openApplication(app.bundleIdentifier);
    case PreferredCalendarApp::Kind::fantastical: calendar.openURL(QStringLiteral("x-fantastical3://show/calendar")); return;
    case PreferredCalendarApp::Kind::calendar:
    case PreferredCalendarApp::Kind::none: calendar.openURL(QStringLiteral("ical://")); return;
    }
}

void CalendarViewModel::openWeatherApp() { WeatherManager::shared().openWeatherApp(); }

// Only asks the manager to select the day; the view changes when the manager's signals lead to a
// pull. While the calendar is not followed, the shown day therefore stays as it is.
void CalendarViewModel::selectDay(const QDate& date)
{
    if (date.isValid()) CalendarManager::shared().selectDate(date);
}

void CalendarViewModel::openEvent(const QString& key)
{
    if (const EventModel* event = findEvent(key)) CalendarManager::shared().openEventInPreferredApp(*event);
}

// Joins the meeting or opens the event. The rule weighs three facts taken at the moment of the
// tap: whether the event can be joined now, given the next event and the lead time setting,
// whether Option is held, and whether the meeting has a link.
void CalendarViewModel::handleEventTap(const QString& key)
{
    const EventModel* event = findEvent(key);
    if (!event) return;
    auto& calendar = CalendarManager::shared();
    const bool joinable = Rules::isJoinable(*event, calendar.nextEventActivity(), Clock::main().now(),
                                            Defaults::get(SettingsKeys::timeBeforeEvent));
    const bool option = Platform::current().get<KeyboardModifiers>().isOptionHeld();
    const bool hasLink = event->meeting && event->meeting->url;
    if (Rules::tapAction(joinable, option, hasLink) == Rules::TapAction::join) calendar.joinMeeting(*event);
    else calendar.openEventInPreferredApp(*event);
}

// Opens the first event the hidden summary keeps. The emptiness test has to come before first(),
// since the section may have changed between drawing the button and the tap.
void CalendarViewModel::openFirstHiddenAllDayEvent(const QString& sectionKey)
{
    const CalendarSectionModel* section = findSection(sectionKey);
    if (section && !section->section().hiddenAllDay.isEmpty())
        CalendarManager::shared().openEventInPreferredApp(section->section().hiddenAllDay.first());
}

// The counterpart for timed events, with the same lookup and the same guard before first().
void CalendarViewModel::openFirstHiddenEvent(const QString& sectionKey)
{
    const CalendarSectionModel* section = findSection(sectionKey);
    if (section && !section->section().hiddenRegular.isEmpty())
        CalendarManager::shared().openEventInPreferredApp(section->section().hiddenRegular.first());
}
