#pragma once

#include "Orvane/Settings/SettingsKeys.h"
#include "Orvane/Settings/SettingsStore.h"
#include "Platform/Platform.h"
#include "Runtime/Scheduler.h"

#include <QTemporaryDir>

#include <memory>

// A fresh simulated platform, settings file and manual scheduler per test.
struct ShellFixture {
    QTemporaryDir dir;
    std::unique_ptr<SettingsStore> settings;
    ManualScheduler scheduler;

    ShellFixture()
    {
        Platform::reset(Platform::Mode::simulated);
        settings = std::make_unique<SettingsStore>(dir.filePath("prefs.json"));
        SettingsStore::setShared(settings.get());
        Scheduler::setMain(&scheduler);
    }
    ~ShellFixture()
    {
        SettingsStore::setShared(nullptr);
        Scheduler::setMain(nullptr);
    }
    template <class Service>
    Service& get()
    {
        return Platform::current().get<Service>();
    }
};
