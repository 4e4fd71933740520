// The settings window's tabs, sidebar presses, title, day number and badges;
// the display picker's shown entry; where the adjustment preview goes; which
// settings the platform cannot honour.
#include "Orvane/App/SettingsController.h"
#include "Orvane/NotchViews/HudMetrics.h"
#include "Orvane/Settings/Palette.h"
#include "Orvane/Settings/SettingsKeys.h"
#include "Orvane/Settings/SettingsStore.h"
#include "Orvane/SettingsWindow/SettingsPaneServices.h"
#include "Orvane/SettingsWindow/SettingsWindow.h"
#include "Orvane/SettingsWindow/SettingsWindowModel.h"
#include "Platform/Permissions/Applications.h"
#include "Platform/Platform.h"
#include "Runtime/Scheduler.h"

#include <QPointer>
#include <QQuickItem>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {
struct Fixture {
    QTemporaryDir dir;
    std::unique_ptr<SettingsStore> settings;
    ManualScheduler scheduler;
    bool battery = false;
    bool update = false;
    QString day = QStringLiteral("5");
    std::unique_ptr<SettingsController> controller;
    std::unique_ptr<SettingsWindowModel> model;

    Fixture()
    {
        Platform::reset(Platform::Mode::simulated);
        settings = std::make_unique<SettingsStore>(dir.filePath("prefs.json"));
        SettingsStore::setShared(settings.get());
        Scheduler::setMain(&scheduler);
        controller = std::make_unique<SettingsController>(*settings, Platform::current().get<Applications>(), scheduler,
                                                          [this] { return battery; });
        model = std::make_unique<SettingsWindowModel>(*controller, scheduler,
                                                      SettingsWindowModel::Sources{[this] { return battery; },
                                                                                   [this] { return update; },
                                                                                   [this] { return day; }});
    }
    ~Fixture()
    {
        model.reset();
        controller.reset();
        SettingsStore::setShared(nullptr);
        Scheduler::setMain(nullptr);
    }
    QVariantMap tab(const QString& name) const { return model->tabInfo(name); }
};

// A notch controller as the preview routing sees it.
struct FakeController {
    bool adjusting = false;
    QList<std::pair<bool, bool>> calls;
    bool isAdjusting() const { return adjusting; }
    void showAdjustmentPreview(bool active, bool isWidth) { calls.append({active, isWidth}); }
};
}

class SettingsWindowTest : public QObject {
    Q_OBJECT
private slots:
    void tabTable_data()
    {
        QTest::addColumn<int>("tab");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("titleKey");
        QTest::addColumn<QString>("symbol");
        QTest::addColumn<QString>("color");
        QTest::addColumn<QString>("pane");
        QTest::newRow("general") << int(SettingsTab::general) << "general" << "settings.tab.general" << "gearshape.fill"
                                 << "OrvaneStoneColor" << "GeneralSettingsView.qml";
        QTest::newRow("connectivity") << int(SettingsTab::connectivity) << "connectivity" << "common.connectivity"
                                      << "headphones" << "OrvaneEmeraldColor" << "ConnectivitySettingsView.qml";
        QTest::newRow("nowPlaying") << int(SettingsTab::nowPlaying) << "nowPlaying" << "common.nowPlaying" << "play.fill"
                                    << "OrvaneRoseColor" << "NowPlayingSettingsView.qml";
        QTest::newRow("calendar: the day, no symbol") << int(SettingsTab::calendar) << "calendar" << "common.calendar"
                                                      << "" << "OrvaneStoneBrighterColor" << "CalendarSettingsView.qml";
        QTest::newRow("fileTray") << int(SettingsTab::fileTray) << "fileTray" << "settings.tab.fileTray" << "tray.fill"
                                  << "OrvaneStoneColor" << "FileTraySettingsView.qml";
        QTest::newRow("about") << int(SettingsTab::about) << "about" << "settings.tab.about" << "info.circle.fill"
                               << "OrvaneStoneColor" << "AboutSettingsView.qml";
    }
    void tabTable()
    {
        QFETCH(int, tab);
        QFETCH(QString, name);
        const auto t = SettingsTab(tab);
        QCOMPARE(SettingsTabs::name(t), name);
        QCOMPARE(SettingsTabs::fromName(name), t);
        QTEST(SettingsTabs::titleKey(t), "titleKey");
        QTEST(SettingsTabs::symbol(t), "symbol");
        QCOMPARE(SettingsTabs::colors(t).size(), 1);
        QTEST(SettingsTabs::colors(t).first(), "color");
        QTEST(SettingsTabs::paneFile(t), "pane");
    }

    void everyTabOnceInTheSidebar()
    {
        QCOMPARE(SettingsTabs::fromName("NowPlaying"), std::nullopt);
        QList<SettingsTab> listed;
        for (const auto& group : SettingsTabs::sidebarGroups()) listed += group.tabs;
        QCOMPARE(listed, SettingsTabs::allCases());
        for (SettingsTab t : SettingsTabs::allCases())
            QCOMPARE(SettingsTabs::symbol(t).isEmpty(), t == SettingsTab::calendar);
    }

    void badges()
    {
        const auto soon = SettingsTabs::badge(SettingsTab::fileTray, false);
        QVERIFY(soon);
        QCOMPARE(soon->style, SettingsTabBadge::Style::capsule);
        QVERIFY(soon->bordered && soon->usesInfoTint && !soon->hidesWhenActive);
        QCOMPARE(SettingsTabs::badge(SettingsTab::about, false), std::nullopt);
        const auto one = SettingsTabs::badge(SettingsTab::about, true);
        QVERIFY(one);
        QCOMPARE(one->text, QStringLiteral("1"));
        QVERIFY(one->hidesWhenActive && one->style == SettingsTabBadge::Style::circle);

        // The about row's badge follows the update state when told.
        Fixture f;
        QVERIFY(!f.tab("about").contains("badge"));
        f.update = true;
        f.model->refreshUpdate();
        QCOMPARE(f.tab("about").value("badge").toMap().value("text").toString(), QStringLiteral("1"));
    }

    void effectiveTabAndDisabledRows_data()
    {
        QTest::addColumn<bool>("battery");
        QTest::addColumn<int>("requested");
        QTest::addColumn<int>("effective");
        QTest::newRow("file tray shows General") << true << int(SettingsTab::fileTray) << int(SettingsTab::general);
        QTest::newRow("battery with a battery") << true << int(SettingsTab::battery) << int(SettingsTab::battery);
        QTest::newRow("battery without one") << false << int(SettingsTab::battery) << int(SettingsTab::general);
        QTest::newRow("any other tab") << false << int(SettingsTab::sound) << int(SettingsTab::sound);
    }
    void effectiveTabAndDisabledRows()
    {
        QFETCH(bool, battery);
        QFETCH(int, requested);
        QFETCH(int, effective);
        Fixture f;
        f.battery = battery;
        f.model->refreshBattery();
        f.controller->setCurrentTab(SettingsTab(requested));
        QCOMPARE(f.model->effectiveTab(SettingsTab(requested)), SettingsTab(effective));
        // The effective row is the lit one; the requested value is kept.
        QVERIFY(f.tab(SettingsTabs::name(SettingsTab(effective))).value("active").toBool());
        QCOMPARE(f.controller->currentTab(), SettingsTab(requested));
        QCOMPARE(f.tab("battery").value("enabled").toBool(), battery);
        QVERIFY(!f.tab("fileTray").value("enabled").toBool());
    }

    void pressesCommitInOrder()
    {
        Fixture f;
        QSignalSpy changes(f.model.get(), &SettingsWindowModel::tabsChanged);
        f.model->press(SettingsTab::general);   // shown already
        f.model->press(SettingsTab::fileTray);  // disabled
        f.model->press(SettingsTab::battery);   // no battery: disabled
        QCOMPARE(f.controller->pendingTab(), std::nullopt);
        QCOMPARE(changes.count(), 0);

        f.model->press(SettingsTab::display);
        QCOMPARE(f.controller->pendingTab(), SettingsTab::display);   // lit at once
        QVERIFY(f.tab("display").value("active").toBool());
        QCOMPARE(f.controller->currentTab(), SettingsTab::general);
        f.model->press(SettingsTab::display);   // pending: ignored
        f.model->press(SettingsTab::sound);
        QCOMPARE(f.controller->pendingTab(), SettingsTab::sound);
        f.scheduler.runUntilIdle();
        QCOMPARE(f.controller->currentTab(), SettingsTab::sound);
        QCOMPARE(f.controller->pendingTab(), std::nullopt);
        QVERIFY(f.tab("sound").value("active").toBool());
        QVERIFY(!f.tab("display").value("active").toBool());
    }

    void batteryFollowsThePowerSources()
    {
        Fixture f;
        QSignalSpy spy(f.model.get(), &SettingsWindowModel::hasInternalBatteryChanged);
        f.battery = true;
        QVERIFY(!f.model->hasInternalBattery());   // kept until told, not read per frame
        f.model->refreshBattery();
        QVERIFY(f.model->hasInternalBattery());
        f.model->refreshBattery();
        QCOMPARE(spy.count(), 1);
    }

    // The calendar tile shows the calendar model's day, and the sidebar is drawn again when it changes.
    void calendarTileFollowsTheCalendarModel()
    {
        Fixture f;
        QCOMPARE(f.tab("calendar").value("text").toString(), QStringLiteral("5"));
        QSignalSpy sidebar(f.model.get(), &SettingsWindowModel::sidebarChanged);
        f.day = QStringLiteral("6");
        f.model->refreshDay();
        QCOMPARE(f.tab("calendar").value("text").toString(), QStringLiteral("6"));
        QCOMPARE(sidebar.count(), 1);
    }

    void windowTitleAfterEveryAssignment()
    {
        Fixture f;
        f.settings->set(SettingsKeys::isFirstLaunch, false);
        auto& controller = SettingsController::shared();
        controller.open();
        SettingsWindow* window = controller.windowController();
        QVERIFY(window);
        QCOMPARE(window->opacity(), 0.0);   // invisible until ordered front
        QCOMPARE(window->width(), 620);
        QVERIFY(window->height() >= 621);
        QCOMPARE(window->minimumSize(), window->maximumSize());
        f.scheduler.runUntilIdle();
        QCOMPARE(window->opacity(), 1.0);
        const QList<std::pair<SettingsTab, SettingsTab>> cases{{SettingsTab::sound, SettingsTab::sound},
                                                               {SettingsTab::fileTray, SettingsTab::general},
                                                               {SettingsTab::display, SettingsTab::display},
                                                               {SettingsTab::battery, SettingsTab::general}};
        for (const auto& [requested, shown] : cases) {
            controller.setCurrentTab(requested);
            f.scheduler.runUntilIdle();
            QCOMPARE(window->title(), SettingsTabs::title(shown));
        }
        // The same value again still retitles.
        window->setTitle(QString());
        controller.setCurrentTab(SettingsTab::battery);
        f.scheduler.runUntilIdle();
        QCOMPARE(window->title(), SettingsTabs::title(SettingsTab::general));
        // Closing by the user resets the tab and drops the window, which is then freed with its view.
        controller.setCurrentTab(SettingsTab::sound);
        const QPointer<SettingsWindow> closed(window);
        const QPointer<QQuickItem> view(window->view());
        QVERIFY(view);
        window->close();
        f.scheduler.runUntilIdle();
        QCOMPARE(controller.currentTab(), SettingsTab::general);
        QVERIFY(!controller.windowController());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!closed && !view);

        // A close made by the controller itself is not the user's: the tab stays. The pane
        // switched before it hands its old page to deferred deletion, as the close does with
        // the last one; all of it goes before the window it was drawn in.
        controller.open();
        f.scheduler.runUntilIdle();
        const QPointer<SettingsWindow> second(controller.windowController());
        QVERIFY(second);
        controller.setCurrentTab(SettingsTab::sound);
        f.scheduler.runUntilIdle();
        controller.close();
        f.scheduler.runUntilIdle();
        QVERIFY(!controller.windowController());
        QCOMPARE(controller.currentTab(), SettingsTab::sound);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!second);
        controller.setCurrentTab(SettingsTab::general);
    }

    void displayPicker_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("uuid");   // "-" for none
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("symbol");
        QTest::addColumn<QString>("shownTitle");
        QTest::addColumn<QString>("shownSymbol");
        QTest::addColumn<bool>("inMenu");
        QTest::addColumn<bool>("missing");
        QTest::newRow("main screen") << "mainScreen" << "AAAA" << "Studio" << "display" << "main" << "display" << true
                                     << false;
        QTest::newRow("connected, letter case aside") << "specificDisplay" << "bbbb-1" << "Old name" << "display"
                                                      << "Side" << "display" << true << false;
        QTest::newRow("disconnected: stored name, dimmed") << "specificDisplay" << "CCCC" << "Studio" << "tv" << "Studio"
                                                           << "tv" << false << true;
        QTest::newRow("disconnected, no name or symbol") << "specificDisplay" << "CCCC" << "" << "" << "specific"
                                                         << "display" << false << true;
        QTest::newRow("specific without a UUID: not dimmed") << "specificDisplay" << "-" << "Studio" << "display"
                                                             << "Studio" << "display" << false << false;
    }
    void displayPicker()
    {
        QFETCH(QString, stored);
        QFETCH(QString, uuid);
        QFETCH(QString, name);
        QFETCH(QString, symbol);
        QFETCH(QString, shownTitle);
        QFETCH(bool, inMenu);
        Fixture f;
        f.settings->set(SettingsKeys::showOnDisplayName, name);
        f.settings->set(SettingsKeys::showOnDisplaySymbol, symbol);
        const QList<DisplayMenuOption> options{DisplayMenuOption::forType(DisplayType::mainScreen),
                                               DisplayMenuOption::forType(DisplayType::allDisplays),
                                               DisplayMenuOption::forDisplay({"AAAA-0", "Built-in", "macbook"}),
                                               DisplayMenuOption::forDisplay({"BBBB-1", "Side", "display"})};
        const DisplayType type = *enumFromRawValue<DisplayType>(stored);
        const std::optional<QString> storedUUID = uuid == "-" ? std::nullopt : std::optional<QString>(uuid);
        const DisplayMenuOption shown = SettingsPaneServices::selectedDisplayOption(type, storedUUID, name, symbol, options);
        const QHash<QString, QString> titles{{"main", DisplayMenuOption::forType(DisplayType::mainScreen).title()},
                                             {"specific", qtTrId("settings.general.displayType.specificDisplay")}};
        QCOMPARE(shown.title(), titles.value(shownTitle, shownTitle));
        QTEST(shown.symbol(), "shownSymbol");
        QCOMPARE(options.contains(shown), inMenu);
        if (!inMenu) QCOMPARE(shown.display()->uuid, storedUUID.value_or(QString()));
        QTEST(SettingsPaneServices::isSelectedDisplayMissing(type, storedUUID, options), "missing");
    }

    void adjustmentPreviewRouting()
    {
        FakeController notched, other;
        QList<FakeController*> all{&other, &notched};
        QList<bool> created;
        const std::function<QList<FakeController*>(bool)> controllers = [&](bool create) {
            created.append(create);
            return all;
        };
        const std::function<FakeController*(bool)> find = [&](bool create) {
            created.append(create);
            return &notched;
        };
        // A start goes to the notched controller, made if needed.
        SettingsPaneServices::routeAdjustmentPreview<FakeController>(true, true, controllers, find);
        QCOMPARE(notched.calls, (QList<std::pair<bool, bool>>{{true, true}}));
        QCOMPARE(created, QList<bool>{true});
        // An end goes to every adjusting controller, none made.
        notched.calls.clear();
        created.clear();
        notched.adjusting = other.adjusting = true;
        SettingsPaneServices::routeAdjustmentPreview<FakeController>(false, false, controllers, find);
        QCOMPARE(other.calls, (QList<std::pair<bool, bool>>{{false, false}}));
        QCOMPARE(notched.calls, (QList<std::pair<bool, bool>>{{false, false}}));
        QCOMPARE(created, QList<bool>{false});
        // None adjusting: to the notched one only.
        notched.calls.clear();
        other.calls.clear();
        created.clear();
        notched.adjusting = other.adjusting = false;
        SettingsPaneServices::routeAdjustmentPreview<FakeController>(false, true, controllers, find);
        QCOMPARE(notched.calls, (QList<std::pair<bool, bool>>{{false, true}}));
        QVERIFY(other.calls.isEmpty());
        QCOMPARE(created, (QList<bool>{false, false}));
        // No notched controller at all: nothing is called.
        const std::function<FakeController*(bool)> none = [](bool) { return nullptr; };
        SettingsPaneServices::routeAdjustmentPreview<FakeController>(true, true, controllers, none);
    }

    void settingsThePlatformCannotHonour()
    {
        Platform::reset(Platform::Mode::simulated);
        SettingsPaneServices services;
        QVERIFY(!services.unavailableReason("hideFromScreenCapture").isEmpty());   // X11 and simulated alike
        QCOMPARE(services.unavailableReason("hideWhileInMissionControl"), QString());
        QCOMPARE(services.unavailableReason("enableHaptics"), QString());
        QCOMPARE(services.unavailableReason("launchAtLogin"), QString());
        Platform::reset(Platform::Mode::native);
        QVERIFY(!services.unavailableReason("hideWhileInMissionControl").isEmpty());
        QVERIFY(!services.unavailableReason("enableHaptics").isEmpty());
        Platform::reset(Platform::Mode::simulated);
    }

    void stylizedLevelColourIsTheHudsOwn()
    {
        // Between 0.89 and 0.9 the HUD draws Coral; the previews draw the same.
        const QColor coral = Palette::shared().colorFor("OrvaneCoralColor", true);
        const QVariantList colors = HudMetrics::fillColors("stylized", true, 0.895f);
        QCOMPARE(colors.value(0).value<QColor>(), coral);
        QCOMPARE(HudMetrics::stylizedVolumeColorName(0.65f), QStringLiteral("OrvaneEmeraldColor"));
        QCOMPARE(HudMetrics::stylizedVolumeColorName(1.0f), QStringLiteral("OrvaneRoseColor"));
    }
};

QTEST_MAIN(SettingsWindowTest)
#include "SettingsWindowTest.moc"
