// The live activity and the quick peek inside the real notch view: where clicks
// go, and pictures of each activity for review; and the frames the bars ask for.
#include "Orvane/Effects/QuickHarness.h"
#include "Orvane/Effects/XvfbRelaunch.h"
#include "Orvane/Notch/NotchFixture.h"
#include "Orvane/NowPlayingViews/WaveformScene.h"

#include "Orvane/App/StringCatalogue.h"
#include "Orvane/NotchViews/NotchCalendarSource.h"
#include "Orvane/NowPlaying/ArtworkImageProvider.h"
#include "Orvane/NotchViews/NotchLiveActivitiesModel.h"
#include "Orvane/NotchViews/NotchMediaControls.h"
#include "Orvane/NotchViews/NotchQuickPeekModel.h"
#include "Orvane/NotchViews/NotchViewModel.h"
#include "Runtime/Clock.h"

#include <QApplication>
#include <QDir>
#include <QSignalSpy>
#include <QScopeGuard>
#include <QTimeZone>
#include <QTest>

#include <functional>

using LiveActivity = NotchController::LiveActivity;

namespace {
struct RecordingMedia final : NotchMediaControls {
    Track track;
    bool podcast = false;
    int toggles = 0;
    int opens = 0;
    bool isPlaying() const override { return true; }
    void syncLovedState() override {}
    void syncShuffleState() override {}
    void syncRepeatState() override {}
    void restartIdleTimer() override {}
    void cancelIdleDebounce() override {}
    void togglePlayPause() override { ++toggles; }
    void openSourceApp() override { ++opens; }
    Track currentTrack() const override { return track; }
    bool isPodcast() const override { return podcast; }
};

// The strongest orange of a region of a picture: how much red leads blue, at most 255.
int orangeIn(const QImage& picture, const QRect& region)
{
    int best = 0;
    for (int y = region.top(); y <= region.bottom(); ++y)
        for (int x = region.left(); x <= region.right(); ++x) {
            const QColor c = picture.pixelColor(x, y);
            if (c.green() > c.blue() + 20) best = std::max(best, c.red() - c.blue());
        }
    return best;
}

void keepPicture(QQuickWindow* window, const QString& name)
{
    QDir dir(QCoreApplication::applicationDirPath());
    while (!dir.exists(QStringLiteral("CMakeCache.txt")) && dir.cdUp()) {}
    if (!dir.exists(QStringLiteral("CMakeCache.txt"))) return;
    dir.mkpath(QStringLiteral("artifacts"));
    window->grabWindow().save(dir.filePath(QStringLiteral("artifacts/") + name));
}

// The next event and its timers as a test sets them.
struct SetCalendar final : NotchCalendarSource {
    using EventModel = CalendarRecords::EventModel;
    std::optional<EventModel> event;
    std::optional<double> untilStart, untilEnd, progress;
    std::optional<EventModel> nextEventActivity() const override { return event; }
    std::optional<double> timeUntilStart() const override { return untilStart; }
    std::optional<double> timeUntilEnd() const override { return untilEnd; }
    std::optional<double> progressUntilEnd() const override { return progress; }
    void setEvent(const QString& title, const QDateTime& start, const QDateTime& end)
    {
        EventModel e;
        e.id = QStringLiteral("review");
        e.iCalUID = QStringLiteral("u");
        e.title = title;
        e.startDate = start;
        e.endDate = end;
        e.meeting = CalendarRecords::EventMeeting{QUrl(QStringLiteral("https://meet.example.com/abc")), std::nullopt};
        event = e;
        emit changed();
    }
    void set() { emit changed(); }
};

QDateTime at(int hour, int minute) { return QDateTime(QDate(2026, 1, 5), QTime(hour, minute), QTimeZone::utc()); }

SettingsStore* g_settings = nullptr;

struct ViewWorld {
    NotchFixture notch;
    std::unique_ptr<NotchController> controller;
    QuickHarness harness;
    RecordingMedia media;
    QQuickItem* root = nullptr;
    NotchLiveActivitiesModel* live = nullptr;

    ViewWorld()
    {
        notch.setScreens({NotchScreens::housing(NotchScreens::builtIn, true, true, 0)});
        controller = std::make_unique<NotchController>(
            NotchScreens::builtIn, NotchEnvironment{notch.scheduler, notch.screens, *g_settings, notch.neighbours});
        if (const auto s = controller->screen()) controller->updateNotchGeometry(*s);
        controller->setIsVisible(true);
        media.track.title = QStringLiteral("<img src=\"http://127.0.0.1:9/x.png\">Title");
        media.track.artist = QStringLiteral("Artist");
        root = harness.load("import QtQuick\nimport Orvane\nNotchView { width: 624; height: 320; controller: testController }",
                            {{QStringLiteral("testController"), QVariant::fromValue(controller.get())}}, {624, 320});
        if (!root) return;
        live = root->findChild<NotchLiveActivitiesModel*>();
        live->setMediaControls(&media);
        live->setLockState([] { return false; });
        live->setHapticPerformer([] {});
        root->findChild<NotchQuickPeekModel*>()->setMediaControls(&media);
        harness.window()->show();
        QVERIFY(QTest::qWaitForWindowExposed(harness.window()));
        settle();
    }
    void settle()
    {
        notch.scheduler.runUntilIdle();
        harness.advance(2);
    }
    void show(LiveActivity activity)
    {
        controller->setLiveActivity(activity);
        controller->setHasLiveActivity(activity != LiveActivity::none);
        settle();
    }
    // By the visual tree: repeated and loaded items are not all in the object tree.
    static QQuickItem* find(QQuickItem* from, const QString& name)
    {
        if (from->objectName() == name) return from;
        for (QQuickItem* child : from->childItems())
            if (QQuickItem* found = find(child, name)) return found;
        return nullptr;
    }
    QQuickItem* item(const char* name) const { return find(root, QString::fromLatin1(name)); }
    QRectF sceneRect(const char* name) const
    {
        QQuickItem* i = item(name);
        return i ? i->mapRectToScene(QRectF(0, 0, i->width(), i->height())) : QRectF();
    }
    QPoint centreOf(const char* name) const
    {
        QQuickItem* i = item(name);
        return i ? i->mapToScene(QPointF(i->width() / 2, i->height() / 2)).toPoint() : QPoint();
    }
    // A property of an item, sampled every 0.02 s of animation time for `seconds`.
    QList<double> sample(QQuickItem* i, const char* property, double seconds)
    {
        QList<double> values;
        for (double t = 0; t < seconds; t += 0.02) {
            harness.advance(0.02);
            values << i->property(property).toDouble();
        }
        return values;
    }
    // The notch's own click: its pointer area's mouse area.
    QObject* notchClickArea() const
    {
        QQuickItem* area = item("pointerArea");
        for (QQuickItem* child : area->childItems())
            if (child->inherits("QQuickMouseArea")) return child;
        return nullptr;
    }
};
}

class LiveActivitiesQuickTest : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
private slots:
    void initTestCase()
    {
        g_settings = new SettingsStore(m_dir.filePath(QStringLiteral("com.pruvelkaston.Orvane.json")));
        SettingsStore::setShared(g_settings);
        StringCatalogue::install();
    }

    // A click on a column reaches the column's dispatch and not the notch's own
    // click; without an activity the columns take no input at all.
    void columnClicksStayInTheirColumn()
    {
        ViewWorld w;
        QVERIFY(w.root);
        w.show(LiveActivity::isPlaying);
        // Pointing at a column hovers both the column and the notch under it.
        QTest::mouseMove(w.harness.window(), w.centreOf("trailingActivityColumn"));
        w.settle();
        QVERIFY(w.controller->isMouseInsideRightContent());
        QVERIFY(w.controller->isElevated());
        QSignalSpy notchClicks(w.notchClickArea(), SIGNAL(clicked(QQuickMouseEvent*)));
        QTest::mouseClick(w.harness.window(), Qt::LeftButton, {}, w.centreOf("leadingActivityColumn"));
        QTest::mouseClick(w.harness.window(), Qt::LeftButton, {}, w.centreOf("trailingActivityColumn"));
        w.settle();
        QCOMPARE(w.media.opens, 1);
        QCOMPARE(w.media.toggles, 1);
        QCOMPARE(notchClicks.count(), 0);

        // The activity on its way out: where its column stands unscaled, the click
        // goes through to the notch.
        w.controller->setHasLiveActivity(false);
        w.settle();
        QQuickItem* column = w.item("leadingActivityColumn");
        const QPoint leading = column->parentItem()
                                   ->mapToScene(QPointF(column->x() + column->width() / 2, column->y() + column->height() / 2))
                                   .toPoint();
        QVERIFY2(w.sceneRect("notchStack").contains(leading), qPrintable(QStringLiteral("%1,%2").arg(leading.x()).arg(leading.y())));
        QTest::mouseClick(w.harness.window(), Qt::LeftButton, {}, leading);
        w.settle();
        QCOMPARE(w.media.opens, 1);
        QCOMPARE(notchClicks.count(), 1);
    }

    // The trailing side of the playing activity over orange artwork: the level
    // meter, and the Focus symbol that stands in for it, each show the artwork
    // through their shapes; without artwork the symbol takes the tint.
    void trailingSideShowsTheArtwork()
    {
        ViewWorld w;
        QVERIFY(w.root);
        QImage art(168, 168, QImage::Format_RGB32);
        art.fill(QColor(255, 128, 0));
        w.media.track.albumArt = art;
        w.media.track.albumArtDataDigest = QStringLiteral("orange");
        w.media.track.colors = {};
        ArtworkImageProvider::publish(w.media.track);
        bool focus = false;
        w.live->setFocusReader([&focus](const std::optional<QString>&) {
            return NotchLiveActivitiesModel::FocusReading{focus, focus, QStringLiteral("sleep"),
                                                          QStringLiteral("moon.fill"), focus};
        });
        g_settings->set(SettingsKeys::replaceWaveformDuringFocus, true);
        w.show(LiveActivity::isPlaying);

        const auto regionOf = [&w](const char* name) {
            QQuickItem* i = w.item(name);
            return i ? i->mapRectToScene(QRectF(0, 0, i->width(), i->height())).toAlignedRect() : QRect();
        };
        QTRY_VERIFY(w.item("waveform"));
        QVERIFY2(orangeIn(w.harness.window()->grabWindow(), regionOf("waveform")) > 100, "no meter over the artwork");
        keepPicture(w.harness.window(), QStringLiteral("live-meter-artwork.png"));

        focus = true;
        w.live->recompute();
        w.settle();
        QTRY_VERIFY(w.item("focusWindow") && !w.item("waveform"));
        const QRect symbol = regionOf("focusWindow");
        QVERIFY(!symbol.isEmpty());
        QVERIFY2(orangeIn(w.harness.window()->grabWindow(), symbol) > 100, "the symbol shows no artwork");
        keepPicture(w.harness.window(), QStringLiteral("live-focus-artwork.png"));

        // The next track's artwork fades in over this one, which keeps its picture as it goes.
        QImage blue(168, 168, QImage::Format_RGB32);
        blue.fill(QColor(0, 96, 255));
        w.media.track.albumArt = blue;
        w.media.track.albumArtDataDigest = QStringLiteral("blue");
        ArtworkImageProvider::publish(w.media.track);
        w.live->recompute();
        w.notch.scheduler.runUntilIdle();
        w.harness.advance(0.04);
        const int fading = orangeIn(w.harness.window()->grabWindow(), symbol);
        QVERIFY2(fading > 40, qPrintable(QStringLiteral("orange while fading: %1").arg(fading)));
        w.settle();
        QCOMPARE(orangeIn(w.harness.window()->grabWindow(), symbol), 0);
        // Once the fade is over, the outgoing picture is let go.
        auto* outgoing = w.item("focusWindow")->property("previousImage").value<QQuickItem*>();
        QVERIFY(outgoing && outgoing->property("source").toUrl().isEmpty());

        // Without artwork: the symbol in the grey tint, no orange.
        w.media.track.albumArt = QImage();
        w.media.track.albumArtDataDigest.reset();
        ArtworkImageProvider::publish(w.media.track);
        w.live->recompute();
        w.settle();
        const QImage tinted = w.harness.window()->grabWindow();
        QCOMPARE(orangeIn(tinted, symbol), 0);
        QColor brightest(Qt::black);
        for (int y = symbol.top(); y <= symbol.bottom(); ++y)
            for (int x = symbol.left(); x <= symbol.right(); ++x)
                if (tinted.pixelColor(x, y).lightness() > brightest.lightness()) brightest = tinted.pixelColor(x, y);
        QVERIFY2(brightest.lightness() > 60, qPrintable(brightest.name()));
        g_settings->set(SettingsKeys::replaceWaveformDuringFocus, false);
    }

    // Hovering a meeting's countdown dims and grows it with the hover's own
    // spring, which does not overshoot; the event starting under the pointer
    // shrinks its ring with the bouncy spring keyed on that change.
    void meetingTimerMovesWithTheSpringOfWhatChanged()
    {
        ViewWorld w;
        QVERIFY(w.root);
        SetCalendar calendar;
        SettableClock clock(at(9, 0), &w.notch.scheduler);
        w.live->setClock(&clock);
        w.live->setCalendarSource(&calendar);
        const auto restore = qScopeGuard([&] { w.live->setClock(nullptr); });
        calendar.untilStart = 600;
        calendar.setEvent(QStringLiteral("Review"), at(9, 10), at(9, 40));
        w.show(LiveActivity::isCalendar);
        QQuickItem* view = w.item("liveActivitiesView");
        QCOMPARE(view->property("timerScale").toDouble(), 1.0);

        w.live->dispatchHover(false, true);
        const QList<double> hovering = w.sample(view, "timerScale", 0.8);
        QVERIFY2(*std::max_element(hovering.cbegin(), hovering.cend()) <= 1.2 + 1e-4,
                 qPrintable(QStringLiteral("grew to %1").arg(*std::max_element(hovering.cbegin(), hovering.cend()))));
        QVERIFY(std::abs(hovering.constLast() - 1.2) < 1e-3);

        clock.set(at(9, 10));
        calendar.untilStart.reset();
        calendar.progress = 0.01;
        calendar.set();
        const QList<double> starting = w.sample(view, "timerScale", 0.8);
        QVERIFY2(*std::min_element(starting.cbegin(), starting.cend()) < 0.94,
                 qPrintable(QStringLiteral("shrank to %1").arg(*std::min_element(starting.cbegin(), starting.cend()))));
        QVERIFY(std::abs(starting.constLast() - 0.95) < 0.005);
        w.live->dispatchHover(false, false);
    }

    // The event's peek: a new title moves the centred row to its new place
    // with a quick spring instead of at once.
    void calendarPeekMovesToANewTitleWithItsSpring()
    {
        ViewWorld w;
        QVERIFY(w.root);
        SetCalendar calendar;
        SettableClock clock(at(9, 0), &w.notch.scheduler);
        auto* peek = w.root->findChild<NotchQuickPeekModel*>();
        peek->setClock(&clock);
        peek->setCalendarSource(&calendar);
        w.live->setClock(&clock);
        w.live->setCalendarSource(&calendar);
        const auto restore = qScopeGuard([&] { w.live->setClock(nullptr); peek->setClock(nullptr); });
        calendar.untilStart = 600;
        calendar.setEvent(QStringLiteral("Review"), at(9, 10), at(9, 40));
        w.show(LiveActivity::isCalendar);
        w.controller->setQuickPeek(NotchController::QuickPeek::isCalendar);
        w.controller->setIsQuickPeeking(true);
        w.settle();
        QQuickItem* row = w.item("calendarPeekRow");
        QVERIFY(row);
        const double before = row->x();

        calendar.setEvent(QStringLiteral("Review of the quarter"), at(9, 10), at(9, 40));
        w.harness.advance(0.04);
        const double during = row->x();
        w.harness.advance(1.0);
        const double after = row->x();
        QVERIFY2(after < before - 20, qPrintable(QStringLiteral("%1 -> %2").arg(before).arg(after)));
        QVERIFY2(during < before - 1 && during > after + 1,
                 qPrintable(QStringLiteral("%1 -> %2 -> %3").arg(before).arg(during).arg(after)));
        keepPicture(w.harness.window(), QStringLiteral("live-calendar-peek.png"));
        w.controller->setIsQuickPeeking(false);
    }

    // The track peek's marquee is made anew for a new symbol, with the same text,
    // so its scroll starts over; other changes of the peek keep it.
    void trackPeekMarqueeFollowsItsSymbol()
    {
        ViewWorld w;
        QVERIFY(w.root);
        w.controller->setQuickPeek(NotchController::QuickPeek::isPlaying);
        w.controller->setIsQuickPeeking(true);
        w.settle();
        const QPointer<QQuickItem> marquee = w.item("trackMarquee");
        QVERIFY(marquee);
        QCOMPARE(marquee->property("leadingSymbol").toString(), QStringLiteral("music.note"));
        const QString text = marquee->property("text").toString();

        g_settings->set(SettingsKeys::notchAdjustedWidth, 6.0);
        w.settle();
        g_settings->set(SettingsKeys::notchAdjustedWidth, 0.0);
        w.settle();
        QCOMPARE(w.item("trackMarquee"), marquee.data());

        w.media.podcast = true;
        emit w.media.nowPlayingChanged();
        w.settle();
        QQuickItem* podcast = w.item("trackMarquee");
        QVERIFY(podcast);
        QVERIFY(podcast != marquee.data());
        QCOMPARE(podcast->property("leadingSymbol").toString(), QStringLiteral("music.mic"));
        QCOMPARE(podcast->property("leadingSymbolPadding").toDouble(), 7.0);
        QCOMPARE(podcast->property("text").toString(), text);
        w.media.podcast = false;
        emit w.media.nowPlayingChanged();
        w.controller->setIsQuickPeeking(false);
        w.settle();
    }

    // Pictures: the playing activity at rest and hovered, the padlock, the
    // adjustment, and the track peek (whose title is shown as the text it is).
    void pictures()
    {
        ViewWorld w;
        QVERIFY(w.root);
        w.show(LiveActivity::isPlaying);
        keepPicture(w.harness.window(), QStringLiteral("live-playing.png"));
        w.controller->setIsMouseInsideRightContent(true);
        w.settle();
        keepPicture(w.harness.window(), QStringLiteral("live-hover.png"));
        w.controller->setIsMouseInsideRightContent(false);

        w.controller->setQuickPeek(NotchController::QuickPeek::isPlaying);
        w.controller->setIsQuickPeeking(true);
        w.settle();
        QQuickItem* marquee = w.item("trackMarquee");
        QVERIFY(marquee);
        QCOMPARE(marquee->property("text").toString(),
                 QStringLiteral("<img src=\"http://127.0.0.1:9/x.png\">Title \u2219 Artist"));
        // Every text the marquee draws is plain: the markup is shown, nothing is fetched.
        QList<QQuickItem*> texts;
        std::function<void(QQuickItem*)> collect = [&](QQuickItem* i) {
            if (i->inherits("QQuickText")) texts.append(i);
            for (QQuickItem* child : i->childItems()) collect(child);
        };
        collect(marquee);
        QVERIFY(!texts.isEmpty());
        for (QQuickItem* text : texts) QCOMPARE(text->property("textFormat").toInt(), 0 /* Text.PlainText */);
        keepPicture(w.harness.window(), QStringLiteral("live-track-peek.png"));
        w.controller->setIsQuickPeeking(false);

        w.show(LiveActivity::isLocked);
        QVERIFY(w.item("lockGlyph"));
        keepPicture(w.harness.window(), QStringLiteral("live-padlock-unlocked.png"));
        w.live->setLockState([] { return true; });
        w.live->recompute();
        w.settle();
        keepPicture(w.harness.window(), QStringLiteral("live-padlock-locked.png"));

        g_settings->set(SettingsKeys::notchAdjustedHeight, 1.5);
        w.controller->setIsAdjusting(true);
        w.show(LiveActivity::isAdjusting);
        QCOMPARE(w.item("adjustingValue")->property("text").toString(), QStringLiteral("+1"));
        keepPicture(w.harness.window(), QStringLiteral("live-adjusting.png"));
        g_settings->set(SettingsKeys::notchAdjustedHeight, 0.0);
    }

    // The player's bars ask for a frame only when they would cover other pixels: at
    // the round ends an edge can pass a row's centre and leave every pixel as it was.
    void eachFrameAskedForShowsOtherPixels()
    {
        WaveformScene scene;
        scene.window.setColor(Qt::black);   // the bars are white
        QVERIFY(QTest::qWaitForWindowExposed(&scene.window));
        auto v = scene.view();
        QImage shown = scene.window.grabWindow();
        int asked = 0;
        for (int ms = 1; ms <= 600; ++ms) {
            const int before = v->framesRequested();
            scene.scheduler.advance(0.001);
            v->requestFrameIfMoved();
            if (v->framesRequested() == before) continue;
            ++asked;
            const QImage next = scene.window.grabWindow();
            QVERIFY2(next != shown, qPrintable(QStringLiteral("the frame asked for at %1 ms shows nothing new").arg(ms)));
            shown = next;
        }
        QVERIFY(asked >= 10);
    }
};

// The columns' blurs and the notch's clip are layers, which render only with a real scene graph.
int main(int argc, char** argv)
{
    if (const auto code = relaunchUnderXvfb(argc, argv)) return *code;
    QApplication app(argc, argv);
    LiveActivitiesQuickTest test;
    return QTest::qExec(&test, argc, argv);
}
#include "LiveActivitiesQuickTest.moc"
