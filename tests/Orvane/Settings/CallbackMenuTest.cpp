#include "Orvane/App/StringCatalogue.h"
#include "Orvane/Settings/AppInfo.h"
#include "Orvane/Settings/AttributedString.h"
#include "Orvane/Settings/CallbackMenu.h"
#include "Orvane/Settings/SettingsKeys.h"
#include "Orvane/Settings/SettingsStore.h"
#include "Runtime/Scheduler.h"

#include <QApplication>
#include <QFontDatabase>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

class CallbackMenuTest : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    std::unique_ptr<SettingsStore> m_store;

private slots:
    void init()
    {
        m_store = std::make_unique<SettingsStore>(m_dir.filePath("prefs.json"));
        SettingsStore::setShared(m_store.get());
    }
    void cleanup()
    {
        SettingsStore::setShared(nullptr);
        m_store.reset();
    }

    void itemRunsItsCallback()
    {
        QMenu menu;
        int runs = 0;
        auto* item = MenuItems::addCallbackItem(menu, "Settings…", ",", [&runs] { ++runs; });
        QVERIFY(item->isEnabled() && item->isVisible());
        QCOMPARE(menu.actions().last(), item);
        QCOMPARE(item->shortcut(), QKeySequence("Ctrl+,"));
        item->trigger();
        item->trigger();
        QCOMPARE(runs, 2);
        QCOMPARE(MenuItems::addCallbackItem(menu, "About", "", [] {})->shortcut(), QKeySequence());
    }

    void menuCallsBackBeforeItShows()
    {
        int opened = 0;
        CallbackMenu menu([&opened](CallbackMenu& m) {
            ++opened;
            m.clear();   // rebuilt on every opening
            MenuItems::addCallbackItem(m, QStringLiteral("Item %1").arg(opened), "", [] {});
        });
        QVERIFY(menu.title().isEmpty());
        emit menu.aboutToShow();
        emit menu.aboutToShow();
        QCOMPARE(opened, 2);
        QCOMPARE(menu.actions().size(), 1);
        QCOMPARE(menu.actions().first()->text(), "Item 2");
    }

    void quitIsDeferredToTheNextTurn()
    {
        StringCatalogue::install();
        ManualScheduler scheduler;
        QMenu menu;
        auto* quit = MenuItems::addQuitItem(menu, scheduler);
        QCOMPARE(menu.actions().size(), 2);
        QVERIFY(menu.actions().first()->isSeparator());
        QCOMPARE(quit->text(), "Quit Orvane");
        QCOMPARE(quit->shortcut(), QKeySequence("Ctrl+Q"));

        quit->trigger();
        QCOMPARE(scheduler.pendingCount(), 1);   // the action itself returns at once

        // The posted step ends the running main loop.
        QTimer::singleShot(0, [&scheduler] { scheduler.runUntilIdle(); });
        QTimer guard;
        guard.setSingleShot(true);
        connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(1); });
        guard.start(5000);
        QCOMPARE(QCoreApplication::exec(), 0);
    }

    void versionTexts()
    {
        QCOMPARE(AppInfo::identifier(), "com.pruvelkaston.Orvane");
        QCOMPARE(AppInfo::versionAndBuild(), AppInfo::version() + " (" + AppInfo::build() + ")");
        QCOMPARE(AppInfo::displayVersion(), AppInfo::version());
        Defaults::set(SettingsKeys::earlyBirdUpdates, true);
        QCOMPARE(AppInfo::displayVersion(), AppInfo::versionAndBuild());
    }

    void resizingFont()
    {
        QFont serif("DejaVu Serif", 11);
        QFont sans("DejaVu Sans", 15);
        const AttributedString mixed{"Version 1", {{0, 7, serif}, {7, 2, sans}}};
        const AttributedString resized = mixed.resizingFont(9);
        QFont expected = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
        expected.setPointSizeF(9);
        QCOMPARE(resized.fontCoveringWholeString(), std::optional<QFont>(expected));
        QCOMPARE(mixed.runs.size(), 2);   // the original is left alone

        const AttributedString single{"Version 1", {{0, 9, serif}}};
        QFont serifSmall = serif;
        serifSmall.setPointSizeF(9);
        QCOMPARE(single.resizingFont(9).fontCoveringWholeString(), std::optional<QFont>(serifSmall));

        QVERIFY(!AttributedString{}.fontCoveringWholeString());
        QVERIFY(!(AttributedString{"ab", {{0, 1, serif}}}.fontCoveringWholeString()));
        // Two runs of one font still cover the whole text.
        QCOMPARE((AttributedString{"ab", {{0, 1, serif}, {1, 1, serif}}}.fontCoveringWholeString()),
                 std::optional<QFont>(serif));
    }
};

QTEST_MAIN(CallbackMenuTest)
#include "CallbackMenuTest.moc"
