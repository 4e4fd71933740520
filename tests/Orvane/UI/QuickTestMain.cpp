// Runs the tst_*.qml view tests of the design system with the application's QML
// module, Qt's animations and the main scheduler on virtual time, and the
// simulated platform.
#include "Orvane/App/QmlWarningGate.h"
#include "QuickTestClock.h"

#include "Orvane/App/QmlTypes.h"
#include "Orvane/NowPlaying/MediaManager.h"
#include "Orvane/Settings/Palette.h"
#include "Orvane/Status/FocusManager.h"
#include "Orvane/Settings/SymbolImage.h"
#include "Orvane/UI/Controls/KeyMonitor.h"
#include "Platform/Accessibility/AccessibilityTrust.h"
#include "Platform/Bluetooth/Bluetooth.h"
#include "Platform/Haptics/HapticPerformer.h"
#include "Platform/SoundOutput/SoundOutput.h"
#include "Platform/SystemSettings/SystemSettings.h"
#include "Platform/Platform.h"
#include "Platform/SystemVersion/SystemVersion.h"
#include "Runtime/Scheduler.h"
#include "Runtime/VirtualAnimationDriver.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QUrl>
#include <QQmlContext>
#include <QQmlEngine>
#include <QtQuickTest>

// Exposed to the tests as `testHelper`.
class QuickTestHelper : public QuickTestClock {
    Q_OBJECT
public:
    using QuickTestClock::QuickTestClock;

    // The settings panes' gates and what they asked of the system.
    Q_INVOKABLE void setAccessibilityTrust(bool trusted)
    {
        if (auto* trust = dynamic_cast<SimulatedAccessibilityTrust*>(&Platform::current().get<AccessibilityTrust>()))
            trust->setTrusted(trusted);
    }
    Q_INVOKABLE void setBluetoothAuthorization(const QString& status)
    {
        auto* bluetooth = dynamic_cast<SimulatedBluetooth*>(&Platform::current().get<Bluetooth>());
        if (const auto value = bluetoothAuthorizationFromName(status); bluetooth && value)
            bluetooth->setAuthorization(*value);
    }
    Q_INVOKABLE QStringList systemSettingsOpened() const
    {
        auto* settings = dynamic_cast<RecordingSystemSettings*>(&Platform::current().get<SystemSettings>());
        return settings ? settings->opened : QStringList();
    }
    Q_INVOKABLE QStringList soundsPlayed() const
    {
        QStringList names;
        if (auto* sounds = dynamic_cast<RecordingSoundOutput*>(&Platform::current().get<SoundOutput>()))
            for (const auto& p : sounds->played()) names.append(p.name);
        return names;
    }
    // The Focus mode the system reports, by identifier; an empty one ends Focus.
    // The media model is made with it, so that players made afterwards read the
    // services instead of drawing the empty player.
    Q_INVOKABLE void setFocusMode(const QString& identifier)
    {
        MediaManager::shared();
        using Update = FocusManager::ParsedActiveModeUpdate;
        auto& focus = FocusManager::shared();
        focus.applyActiveModeUpdate(identifier.isEmpty() ? Update::inactive()
                                        : Update::active(identifier, FocusManager::knownFocusModesByIdentifier().value(identifier)),
                                    false);
    }
    // Application key monitors installed now.
    Q_INVOKABLE int keyMonitorCount() const { return KeyMonitor::installedCount(); }
};


// A widgets application, as the app runs one: the drop-down's native menu is a widget.
int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QuickTestSetup setup([](VirtualAnimationDriver* driver, ManualScheduler* scheduler) -> QuickTestClock* {
        return new QuickTestHelper(driver, scheduler);
    }, QuickTestSetup::Strings::leftOut);
    return QmlWarningGate::finish(quick_test_main_with_setup(argc, argv, "OrvaneUi", nullptr, &setup));
}

#include "QuickTestMain.moc"
