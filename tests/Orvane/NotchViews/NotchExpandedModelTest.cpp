#include "Orvane/Notch/NotchFixture.h"

#include "Orvane/NotchViews/NotchApproachWatch.h"
#include "Orvane/NotchViews/NotchExpandedModel.h"
#include "Platform/Input/EventMonitors.h"

#include <QTest>

namespace {
using Content = SnapshotRenderer::Content;

// Keeps every drawing asked of it until the test answers.
struct RecordingRenderer final : SnapshotRenderer {
    struct Call {
        Content content;
        QSizeF size;
        double scale;
        bool isDuo;
        std::function<void(QImage)> done;
    };
    QList<Call> calls;
    void render(Content content, QSizeF size, double scale, bool isDuo, std::function<void(QImage)> done) override
    {
        calls.append({content, size, scale, isDuo, std::move(done)});
    }
    qsizetype count(Content content) const
    {
        return std::count_if(calls.cbegin(), calls.cend(), [content](const Call& c) { return c.content == content; });
    }
    // Answers the latest drawing of that content; a null image is a failed one.
    QImage answer(Content content, bool drawn = true)
    {
        for (auto it = calls.rbegin(); it != calls.rend(); ++it) {
            if (it->content != content || !it->done) continue;
            QImage image;
            if (drawn) {
                image = QImage((it->size * it->scale).toSize(), QImage::Format_ARGB32_Premultiplied);
                image.fill(content == Content::calendar ? Qt::blue : Qt::green);
            }
            std::exchange(it->done, nullptr)(image);
            return image;
        }
        return {};
    }
};

// A notched display at scale 2 with its controller, open on the duo layout.
struct ExpandedFixture {
    NotchFixture notch;
    std::unique_ptr<NotchController> controller;
    RecordingRenderer renderer;
    SnapshotRevision::CalendarInputs calendar;
    SnapshotRevision::ControlStripInputs strip;
    bool calendarOn = true;
    NotchExpandedModel model;

    explicit ExpandedFixture(bool open = true)
    {
        notch.setScreens({QStringLiteral(R"({"uuid":"%1","frame":[0,0,1512,982],"builtIn":true,"main":true,"scale":2,
            "notch":{"safeAreaTop":38,"leftWidth":662,"rightWidth":662}})")
                              .arg(NotchScreens::builtIn)});
        controller = std::make_unique<NotchController>(
            NotchScreens::builtIn, NotchEnvironment{notch.scheduler, notch.screens, notch.settings, notch.neighbours});
        controller->setNotchExpandedWidth(345);
        controller->setNotchExpandedHeight(200);
        controller->setExpandedActivity(ExpandedActivity::duo);
        controller->setIsExpanded(open);
        model.setScheduler(&notch.scheduler);
        model.setRenderer(&renderer);
        model.setSources({[this] { return calendarOn; }, [this] { return calendar; }, [this] { return strip; }});
        model.setController(controller.get());
        model.appear();
        settle();
    }
    void settle()
    {
        model.reevaluate();   // the test changes inputs the model does not observe
        notch.scheduler.runUntilIdle();
    }
    void answerBoth()
    {
        renderer.answer(Content::calendar);
        renderer.answer(Content::controlStrip);
    }
};
}

class NotchExpandedModelTest : public QObject {
    Q_OBJECT
private slots:
    void rendersTheOpenLayoutAtTheScreensScale()
    {
        ExpandedFixture f;
        QCOMPARE(f.renderer.calls.size(), 2);
        const auto& calendar = f.renderer.calls.at(0);
        QCOMPARE(calendar.content, Content::calendar);
        QCOMPARE(calendar.size, QSizeF(172, 200));
        QCOMPARE(calendar.scale, 2.0);
        QVERIFY(calendar.isDuo);
        QCOMPARE(f.renderer.calls.at(1).size, QSizeF(138, 46));
        QCOMPARE(f.model.duoColumnWidth(), 172.0);
        QCOMPARE(f.model.dividerTopPadding(), f.controller->notchHeight() + 18);
        QVERIFY(f.model.screenHasNotch());

        const QImage shot = f.renderer.answer(Content::calendar);
        f.renderer.answer(Content::controlStrip);
        QCOMPARE(f.model.visibleSnapshot(Content::calendar)->image, shot);
        QCOMPARE(f.model.storedRequest(Content::calendar)->configurationKey, QVariant(QStringLiteral("calendar-true")));
        // Fully open: the live views show, and the pictures wait for the next collapse.
        QVERIFY(!f.model.showsFrozenSnapshot());
        QVERIFY(!f.model.drawsFrozenCalendar());
        QVERIFY(f.model.acceptsPointer());
        // Nothing changed: nothing is drawn again.
        f.settle();
        QCOMPARE(f.renderer.calls.size(), 2);
    }

    void taskIdentifierChangesWhenAMotionStartsAndEnds()
    {
        ExpandedFixture f;
        f.answerBoth();
        const quint64 open = f.model.taskID(Content::calendar);
        f.controller->setIsCollapsing(true);
        QVERIFY(f.model.taskID(Content::calendar) != open);
        QVERIFY(!f.model.acceptsPointer());
        QVERIFY(f.model.showsFrozenSnapshot());
        f.controller->setIsCollapsing(false);
        f.controller->setIsExpanded(false);
        f.controller->setIsExpanding(true);
        const quint64 expanding = f.model.taskID(Content::calendar);
        f.controller->setIsExpanding(false);
        f.controller->setIsExpanded(true);
        QVERIFY(f.model.taskID(Content::calendar) != expanding);
        QCOMPARE(f.model.taskID(Content::calendar), open);
        // The strip's task also restarts when the controller asks for a new strip picture.
        const quint64 strip = f.model.taskID(Content::controlStrip);
        f.controller->setControlStripSnapshotRefreshNonce(f.controller->controlStripSnapshotRefreshNonce() + 1);
        QVERIFY(f.model.taskID(Content::controlStrip) != strip);
    }

    void nothingIsDrawnWhileTheNotchMoves()
    {
        ExpandedFixture f;
        f.answerBoth();
        f.controller->setIsCollapsing(true);
        f.strip.isShuffled = true;   // the strip changed
        f.settle();
        QCOMPARE(f.renderer.calls.size(), 2);
        f.controller->setIsCollapsing(false);
        f.controller->setIsExpanded(false);
        f.settle();
        QCOMPARE(f.renderer.count(Content::controlStrip), 2);
    }

    void aStaleImageShowsOnlyWhileCollapsing()
    {
        ExpandedFixture f;
        f.answerBoth();
        const QImage old = f.model.storedSnapshot(Content::calendar)->image;
        f.calendar.selectedDayNumber = QStringLiteral("12");   // another day chosen
        f.model.reevaluate();
        QVERIFY(!f.model.visibleSnapshot(Content::calendar));
        // The collapse starts before the new picture exists: the old one is drawn.
        f.controller->setIsCollapsing(true);
        QCOMPARE(f.model.visibleSnapshot(Content::calendar)->image, old);
        QVERIFY(f.model.drawsFrozenCalendar());
        f.controller->setIsCollapsing(false);
        f.controller->setIsExpanded(false);
        QVERIFY(!f.model.visibleSnapshot(Content::calendar));
    }

    void aLateRenderIsDropped()
    {
        ExpandedFixture f;
        f.answerBoth();
        // Content changes, and changes again before the first new picture arrives.
        f.strip.isShuffled = true;
        f.settle();
        f.strip.isLoved = true;
        f.settle();
        QCOMPARE(f.renderer.count(Content::controlStrip), 3);
        const auto firstRequest = f.model.storedRequest(Content::controlStrip);
        std::exchange(f.renderer.calls[2].done, nullptr)(QImage(276, 92, QImage::Format_ARGB32_Premultiplied));
        QCOMPARE(f.model.storedRequest(Content::controlStrip), firstRequest);
        const QImage current = f.renderer.answer(Content::controlStrip);
        QCOMPARE(f.model.visibleSnapshot(Content::controlStrip)->image, current);

        // A picture asked for before an expansion began pictures the closed notch's content.
        f.strip.isLoved = false;
        f.settle();
        f.controller->setIsExpanding(true);
        f.renderer.answer(Content::controlStrip);
        QVERIFY(f.model.storedSnapshot(Content::controlStrip)->image == current);
        f.controller->setIsExpanding(false);
        f.settle();
        // After the motion the task runs again and draws it anew.
        QCOMPARE(f.renderer.count(Content::controlStrip), 5);
        f.renderer.answer(Content::controlStrip);

        // A motion that begins and ends while a picture is on its way: it is asked
        // for again, and the first answer is dropped.
        f.strip.hasRewind = true;
        f.settle();
        const qsizetype before = f.renderer.calls.size();
        f.controller->setIsCollapsing(true);
        f.settle();
        f.controller->setIsCollapsing(false);
        f.settle();
        QCOMPARE(f.renderer.calls.size(), before + 1);
        const auto stored = f.model.storedRequest(Content::controlStrip);
        std::exchange(f.renderer.calls[before - 1].done, nullptr)(QImage(276, 92, QImage::Format_ARGB32_Premultiplied));
        QCOMPARE(f.model.storedRequest(Content::controlStrip), stored);
        f.renderer.answer(Content::controlStrip);
        QVERIFY(f.model.visibleSnapshot(Content::controlStrip));
    }

    void aFailedRenderKeepsTheLastImage()
    {
        ExpandedFixture f;
        f.answerBoth();
        const auto request = f.model.storedRequest(Content::calendar);
        f.calendar.hasEarlierEventsToday = true;
        f.settle();
        f.renderer.answer(Content::calendar, false);
        QCOMPARE(f.model.storedRequest(Content::calendar), request);
        QVERIFY(f.model.storedSnapshot(Content::calendar));
        QVERIFY(!f.model.visibleSnapshot(Content::calendar));
    }

    void switchingBackReusesTheCachedImage()
    {
        ExpandedFixture f;
        f.answerBoth();
        const QImage duo = f.model.storedSnapshot(Content::calendar)->image;
        f.controller->setExpandedActivity(ExpandedActivity::calendar);
        f.settle();
        QCOMPARE(f.renderer.calls.last().size, QSizeF(345, 200));
        f.renderer.answer(Content::calendar);
        // The strip has no single-calendar form: its picture is cleared.
        QVERIFY(!f.model.storedSnapshot(Content::controlStrip));
        const qsizetype drawn = f.renderer.calls.size();
        f.controller->setExpandedActivity(ExpandedActivity::duo);
        f.settle();
        QCOMPARE(f.model.storedSnapshot(Content::calendar)->image, duo);
        QCOMPARE(f.renderer.count(Content::calendar), 2);
        // The strip's duo picture is still in the cache as well: nothing is drawn.
        QCOMPARE(f.renderer.calls.size(), drawn);
        QVERIFY(f.model.visibleSnapshot(Content::controlStrip));
    }

    void noRequestClearsTheImage_data()
    {
        QTest::addColumn<int>("change");
        QTest::addColumn<bool>("keepsCalendar");
        QTest::addColumn<bool>("keepsStrip");
        QTest::newRow("calendar turned off") << 0 << false << true;
        QTest::newRow("expanded width of 36 leaves no strip") << 1 << true << false;
        QTest::newRow("activity none clears both") << 2 << false << false;
    }
    void noRequestClearsTheImage()
    {
        QFETCH(int, change);
        QFETCH(bool, keepsCalendar);
        QFETCH(bool, keepsStrip);
        ExpandedFixture f;
        f.answerBoth();
        if (change == 0) f.calendarOn = false;
        if (change == 1) f.controller->setNotchExpandedWidth(36);
        if (change == 2) f.controller->setExpandedActivity(ExpandedActivity::none);
        f.settle();
        QCOMPARE(bool(f.model.storedSnapshot(Content::calendar)), keepsCalendar);
        QCOMPARE(bool(f.model.storedRequest(Content::calendar)), keepsCalendar);
        QCOMPARE(bool(f.model.storedSnapshot(Content::controlStrip)), keepsStrip);
        QCOMPARE(bool(f.model.storedRequest(Content::controlStrip)), keepsStrip);
    }

    // Closed from the start, the notch's next opening shows the player alone. Its strip's
    // picture is made once an opening draws near, and only then.
    void theStripPictureWaitsForAnOpeningToDrawNear_data()
    {
        QTest::addColumn<QString>("trigger");
        for (const char* trigger : {"approach", "hover", "opening"}) QTest::newRow(trigger) << QString::fromLatin1(trigger);
    }
    void theStripPictureWaitsForAnOpeningToDrawNear()
    {
        QFETCH(QString, trigger);
        ExpandedFixture f(false);
        auto& pointer = static_cast<SimulatedEventMonitors&>(Platform::current().get<EventMonitors>());
        QCOMPARE(f.model.snapshotTargetActivity(), ExpandedActivity::nowPlaying);
        QVERIFY(f.model.currentRequest(Content::controlStrip));
        // Far below the notch, and beside it past the margin: nothing is drawn.
        const QRectF near = NotchApproachWatch::region(*f.controller);
        pointer.movePointer({756, 500});
        pointer.movePointer({near.left() - 1, 970});
        f.settle();
        QCOMPARE(f.renderer.count(Content::controlStrip), 0);
        QVERIFY(!f.model.wantsControlStrip());

        if (trigger == "approach") {
            pointer.movePointer({near.left() + 1, near.top() + 1});
        } else if (trigger == "hover") {
            f.controller->setIsMouseInside(true);
        } else {
            // Nothing is drawn while the notch opens; once open, the picture for the next closing is.
            f.controller->setIsExpanding(true);
            f.settle();
            QCOMPARE(f.renderer.count(Content::controlStrip), 0);
            f.controller->setIsExpanding(false);
            f.controller->setIsExpanded(true);
        }
        f.settle();
        QVERIFY(f.model.wantsControlStrip());
        QCOMPARE(f.renderer.count(Content::controlStrip), 1);
        QCOMPARE(f.renderer.calls.last().size, trigger == "opening" ? QSizeF(138, 46) : QSizeF(309, 46));
        f.renderer.answer(Content::controlStrip);
        QVERIFY(f.model.visibleSnapshot(Content::controlStrip));
        // Wanted once, it stays wanted: a change of content draws again at once.
        f.strip.isShuffled = !f.strip.isShuffled;
        pointer.movePointer({756, 500});
        f.settle();
        QCOMPARE(f.renderer.count(Content::controlStrip), 2);
        if (trigger == "opening") return;
        // The opening that follows, on the player alone, starts from the picture and draws
        // nothing more while it moves.
        const QImage picture = f.renderer.answer(Content::controlStrip);
        f.controller->setExpandedActivity(ExpandedActivity::nowPlaying);
        f.controller->setIsExpanding(true);
        f.settle();
        QVERIFY(f.model.showsFrozenSnapshot());
        QVERIFY(f.model.visibleSnapshot(Content::controlStrip));
        QCOMPARE(f.model.visibleSnapshot(Content::controlStrip)->image, picture);
        QCOMPARE(f.renderer.count(Content::controlStrip), 2);
    }

    void theFrozenFlagFollowsTheNotchOnceShown()
    {
        ExpandedFixture f;
        NotchExpandedModel fresh;
        fresh.setScheduler(&f.notch.scheduler);
        f.controller->setIsExpanded(false);
        fresh.setController(f.controller.get());
        QVERIFY(!fresh.showsFrozenSnapshot());   // not yet on screen
        fresh.appear();
        QVERIFY(fresh.showsFrozenSnapshot());
        QCOMPARE(fresh.expandedContent(), QStringLiteral("none"));   // closed: no duo layout
        f.controller->setIsExpanding(true);
        QCOMPARE(fresh.expandedContent(), QStringLiteral("duo"));
        QVERIFY(!fresh.acceptsPointer());
        f.controller->setIsExpanding(false);
        f.controller->setIsExpanded(true);
        QVERIFY(!fresh.showsFrozenSnapshot());
        QVERIFY(fresh.acceptsPointer());
    }
};

QTEST_MAIN(NotchExpandedModelTest)
#include "NotchExpandedModelTest.moc"
