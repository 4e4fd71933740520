#include "Orvane/App/AppMain.h"

#include "Orvane/App/AppCommands.h"
#include "Orvane/App/AppDelegate.h"
#include "Orvane/App/AppSimulator.h"
#include "Orvane/App/AppState.h"
#include "Orvane/App/GameManager.h"
#include "Orvane/App/MemoryRelease.h"
#include "Orvane/App/ScreenManager.h"
#include "Orvane/App/SettingsController.h"
#include "Orvane/App/SimulatorHooks.h"
#include "Orvane/Calendar/CalendarManager.h"
#include "Orvane/Hardware/MediaKeyManager.h"
#include "Orvane/NowPlaying/MediaManager.h"
#include "Orvane/Hardware/BatteryManager.h"
#include "Orvane/Status/FocusManager.h"
#include "Orvane/Status/WeatherManager.h"
#include "Orvane/Status/ConnectivityManager.h"
#include "Platform/Simulator/SimulatorControl.h"
#include "Runtime/Scheduler.h"

#include <QCoreApplication>
#include <QTimer>

AppMain::AppMain()
{
    m_delegate = new AppDelegate(Scheduler::main(), QCoreApplication::instance());
    m_primary = m_delegate->claimSingleInstance();
    if (!m_primary) {
        // The running instance has taken over; this one ends once the loop turns.
        QTimer::singleShot(0, QCoreApplication::instance(), &QCoreApplication::quit);
        return;
    }

    auto& state = AppState::shared();
    SettingsController::shared().setCommands(&AppCommands::shared());

    if (SimulatorControl::isRequested()) AppSimulator::install(state);

    // The launch sequence was queued first; this runs right after it.
    Scheduler::main().post([&state] {
        if (state.hasLaunched()) SimulatorHooks::markLaunched();
    });
    // The services that follow the system come up on the turn after the launch: none of
    // them is needed to answer the launch, and each is made on first use anyway.
    Scheduler::main().post([] {
        ScreenManager::shared();
        CalendarManager::shared();
        WeatherManager::shared();
        FocusManager::shared();
        GameManager::shared();
        MediaKeyManager::shared();
        MediaManager::shared();
        // The battery model follows the power sources from the start, so plugging in shows on the notch.
        BatteryManager::shared();
        // The output device is followed from the start, so a device that connects is announced.
        ConnectivityManager::shared();
    });
    MemoryRelease::afterFirstFrame();
    Scheduler::main().post([] { MemoryRelease::afterEachRest(); });
}
