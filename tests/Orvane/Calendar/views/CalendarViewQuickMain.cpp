// Runs the calendar widget's view tests (tst_*.qml here) offscreen, with the
// application's QML module, virtual time, the simulated platform, a temporary
// settings file, and a fixture that hands the widget a day state.
#include "../../UI/QuickTestClock.h"

#include "Orvane/App/QmlTypes.h"
#include "Orvane/App/QmlWarningGate.h"
#include "Orvane/App/StringCatalogue.h"
#include "Orvane/Calendar/CalendarManager.h"
#include "Orvane/Calendar/CalendarViewModel.h"
#include "Orvane/Settings/SettingsKeys.h"
#include "Orvane/Settings/SettingsStore.h"
#include "Orvane/Settings/SymbolImage.h"
#include "Platform/Input/KeyboardModifiers.h"
#include "Platform/Permissions/Applications.h"
#include "Platform/Platform.h"
#include "Platform/Urls/UrlOpener.h"
#include "Runtime/Clock.h"
#include "Runtime/Scheduler.h"
#include "Runtime/VirtualAnimationDriver.h"

#include <QApplication>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQmlContext>
#include <QQmlEngine>
#include <QTemporaryDir>
#include <QtQuickTest>

using namespace CalendarRecords;

namespace {
QDateTime dateTime(const QVariant& value) { return QDateTime::fromString(value.toString(), Qt::ISODate); }

EventModel eventFrom(const QVariantMap& m)
{
    EventModel e;
    e.id = m.value("id").toString();
    e.title = m.value("title").toString();
    const QVariantMap calendar = m.value("calendar").toMap();
    e.calendar.id = calendar.value("id", "work").toString();
    e.calendar.color = CalendarColor::components(QColor(calendar.value("color", "#ff385c").toString()));
    e.calendar.isHoliday = calendar.value("isHoliday").toBool();
    e.calendar.isBirthday = calendar.value("isBirthday").toBool();
    e.startDate = dateTime(m.value("start"));
    e.endDate = dateTime(m.value("end"));
    e.isAllDay = m.value("allDay").toBool();
    e.isHoliday = m.value("holiday").toBool();
    e.isBirthday = m.value("birthday").toBool();
    if (m.contains("location")) e.location = EventLocation{m.value("location").toString(), std::nullopt};
    if (m.contains("meeting")) {
        const QVariantMap meeting = m.value("meeting").toMap();
        e.meeting = EventMeeting{QUrl(meeting.value("url").toString()),
                                 meetingTypeFromRawValue(meeting.value("type").toString())};
    }
    const QString style = m.value("style").toString();
    e.timeLabelStyle = style == "startOnly" ? EventModel::TimeLabelStyle::startOnly
                       : style == "endsOnly" ? EventModel::TimeLabelStyle::endsOnly
                                             : EventModel::TimeLabelStyle::range;
    return e;
}

QList<EventModel> eventsFrom(const QVariant& list)
{
    QList<EventModel> events;
    for (const QVariant& v : list.toList()) events.append(eventFrom(v.toMap()));
    return events;
}

EventSection sectionFrom(const QVariantMap& m)
{
    EventSection s;
    s.date = dateTime(m.value("date"));
    if (m.contains("title")) s.title = m.value("title").toString();
    s.isFirst = m.value("isFirst").toBool();
    s.visibleAllDay = eventsFrom(m.value("visibleAllDay"));
    s.visibleRegular = eventsFrom(m.value("visibleRegular"));
    s.hiddenAllDay = eventsFrom(m.value("hiddenAllDay"));
    s.hiddenRegular = eventsFrom(m.value("hiddenRegular"));
    for (const QVariant& id : m.value("detail").toList()) s.detailEventIDs.insert(id.toString());
    s.totalBudget = m.value("totalBudget", 10).toDouble();
    s.consumedBudget = m.value("consumedBudget", 0).toDouble();
    return s;
}
}   // namespace

class CalendarFixture : public QuickTestClock {
    Q_OBJECT
public:
    using QuickTestClock::QuickTestClock;

    // Hands the widget's model a day state described by a map (see tst_CalendarView.qml).
    Q_INVOKABLE void apply(QObject* viewModel, const QVariantMap& m)
    {
        auto* model = qobject_cast<CalendarViewModel*>(viewModel);
        if (!model) return;
        CalendarDayState state;
        state.selectedDate = QDate::fromString(m.value("selectedDate").toString(), Qt::ISODate);
        state.selectedDayNumber = QString::number(state.selectedDate.day());
        state.selectedShortDayName = m.value("shortDayName", "MON").toString();
        state.selectedShortMonthName = m.value("shortMonthName", "Jan").toString();
        state.selectedMonthName = m.value("monthName", "January").toString();
        state.hasEarlierEventsToday = m.value("hasEarlierEventsToday").toBool();
        if (m.value("selectedSection").isValid() && !m.value("selectedSection").isNull())
            state.selectedSection = sectionFrom(m.value("selectedSection").toMap());
        for (const QVariant& s : m.value("upcomingSections").toList()) state.upcomingSections.append(sectionFrom(s.toMap()));
        for (const QVariant& v : m.value("weekdays").toList()) {
            const QVariantMap w = v.toMap();
            state.compactCalendarWeekdays.append({w.value("id").toLongLong(), w.value("symbol").toString(), w.value("isWeekend").toBool()});
        }
        qint64 id = 0;
        for (const QVariant& v : m.value("days").toList()) {
            const QVariantMap d = v.toMap();
            CalendarDayCell cell;
            cell.id = id++;
            if (d.contains("date")) {
                cell.date = QDateTime(QDate::fromString(d.value("date").toString(), Qt::ISODate), QTime(0, 0), QTimeZone::utc());
                cell.dayNumber = cell.date->date().day();
            }
            cell.isWeekend = d.value("isWeekend").toBool();
            cell.isToday = d.value("isToday").toBool();
            for (const QVariant& i : d.value("indicators").toList())
                cell.eventIndicators.append({i.toString(), CalendarColor::components(QColor(i.toString())), i.toString()});
            state.compactCalendarDays.append(cell);
        }
        const QVariantMap starts = m.value("monthStarts").toMap();
        if (!starts.isEmpty())
            state.alternateMonthStart = [starts](const QDate& date) {
                const QString kind = starts.value(date.toString(Qt::ISODate)).toString();
                return kind == "newYear" ? CalendarViewRules::Marker::newYear
                       : kind == "monthStart" ? CalendarViewRules::Marker::monthStart
                                              : CalendarViewRules::Marker::none;
            };
        model->setDayState(state);
    }
    Q_INVOKABLE void setWeather(QObject* viewModel, const QVariant& weather)
    {
        auto* model = qobject_cast<CalendarViewModel*>(viewModel);
        if (!model) return;
        if (weather.isNull() || !weather.isValid()) return model->setWeatherOverride(std::optional<CalendarConditionPresentation>());
        const QVariantMap w = weather.toMap();
        model->setWeatherOverride(std::optional<CalendarConditionPresentation>(CalendarConditionPresentation{
            w.value("symbol").toString(), w.value("text").toString(), w.value("hasSun").toBool(),
            w.value("hasRain").toBool(), w.value("hasCloud").toBool()}));
    }
    Q_INVOKABLE void setSetting(const QString& name, bool value)
    {
        SettingsStore::shared().setStoredValue(name, QJsonValue(value));
    }
    Q_INVOKABLE void setDefaultHandler(const QString& scheme, const QString& application)
    {
        auto& apps = dynamic_cast<SimulatedApplications&>(Platform::current().get<Applications>());
        apps.install(application, QStringLiteral("/simulated/") + application);
        apps.setDefaultHandler(scheme, application);
    }
    Q_INVOKABLE void setOptionHeld(bool held)
    {
        dynamic_cast<SimulatedKeyboardModifiers&>(Platform::current().get<KeyboardModifiers>())
            .setHeld(held ? Qt::AltModifier : Qt::NoModifier);
    }
    Q_INVOKABLE QStringList takeOpenedUrls()
    {
        auto& opener = dynamic_cast<RecordingUrlOpener&>(Platform::current().get<UrlOpener>());
        QStringList urls;
        for (const QUrl& url : std::as_const(opener.opened)) urls << url.toString();
        opener.opened.clear();
        return urls;
    }
    Q_INVOKABLE QStringList takeLaunched()
    {
        auto& apps = dynamic_cast<SimulatedApplications&>(Platform::current().get<Applications>());
        const QStringList launched = apps.launched;
        apps.launched.clear();
        return launched;
    }
    Q_INVOKABLE QString selectedDate() const { return CalendarManager::shared().selectedDate().toString(Qt::ISODate); }
    // The widget's pictures go in a folder of their own.
    Q_INVOKABLE QString pictureDir() const
    {
        const QString dir = artifactsDir() + QStringLiteral("/calendar-view");
        QDir().mkpath(dir);
        return dir;
    }
};

class CalendarViewSetup : public QObject {
    Q_OBJECT
public slots:
    void applicationAvailable()
    {
        Platform::reset(Platform::Mode::simulated);
        m_scheduler = new ManualScheduler;
        Scheduler::setMain(m_scheduler);
        m_clock = new SettableClock(QDateTime(QDate(2026, 1, 5), QTime(9, 0), QTimeZone::utc()), m_scheduler);
        m_clock->setTimeZone(QTimeZone::utc());
        Clock::setMain(m_clock);
        m_settings = new SettingsStore(m_dir.filePath(QStringLiteral("prefs.json")), m_scheduler);
        SettingsStore::setShared(m_settings);
        m_driver = new VirtualAnimationDriver;
        m_driver->install();
        StringCatalogue::install();
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom));
        registerOrvaneQmlTypes();
    }
    void qmlEngineAvailable(QQmlEngine* engine)
    {
        QmlWarningGate::watch(*engine);
        engine->addImportPath(QStringLiteral("qrc:/"));
        engine->addImageProvider(QStringLiteral("symbol"), new SymbolImageProvider);
        if (!m_fixture) m_fixture = new CalendarFixture(m_driver, m_scheduler);
        engine->rootContext()->setContextProperty(QStringLiteral("calendarFixture"), m_fixture);
    }

private:
    QTemporaryDir m_dir;
    ManualScheduler* m_scheduler = nullptr;
    SettableClock* m_clock = nullptr;
    SettingsStore* m_settings = nullptr;
    VirtualAnimationDriver* m_driver = nullptr;
    CalendarFixture* m_fixture = nullptr;
};

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    CalendarViewSetup setup;
    return QmlWarningGate::finish(quick_test_main_with_setup(argc, argv, "CalendarView", nullptr, &setup));
}

#include "CalendarViewQuickMain.moc"
