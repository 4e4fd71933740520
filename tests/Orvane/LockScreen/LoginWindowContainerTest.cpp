#include "Orvane/LockScreen/LoginWindowContainerModel.h"
#include "Runtime/Clock.h"
#include "Runtime/Scheduler.h"

#include <QSignalSpy>
#include <QtTest>

namespace {
struct Fixture {
    ManualScheduler scheduler;
    SettableClock clock{QDateTime(QDate(2026, 3, 2), QTime(9, 41), QTimeZone::utc()), &scheduler};
    LoginWindowContainerModel::FocusState focus;
    QStringList knownSymbols{"moon.fill", "book.fill"};

    std::unique_ptr<LoginWindowContainerModel> make(std::unique_ptr<LoginWindowElements> elements)
    {
        return std::make_unique<LoginWindowContainerModel>(
            std::move(elements),
            LoginWindowContainerModel::Services{scheduler, clock, nullptr, [this] { return focus; },
                                                [this](const QString& n) { return knownSymbols.contains(n); }});
    }
    std::unique_ptr<LoginWindowContainerModel> make()
    {
        return make(std::make_unique<SimulatedLoginWindowElements>());
    }
};

using Line = LoginWindowContainerModel::HintLine;
}   // namespace

class LoginWindowContainerTest : public QObject {
    Q_OBJECT
private slots:
    void nativelyTheContainerStaysEmpty()
    {
        Fixture f;
        auto model = f.make(LoginWindowElements::load(Platform::Mode::native));
        QVERIFY(!model->isLoaded());
        QVERIFY(model->clockText().isEmpty());
        QVERIFY(!model->hasHint());
        model->setInWindow(true);
        QVERIFY(!model->hasFocusSymbolContainer());
        QVERIFY(!model->handleAuthHintClick(LoginWindowContainerModel::ended, {0, 0}, Line{true, false, 1, {0, 0, 10, 10}}, {}));

        auto elements = std::make_unique<SimulatedLoginWindowElements>();
        elements->background = false;   // the essential element is missing
        QVERIFY(!f.make(std::move(elements))->isLoaded());
    }

    void hintLines()
    {
        Fixture f;
        auto model = f.make();
        QVERIFY(model->isLoaded());
        QVERIFY(!model->mainHintShown());   // no Touch ID: the first line is hidden
        QVERIFY(model->hasSubHintLine());
        model->setTouchIdAvailable(true);
        QVERIFY(model->mainHintShown());
        QCOMPARE(model->mainHintText(), "Touch ID or Enter Password");   // no localisation

        auto elements = std::make_unique<SimulatedLoginWindowElements>();
        elements->hint = "Use your finger";
        auto localised = f.make(std::move(elements));
        localised->setTouchIdAvailable(true);
        QCOMPARE(localised->mainHintText(), "Use your finger");
    }

    void clickRule_data()
    {
        QTest::addColumn<int>("state");
        QTest::addColumn<QPointF>("point");
        QTest::addColumn<double>("alpha");
        QTest::addColumn<bool>("hidden");
        QTest::addColumn<bool>("clicked");
        const QPointF inside(50, 10), slop(104, 24), beyond(104.5, 10);
        QTest::newRow("inside") << 3 << inside << 1.0 << false << true;
        QTest::newRow("4 points outside") << 3 << slop << 1.0 << false << true;
        QTest::newRow("beyond the slop") << 3 << beyond << 1.0 << false << false;
        QTest::newRow("alpha 0.01") << 3 << inside << 0.01 << false << false;
        QTest::newRow("alpha just above") << 3 << inside << 0.011 << false << true;
        QTest::newRow("hidden line") << 3 << inside << 1.0 << true << false;
        QTest::newRow("gesture not ended") << 1 << inside << 1.0 << false << false;
        QTest::newRow("gesture cancelled") << 4 << inside << 1.0 << false << false;
    }
    void clickRule()
    {
        QFETCH(int, state);
        QFETCH(QPointF, point);
        QFETCH(double, alpha);
        QFETCH(bool, hidden);
        QFETCH(bool, clicked);
        Fixture f;
        auto model = f.make();
        QSignalSpy spy(model.get(), &LoginWindowContainerModel::authHintTextClicked);
        const Line main{true, hidden, alpha, QRectF(0, 0, 100, 20)};
        const Line sub{false, false, 1, QRectF(0, 24, 100, 20)};
        QCOMPARE(model->handleAuthHintClick(state, point, main, sub), clicked);
        QCOMPARE(spy.count(), clicked ? 1 : 0);
    }

    void secondLineCountsWhenTheFirstDoesNot()
    {
        Fixture f;
        auto model = f.make();
        QSignalSpy spy(model.get(), &LoginWindowContainerModel::authHintTextClicked);
        const Line main{true, true, 0, QRectF(0, 0, 100, 20)};   // hidden without Touch ID
        const Line sub{true, false, 1, QRectF(0, 24, 100, 20)};
        QVERIFY(model->handleAuthHintClick(LoginWindowContainerModel::ended, {50, 30}, main, sub));
        QCOMPARE(spy.count(), 1);
    }

    // A Focus that turns off during the fade-in: the fade-in's end finds a newer
    // count and does nothing; the fade-out's end hides and clears the symbol.
    void fadeToken()
    {
        Fixture f;
        f.focus = {true, std::nullopt};
        auto model = f.make();
        model->setInWindow(true);
        QVERIFY(model->isFocusStatusSymbolVisible());
        QCOMPARE(model->focusSymbol(), "moon.fill");   // no mode: the moon
        QVERIFY(model->focusTooltip().isEmpty());
        QVERIFY(!model->focusSymbolHidden());
        const int shownToken = model->focusStatusSymbolAnimationToken();

        f.scheduler.advance(0.1);
        f.focus = {};
        model->focusDidChange();
        f.scheduler.runUntilIdle();
        QCOMPARE(model->focusStatusSymbolAnimationToken(), shownToken + 1);
        QCOMPARE(model->focusSymbolOpacity(), 0.0);
        f.scheduler.advance(0.1);   // the fade-in ends: stale, nothing happens
        QVERIFY(!model->focusSymbolHidden());
        QCOMPARE(model->focusSymbol(), "moon.fill");
        f.scheduler.advance(0.1);   // the fade-out ends
        QVERIFY(model->focusSymbolHidden());
        QVERIFY(model->focusSymbol().isEmpty());
    }

    void focusModeNamesAndMissingSymbols()
    {
        Fixture f;
        f.focus = {true, FocusManager::FocusMode{"reading", "book.fill", "systemOrange", QString("Reading"), std::nullopt}};
        auto model = f.make();
        model->setInWindow(true);
        QCOMPARE(model->focusSymbol(), "book.fill");
        QCOMPARE(model->focusTooltip(), "Reading");
        f.scheduler.advance(0.2);

        // A symbol without an image hides the container.
        f.focus.mode->symbol = "unknown.symbol";
        model->focusDidChange();
        f.scheduler.advance(0.2);
        QVERIFY(!model->isFocusStatusSymbolVisible());
        QVERIFY(model->focusSymbolHidden());
    }

    // Each arming reports one change; out of the window the tracking stops and
    // the observers go; back in, they are installed once again.
    void observersFollowTheWindow()
    {
        Fixture f;
        auto model = f.make();
        model->setInWindow(true);
        QVERIFY(model->isActive());
        QVERIFY(model->isObservingFocusState());
        model->setInWindow(false);
        QVERIFY(!model->isActive());
        QVERIFY(!model->isObservingFocusState());
        QCOMPARE(f.scheduler.pendingCount(), 0);   // the day change is cancelled

        f.focus = {true, std::nullopt};
        model->focusDidChange();   // the last arming still reports once
        f.scheduler.runUntilIdle();
        QVERIFY(model->isFocusStatusSymbolVisible());
        f.focus = {};
        model->focusDidChange();   // not armed again
        f.scheduler.runUntilIdle();
        QVERIFY(model->isFocusStatusSymbolVisible());

        model->setInWindow(true);
        QVERIFY(model->isObservingFocusState());
        QVERIFY(!model->isFocusStatusSymbolVisible());   // brought up to date on arming
    }

    void dateTurnsOverAtMidnight()
    {
        Fixture f;
        auto model = f.make();
        model->setInWindow(true);
        const QString monday = model->dateText();
        f.scheduler.advance(15 * 3600);
        QVERIFY(model->dateText() != monday);
    }
};

QTEST_GUILESS_MAIN(LoginWindowContainerTest)
#include "LoginWindowContainerTest.moc"
