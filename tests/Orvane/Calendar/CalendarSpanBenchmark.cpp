// How long the interface takes to answer while the calendar holds an event that
// spans centuries (an all-day event from year 1 to 9999), shown in the expanded
// view with its month grid: while the event arrives, the day is refreshed and a
// day of another month is looked at. The whole application runs in this process
// on the simulated platform with the real scheduler, on the X display given (a
// virtual one under xvfb-session.sh). A watch thread asks the interface thread to
// answer every 10 ms and keeps the longest wait; the same steps with one ordinary
// event give the baseline. Exits non-zero when the longest wait with the long
// event misses the target.
#include "Orvane/App/AppEngine.h"
#include "Orvane/App/AppMain.h"
#include "Orvane/App/StringCatalogue.h"
#include "Orvane/Calendar/CalendarManager.h"
#include "Orvane/Notch/NotchCoordinator.h"
#include "Orvane/Settings/SettingsKeys.h"
#include "Orvane/Settings/SettingsStore.h"
#include "Platform/CalendarStore/CalendarStore.h"
#include "Platform/Input/EventMonitors.h"
#include "Platform/Platform.h"
#include "Platform/Screens/Screens.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>

namespace {
constexpr double targetMs = 100;
constexpr int stallGivenUpMs = 20000;

bool waitFor(const std::function<bool()>& condition, int timeoutMs)
{
    QElapsedTimer t;
    t.start();
    while (!condition()) {
        if (t.elapsed() > timeoutMs) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

// Asks the interface thread to answer, one question at a time, and keeps the longest wait.
class Watch : public QThread {
public:
    std::atomic<bool> stop{false};
    std::atomic<qint64> longestNs{0};
    std::atomic<int> answers{0};

protected:
    void run() override
    {
        QElapsedTimer clock;
        clock.start();
        while (!stop) {
            auto answered = std::make_shared<std::atomic<bool>>(false);
            const qint64 asked = clock.nsecsElapsed();
            QMetaObject::invokeMethod(qApp, [answered] { *answered = true; }, Qt::QueuedConnection);
            while (!*answered && !stop) {
                const qint64 waited = clock.nsecsElapsed() - asked;
                if (waited > qint64(stallGivenUpMs) * 1000000) {
                    std::printf("the interface did not answer for %d s: FAILED (target %.0f ms)\n", stallGivenUpMs / 1000,
                                targetMs);
                    std::fflush(stdout);
                    std::_Exit(1);
                }
                QThread::usleep(200);
            }
            if (!*answered) break;
            longestNs = std::max(longestNs.load(), clock.nsecsElapsed() - asked);
            ++answers;
            QThread::msleep(10);
        }
    }
};
}

int main(int argc, char* argv[])
{
    QTemporaryDir home;
    QDir(home.path()).mkpath(QStringLiteral(".config"));
    QFile preferences(QDir(home.path()).filePath(QStringLiteral(".config/com.pruvelkaston.Orvane.json")));
    if (!preferences.open(QIODevice::WriteOnly)) return 2;
    // Past onboarding, the calendar on, with its month grid.
    preferences.write(R"({"isFirstLaunch": false, "enableCalendar": true, "alwaysShowMonthView": true})");
    preferences.close();
    qputenv("ORVANE_HOME", home.path().toUtf8());
    qputenv("ORVANE_PLATFORM", "simulated");
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "xcb");

    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    StringCatalogue::install();
    Platform::current();
    AppEngine::qml();
    AppMain appMain;

    NotchController* notch = nullptr;
    if (!waitFor([&] { return (notch = NotchCoordinator::shared().controller(std::nullopt, false)) != nullptr; }, 20000)) {
        std::fprintf(stderr, "the notch did not start\n");
        return 1;
    }
    auto* store = dynamic_cast<SimulatedCalendarStore*>(&Platform::current().get<CalendarStore>());
    if (!store) return 2;
    SimulatedCalendarStore::Description description;
    description.status = CalendarStore::notDetermined;
    description.calendars = {StoredCalendar{QStringLiteral("home"), QStringLiteral("Home"), QColor(0x2f, 0x80, 0xed),
                                            StoredCalendar::Kind::local, false, QString()}};
    store->setDescription(description);
    CalendarManager& calendar = CalendarManager::shared();
    bool granted = false;
    calendar.requestCalendarAccess([&](bool g) { granted = g; });
    if (!waitFor([&] { return granted && calendar.authorizationStatus() == CalendarStore::fullAccess; }, 10000)) {
        std::fprintf(stderr, "calendar access was not granted\n");
        return 1;
    }
    // The expanded view shows the calendar (a choice the launch takes back while access is missing),
    // opened as a user opens it: the pointer on the notch's top edge, then a click.
    SettingsStore::shared().set(SettingsKeys::idleActivity, ExpandedActivity::calendar);
    auto& pointer = dynamic_cast<SimulatedEventMonitors&>(Platform::current().get<EventMonitors>());
    const QRectF screen = Platform::current().get<Screens>().screens().first().frame;
    const QPointF onNotch(screen.center().x(), screen.bottom() - 0.5);   // the top edge; origin bottom-left, y up
    pointer.movePointer(onNotch);
    waitFor([] { return false; }, 1000);
    pointer.click(onNotch, 0);
    if (!waitFor([&] { return notch->isExpanded() && notch->expandedActivity() == ExpandedActivity::calendar; }, 10000)) {
        std::fprintf(stderr, "the expanded view did not show the calendar\n");
        return 1;
    }
    waitFor([] { return false; }, 1000);   // the expanded view comes to rest

    // What the calendar does with what it holds: the store's change arrives (read off
    // the interface thread, cut into day pieces on it), the day is refreshed as at
    // midnight or on waking, and a day of next month is looked at and left.
    const QDate today = QDate::currentDate();
    const auto hold = [&](const QList<StoredEvent>& events) {
        const int before = calendar.fetchCount();
        store->setEvents(events);
        const bool arrived = waitFor([&] { return calendar.fetchCount() > before && !calendar.isFetchingEvents()
                                                  && calendar.events().size() == events.size(); },
                                     stallGivenUpMs);
        waitFor([] { return false; }, 500);
        calendar.refreshDay();
        waitFor([] { return false; }, 500);
        calendar.selectDate(today.addMonths(1));
        waitFor([] { return false; }, 500);
        calendar.selectDate(today);
        waitFor([] { return false; }, 500);
        return arrived;
    };
    StoredEvent meeting;
    meeting.id = QStringLiteral("meeting");
    meeting.calendarId = QStringLiteral("home");
    meeting.title = QStringLiteral("Meeting");
    meeting.start = QDateTime::currentDateTime().addSecs(3600);
    meeting.end = meeting.start.addSecs(1800);
    StoredEvent ages;
    ages.id = QStringLiteral("ages");
    ages.calendarId = QStringLiteral("home");
    ages.title = QStringLiteral("The ages");
    ages.allDay = true;
    ages.start = QDate(1, 1, 1).startOfDay();
    ages.end = QDate(9999, 12, 31).startOfDay();

    Watch watch;
    watch.start();
    // The baseline: the same with one ordinary event.
    const bool baselineArrived = hold({meeting});
    const double baseline = double(watch.longestNs.exchange(0)) / 1e6;
    const int baselineAnswers = watch.answers.exchange(0);
    const bool arrived = hold({meeting, ages});
    watch.stop = true;
    watch.wait();
    if (!baselineArrived || !arrived) {
        std::printf("the events did not reach the calendar: FAILED\n");
        return 1;
    }
    const double longest = double(watch.longestNs.load()) / 1e6;
    // Load alone can hold the interface past the target; the baseline shows how far.
    const double limit = std::max(targetMs, baseline);
    const bool met = longest <= limit;
    std::printf("interface answer with one ordinary event, %d answers: longest %.1f ms (baseline)\n", baselineAnswers,
                baseline);
    std::printf("interface answer while the calendar holds an event from year 1 to 9999, %d answers: longest %.1f ms "
                "(target %.0f ms%s): %s\n",
                watch.answers.load(), longest, limit, limit > targetMs ? ", the baseline's longest" : "",
                met ? "met" : "FAILED");
    return met ? 0 : 1;
}
