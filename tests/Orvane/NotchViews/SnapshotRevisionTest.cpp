#include "Orvane/NowPlaying/NowPlayingScene.h"

#include "Orvane/NotchViews/SnapshotRevision.h"

#include <QSet>
#include <QTest>

namespace {
using CalendarRecords::EventModel;
using CalendarRecords::EventSection;

EventModel event(const QString& id, const QString& title, const QString& place = {})
{
    EventModel e;
    e.id = id;
    e.title = title;
    e.calendar.id = QStringLiteral("work");
    e.startDate = QDateTime(QDate(2026, 3, 2), QTime(9, 0), QTimeZone::utc());
    e.endDate = e.startDate.addSecs(3600);
    if (!place.isNull()) e.location = CalendarRecords::EventLocation{place, std::nullopt};
    return e;
}

SnapshotRevision::CalendarInputs day()
{
    SnapshotRevision::CalendarInputs in;
    in.calendarDisplayModes = {{QStringLiteral("work"), QStringLiteral("both")},
                               {QStringLiteral("home"), QStringLiteral("expandedView")}};
    in.selectedShortDayName = QStringLiteral("Mon");
    in.selectedDayNumber = QStringLiteral("2");
    in.selectedShortMonthName = QStringLiteral("Mar");
    EventSection section;
    section.date = QDateTime(QDate(2026, 3, 2), QTime(0, 0), QTimeZone::utc());
    section.title = QStringLiteral("Today");
    section.visibleRegular = {event(QStringLiteral("a"), QStringLiteral("Stand-up"), QStringLiteral("\n  \nRoom 4\nFloor 2"))};
    section.detailEventIDs = {QStringLiteral("b"), QStringLiteral("a")};
    section.consumedBudget = 1;
    section.totalBudget = 3;
    in.upcomingSections = {section};
    return in;
}
}

class SnapshotRevisionTest : public QObject {
    Q_OBJECT
private slots:
    void calendarRevisionFollowsWhatThePictureShows()
    {
        const quint64 base = SnapshotRevision::calendar(day());
        QCOMPARE(SnapshotRevision::calendar(day()), base);   // stable within the run

        auto reordered = day();
        reordered.calendarDisplayModes.clear();
        reordered.calendarDisplayModes.insert(QStringLiteral("home"), QStringLiteral("expandedView"));
        reordered.calendarDisplayModes.insert(QStringLiteral("work"), QStringLiteral("both"));
        QCOMPARE(SnapshotRevision::calendar(reordered), base);

        auto budgets = day();
        budgets.upcomingSections[0].consumedBudget = 2.5;
        budgets.upcomingSections[0].totalBudget = 9;
        QCOMPARE(SnapshotRevision::calendar(budgets), base);

        auto sameFirstLine = day();
        sameFirstLine.upcomingSections[0].visibleRegular[0].location->title = QStringLiteral("Room 4\nsomewhere else");
        QCOMPARE(SnapshotRevision::calendar(sameFirstLine), base);

        // Without the weather setting the forecast is not part of the picture.
        auto weather = day();
        weather.isShowingToday = true;
        weather.weather = CalendarConditionPresentation{QStringLiteral("sun.max"), QStringLiteral("Sunny"), true, false, false};
        QCOMPARE(SnapshotRevision::calendar(weather), base);

        QList<std::function<void(SnapshotRevision::CalendarInputs&)>> changes{
            [](auto& in) { in.calendarDisplayModes[QStringLiteral("home")] = QStringLiteral("both"); },
            [](auto& in) { in.alwaysShowMonthView = true; },
            [](auto& in) { in.selectedDayNumber = QStringLiteral("3"); },
            [](auto& in) { in.upcomingSections[0].visibleRegular[0].title = QStringLiteral("Retro"); },
            [](auto& in) { in.upcomingSections[0].visibleRegular[0].location->title = QStringLiteral("Room 5"); },
            [](auto& in) { in.upcomingSections[0].detailEventIDs.remove(QStringLiteral("b")); },
            [](auto& in) { in.selectedSection = in.upcomingSections[0]; },
            [](auto& in) { in.screenHasNotch = true; },
            [](auto& in) {
                in.isShowingToday = in.showWeatherOnEmptyDay = true;
                in.weather = CalendarConditionPresentation{QStringLiteral("cloud"), QStringLiteral("Cloudy"), false, false, true};
            },
        };
        QSet<quint64> seen{base};
        for (const auto& change : changes) {
            auto in = day();
            change(in);
            const quint64 revision = SnapshotRevision::calendar(in);
            QVERIFY2(!seen.contains(revision), qPrintable(QString::number(seen.size())));
            seen.insert(revision);
        }
    }

    void negativeZeroHashesAsZero()
    {
        SnapshotRevision::Hasher a;
        SnapshotRevision::Hasher b;
        a.feed(0.0);
        b.feed(-0.0);
        QCOMPARE(a.finish(), b.finish());
        SnapshotRevision::Hasher texts1;
        SnapshotRevision::Hasher texts2;
        texts1.feed(QStringLiteral("ab"));
        texts1.feed(QStringLiteral("c"));
        texts2.feed(QStringLiteral("a"));
        texts2.feed(QStringLiteral("bc"));
        QVERIFY(texts1.finish() != texts2.finish());
    }

    // Read from the now-playing model as the expanded view reads it.
    void stripRevisionFollowsTheControlsNotTheTrack()
    {
        NowPlayingScene scene;
        MediaManager& media = scene.start();
        scene.play(NowPlayingScene::player(QStringLiteral("First"), true));
        auto revision = [&] {
            return SnapshotRevision::controlStrip(SnapshotRevision::readControlStrip(&media, nullptr, *scene.settings, true));
        };
        const quint64 first = revision();
        scene.play(NowPlayingScene::player(QStringLiteral("Second"), true));
        QCOMPARE(media.currentTrack().title, QStringLiteral("Second"));
        QCOMPARE(revision(), first);
        media.setIsShuffled(!media.isShuffled());
        const quint64 shuffled = revision();
        QVERIFY(shuffled != first);
        scene.settings->set(SettingsKeys::controlChoice, ControlType::like);
        QVERIFY(revision() != shuffled);
        QVERIFY(SnapshotRevision::controlStrip(SnapshotRevision::readControlStrip(&media, nullptr, *scene.settings, false))
                != revision());
    }
};

QTEST_MAIN(SnapshotRevisionTest)
#include "SnapshotRevisionTest.moc"
