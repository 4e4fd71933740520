/*
 * Builds a connectivity manager on simulated services so that a test can steer its inputs and look
 * at what it asked of its neighbours. A test sets up the services, calls make(), then changes a
 * service or moves the clock and lets the work settle before it checks. Time passes only through
 * the manual scheduler, while replies arrive through the Qt event loop, so both have to be driven.
 */
#pragma once

#include "Orvane/Settings/SettingsKeys.h"
#include "Orvane/Settings/SettingsStore.h"
#include "Orvane/Status/ConnectivityManager.h"
#include "Platform/AudioOutput/AudioOutput.h"
#include "Platform/Bluetooth/Bluetooth.h"
#include "Platform/Log/LogSource.h"
#include "Platform/Processes/Processes.h"
#include "Platform/Screens/Screens.h"
#include "Platform/SessionEvents/SessionEvents.h"
#include "Platform/SystemEvents/SystemEvents.h"
#include "Runtime/Scheduler.h"

#include <QCoreApplication>
#include <QTemporaryDir>

// The notch, Focus, lock and sounds as the connectivity model sees them, recorded.
struct RecordingNeighbours final : ConnectivityManager::Neighbours {
    bool focus = false;
    bool locked = false;
    bool enabled = true;
    // Set by the test alone: show() adds to the list below but leaves this as it is. While it is
    // empty, isShowing() is false for any notification.
    std::optional<NotchController::Notification> showing;
    QList<NotchController::Notification> shown;
    QStringList played;
    QStringList loaded;

    bool isFocus() override { return focus; }
    bool isLocked() override { return locked; }
    bool isShowing(NotchController::Notification n) override { return showing == n; }
    // The second argument is dropped, so a test can check what was shown and in which order, but
    // not that number.
    void show(NotchController::Notification n, double) override { shown.append(n); }
    bool anyControllerEnabled() override { return enabled; }
    void loadAlertSound(const QString& name, const QString&) override { loaded.append(name); }
    void playAlertSound(const QString& name) override { played.append(name); }
};

// A connectivity model over simulated services and a manual clock.
struct ConnectivityFixture {
    // Declared before settings, whose file path is taken from it. Members are destroyed in
    // reverse, so the store is gone before the directory is removed.
    QTemporaryDir dir;
    SettingsStore settings{dir.filePath(QStringLiteral("com.pruvelkaston.Orvane.json"))};
    ManualScheduler scheduler;
    SimulatedAudioOutput output;
    SimulatedBluetooth bluetooth;
    SimulatedScreens screens;
    SimulatedProcesses processes;
    SimulatedLogSource log;
    SimulatedSessionEvents session;
    SimulatedSystemEvents systemEvents;
    RecordingNeighbours neighbours;
    // Null until make() is called. As the last member it is destroyed first, while the services it
    // was given still exist.
    std::unique_ptr<ConnectivityManager> manager;

    // Services may be prepared before this call, and the work started by the constructor is done
    // when it returns. On a second call the new manager is built before the old one is destroyed,
    // so for a moment both exist on the same services.
    void make(DeviceKind::Case macKind = DeviceKind::Case::macBookPro)
    {
        manager = std::make_unique<ConnectivityManager>(ConnectivityManager::Services{
            settings, scheduler, output, bluetooth, screens, processes, log, neighbours, &session, &systemEvents, macKind});
        settle();
    }

    // Replies that came back over the "bus" and the tasks they post.
    void settle()
    {
        // A reply can post a task, and a task can ask for another reply, so one pass is not
        // enough. Four rounds bound the loop; a longer chain needs another call.
        for (int i = 0; i < 4; ++i) {
            QCoreApplication::processEvents();
            scheduler.runUntilIdle();
        }
    }
    void advance(double seconds)
    {
        // Settling must come after the clock has moved, so that replies to the tasks that fell due
        // are handled too.
        scheduler.advance(seconds);
        settle();
    }

    // The default address is the same as that of buds(), which is what ties this output to the
    // paired device from setBuds().
    static AudioOutputDevice airPods(const QString& address = QStringLiteral("aa-bb-cc-dd-ee-ff"),
                                     const QString& product = QStringLiteral("2014"))
    {
        AudioOutputDevice d;
        d.uid = address + QStringLiteral(":output");
        d.name = QStringLiteral("AirPods Pro");
        d.transport = QStringLiteral("bluetooth");
        d.modelUID = product + QStringLiteral(" 004c");
        return d;
    }
    static AudioOutputDevice airPlay(const QString& name = QStringLiteral("AirPlay"), const QString& modelUID = {})
    {
        AudioOutputDevice d;
        // The uid is fixed, so two AirPlay outputs made here differ in name and model but not in
        // uid.
        d.uid = QStringLiteral("airplay-1");
        d.name = name;
        d.transport = QStringLiteral("airPlay");
        d.modelUID = modelUID;
        return d;
    }
    static BluetoothDevice buds(int left, int right, const QString& address = QStringLiteral("aa-bb-cc-dd-ee-ff"))
    {
        BluetoothDevice d;
        d.address = address;
        d.connected = true;
        d.left = left;
        d.right = right;
        d.majorClass = 4;
        d.minorClass = 6;
        return d;
    }
    // Hands over a list of one pair and does not settle. Call settle() or advance() before
    // checking the manager.
    void setBuds(int left, int right) { bluetooth.setDevices({buds(left, right)}); }
    void allowBluetooth() { bluetooth.setAuthorization(BluetoothAuthorization::allowedAlways); }
};
