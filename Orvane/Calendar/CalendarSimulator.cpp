#include "Orvane/Calendar/CalendarSimulator.h"

#include "Orvane/Calendar/CalendarManager.h"
#include "Platform/CalendarStore/CalendarStore.h"
#include "Platform/Directions/Directions.h"
#include "Platform/Simulator/SimulatorControl.h"
#include "Platform/Urls/UrlOpener.h"
#include "Runtime/SerialQueue.h"

#include <QCoreApplication>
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
        if (!simulatedService<SimulatedCalendarStore, CalendarStore>(QStringLiteral("SetCalendarEvents")))
            return reply({});
        // Read on a thread of its own, in the order the calls came; the answer comes once the store holds them.
        eventsReader().async([text = args.value(0).toString(), reply = std::move(reply)] {
            QString error;
            auto events = SimulatedCalendarStore::parseEvents(text.toUtf8(), &error);
            QMetaObject::invokeMethod(QCoreApplication::instance(),
                                      [events = std::move(events), error, reply = std::move(reply)] {
                auto* store = simulatedService<SimulatedCalendarStore, CalendarStore>(QStringLiteral("SetCalendarEvents"));
                if (store && !events) SimulatorControl::fail(QStringLiteral("SetCalendarEvents: ") + error);
                if (store && events) store->setEvents(*events);
                reply({});
            }, Qt::QueuedConnection);
        });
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
    control.addStateProvider("calendar", [] {
        const CalendarManager& calendar = CalendarManager::shared();
        QJsonArray events;
        const QList<CalendarManager::EventModel> held = calendar.events();
        for (const auto& event : held) events.append(eventJson(&event));
        const auto next = calendar.nextEventActivity();
        return QJsonValue(QJsonObject{
            {"authorizationStatus", CalendarStore::statusName(calendar.authorizationStatus())},
            {"events", events},
            {"nextEventActivity", eventJson(next ? &*next : nullptr)},
            {"timeUntilStart", optionalNumber(calendar.timeUntilStart())},
            {"timeUntilEnd", optionalNumber(calendar.timeUntilEnd())},
            {"progressUntilEnd", optionalNumber(calendar.progressUntilEnd())},
            {"timeToTravel", optionalNumber(calendar.timeToTravel())},
            {"selectedDate", calendar.selectedDate().toString(Qt::ISODate)},
            {"upcomingSections", sectionsJson(calendar.upcomingSections())},
        });
    });
    control.addStateProvider("openedUrls", [] {
        QJsonArray urls;
        if (auto* opener = dynamic_cast<RecordingUrlOpener*>(&Platform::current().get<UrlOpener>()))
            for (const QUrl& url : opener->opened) urls.append(url.toString());
        return QJsonValue(urls);
    });
}
