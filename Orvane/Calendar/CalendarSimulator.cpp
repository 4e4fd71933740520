#include "Orvane/Calendar/CalendarSimulator.h"

#include "Orvane/Calendar/CalendarManager.h"
#include "Platform/CalendarStore/CalendarStore.h"
#include "Platform/Directions/Directions.h"
#include "Platform/Simulator/SimulatorControl.h"
#include "Platform/Urls/UrlOpener.h"
#include "Runtime/SerialQueue.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>

namespace {
QJsonValue optionalNumber(const std::optional<double>& value)
{
    return value ? QJsonValue(*value) : QJsonValue(QJsonValue::Null);
}

// By pointer: the state lists every held event, and a copy of each would double its cost.
QJsonValue eventJson(const CalendarManager::EventModel* event)
{
    if (!event) return QJsonValue(QJsonValue::Null);
    QJsonValue meeting(QJsonValue::Null);
    if (event->meeting && event->meeting->type) meeting = CalendarRecords::caseName(*event->meeting->type);
    return QJsonObject{{"id", event->id},
                       {"title", event->title},
                       {"startDate", event->startDate.toString(Qt::ISODate)},
                       {"endDate", event->endDate.toString(Qt::ISODate)},
                       {"meeting", meeting}};
}
QJsonArray sectionsJson(const QList<CalendarManager::EventSection>& sections)
{
    QJsonArray list;
    for (const auto& section : sections) {
        QJsonArray visible;
        for (const auto& event : section.visibleAllDay + section.visibleRegular) visible.append(event.id);
        list.append(QJsonObject{{"date", section.date.date().toString(Qt::ISODate)},
                                {"title", section.title ? QJsonValue(*section.title) : QJsonValue(QJsonValue::Null)},
                                {"visible", visible},
                                {"hidden", int(section.hiddenAllDay.size() + section.hiddenRegular.size())}});
    }
    return list;
}
// Events given by the simulator are read off the interface thread: a calendar of a
// hundred thousand events is seconds of text to read.
SerialQueue& eventsReader()
{
    static auto* queue = new SerialQueue(QStringLiteral("com.pruvelkaston.Orvane.CalendarSimulator.events"));
    return *queue;
}

// Reads the events `read` gives on the reader's thread, in the order the calls came; the
// answer comes once the store holds them, or fails naming what was wrong.
void readEvents(const QString& method, std::function<std::optional<QByteArray>(QString* error)> read,
                std::function<void(QVariantList)> reply)
{
    if (!simulatedService<SimulatedCalendarStore, CalendarStore>(method)) return reply({});
    eventsReader().async([method, read = std::move(read), reply = std::move(reply)] {
        QString error;
        std::optional<QList<StoredEvent>> events;
        if (const auto text = read(&error)) events = SimulatedCalendarStore::parseEvents(*text, &error);
        QMetaObject::invokeMethod(QCoreApplication::instance(),
                                  [method, events = std::move(events), error, reply = std::move(reply)] {
            auto* store = simulatedService<SimulatedCalendarStore, CalendarStore>(method);
            if (store && !events) SimulatorControl::fail(method + QStringLiteral(": ") + error);
            if (store && events) store->setEvents(*events);
            reply({});
        }, Qt::QueuedConnection);
    });
}
}   // namespace

void installCalendarSimulator()
{
    auto& control = SimulatorControl::shared();
    control.addMethod("SetCalendarStore", "s", "", {"store"}, [](const QVariantList& args) -> QVariantList {
        auto* store = simulatedService<SimulatedCalendarStore, CalendarStore>(QStringLiteral("SetCalendarStore"));
        if (!store) return {};
        QString error;
        const auto description = SimulatedCalendarStore::parseDescription(args.value(0).toString().toUtf8(), &error);
        if (!description) {
            SimulatorControl::fail(QStringLiteral("SetCalendarStore: ") + error);
            return {};
        }
        store->setDescription(*description);
        return {};
    });
    control.addDeferredMethod("SetCalendarEvents", "s", "", {"events"},
                              [](const QVariantList& args, std::function<void(QVariantList)> reply) {
        readEvents(QStringLiteral("SetCalendarEvents"), [text = args.value(0).toString()](QString*) {
            return std::optional(text.toUtf8());
        }, std::move(reply));
    });
    // The same events from a file: a calendar of a hundred thousand events is megabytes of
    // text, which the bus connection's thread would otherwise spend a while receiving,
    // holding back every other call to the application meanwhile.
    control.addDeferredMethod("SetCalendarEventsFile", "s", "", {"path"},
                              [](const QVariantList& args, std::function<void(QVariantList)> reply) {
        readEvents(QStringLiteral("SetCalendarEventsFile"), [path = args.value(0).toString()](QString* error) {
            QFile file(path);
            if (!file.open(QIODevice::ReadOnly)) {
                *error = QStringLiteral("cannot read ") + path + QStringLiteral(": ") + file.errorString();
                return std::optional<QByteArray>();
            }
            return std::optional(file.readAll());
        }, std::move(reply));
    });
    control.addMethod("RequestCalendarAccess", "", "b", {}, [](const QVariantList&) -> QVariantList {
        auto* store = simulatedService<SimulatedCalendarStore, CalendarStore>(QStringLiteral("RequestCalendarAccess"));
        if (!store) return {false};
        CalendarManager::shared().requestCalendarAccess();
        // The simulated store decides at once; the model learns it on the next turn.
        return {store->authorizationStatus() == CalendarStore::fullAccess};
    });
    control.addMethod("SetTravelTime", "s", "", {"travelTime"}, [](const QVariantList& args) -> QVariantList {
        auto* directions = simulatedService<SimulatedDirections, Directions>(QStringLiteral("SetTravelTime"));
        if (!directions) return {};
        QString error;
        if (!directions->setAnswerFromJson(args.value(0).toString().toUtf8(), &error))
            SimulatorControl::fail(QStringLiteral("SetTravelTime: ") + error);
        return {};
    });
    // The held events are listed off the main thread, from a copy of the list taken with
    // the rest (the events' texts and dates are shared, not copied).
    control.addStateSnapshot("calendar", [] {
        const CalendarManager& calendar = CalendarManager::shared();
        const auto next = calendar.nextEventActivity();
        QJsonObject now{
            {"authorizationStatus", CalendarStore::statusName(calendar.authorizationStatus())},
            {"nextEventActivity", eventJson(next ? &*next : nullptr)},
            {"timeUntilStart", optionalNumber(calendar.timeUntilStart())},
            {"timeUntilEnd", optionalNumber(calendar.timeUntilEnd())},
            {"progressUntilEnd", optionalNumber(calendar.progressUntilEnd())},
            {"timeToTravel", optionalNumber(calendar.timeToTravel())},
            {"selectedDate", calendar.selectedDate().toString(Qt::ISODate)},
            {"upcomingSections", sectionsJson(calendar.upcomingSections())},
        };
        return SimulatorControl::StateBuilder([now = std::move(now), held = calendar.events()]() mutable {
            QJsonArray events;
            for (const auto& event : std::as_const(held)) events.append(eventJson(&event));
            now.insert(QStringLiteral("events"), events);
            return QJsonValue(now);
        });
    });
    control.addStateProvider("openedUrls", [] {
        QJsonArray urls;
        if (auto* opener = dynamic_cast<RecordingUrlOpener*>(&Platform::current().get<UrlOpener>()))
            for (const QUrl& url : opener->opened) urls.append(url.toString());
        return QJsonValue(urls);
    });
}
