#pragma once

#include "Orvane/Notch/NotchController.h"
#include "Orvane/Settings/DeviceInfo.h"
#include "Platform/AudioOutput/AudioOutput.h"
#include "Platform/Bluetooth/Bluetooth.h"
#include "Runtime/Observable.h"
#include "Runtime/TaskHandle.h"

#include <QMetaType>
#include <QObject>
#include <QRegularExpression>
#include <QVariant>

#include <map>
#include <optional>

class LogSource;
class Processes;
class Scheduler;
class Screens;
class SessionEvents;
class SettingsStore;
class SystemEvents;
class SystemVersion;
struct ScreenInfo;
namespace LogStream { class Stream; }

// Which audio output the machine uses and what kind of device it is: AirPods and
// their batteries, HomePods behind AirPlay, headphones, displays, the machine's
// own speakers. Announces a newly connected AirPods-family device and a low
// battery in the notch.
class ConnectivityManager : public QObject {
    Q_OBJECT
    Q_PROPERTY(QVariant virtualDevice READ virtualDeviceVariant NOTIFY virtualDeviceChanged)
    Q_PROPERTY(QString symbolName READ symbolName NOTIFY virtualDeviceChanged)
    Q_PROPERTY(QString stateSymbolName READ stateSymbolName NOTIFY virtualDeviceChanged)
    Q_PROPERTY(QString imageName READ imageName NOTIFY virtualDeviceChanged)
    Q_PROPERTY(QVariant batteryLevel READ batteryLevelVariant NOTIFY batteryLevelChanged)
    Q_PROPERTY(bool hasRecentlyChangedOutputDevice READ hasRecentlyChangedOutputDevice NOTIFY hasRecentlyChangedOutputDeviceChanged)
    Q_PROPERTY(int authorizationStatus READ authorizationStatusValue NOTIFY authorizationStatusChanged)
public:
    // Devices

    enum class AirPodsState { leftOnly, rightOnly, both };
    enum class AirPodsMaxColor { spaceGray, skyBlue, silver, green, red, midnight, starlight, blue, orange, purple };
    static QString rawValue(AirPodsMaxColor color);
    static std::optional<AirPodsMaxColor> maxColorFromRawValue(const QString& raw);

    // What the rules that draw a device depend on besides the device.
    struct NamingContext {
        bool builtInHasHousing = false;   // rule A: a built-in screen with a camera housing
        bool atLeast26 = false;           // rule C
        static NamingContext current();   // from the platform's screens and system version
    };

    struct VirtualDevice {
        enum class Case {
            airPods, airPods2, airPods3, airPods4, airPodsPro, airPodsPro2, airPodsPro3, airPodsMax, airPodsMax2,
            macBook, macStudio, iMac, macMini, macPro, headphones, homePod, homePodMini, homePod2, homePodPair,
            homePodMiniPair, homePod2Pair, homePodGroup, earPods, studioDisplay, studioDisplayXdr, proDisplayXdr,
            speakers
        };
        Case kind = Case::speakers;
        std::optional<AirPodsState> state;                 // the first seven cases
        AirPodsMaxColor color = AirPodsMaxColor::spaceGray;   // the two AirPods Max cases

        static VirtualDevice airPodsCase(Case kind, std::optional<AirPodsState> state) { return {kind, state, {}}; }
        static VirtualDevice maxCase(Case kind, AirPodsMaxColor color) { return {kind, std::nullopt, color}; }
        static VirtualDevice plain(Case kind) { return {kind, std::nullopt, {}}; }

        bool carriesState() const { return kind <= Case::airPodsPro3; }
        bool carriesColor() const { return kind == Case::airPodsMax || kind == Case::airPodsMax2; }
        bool isAirPodsFamily() const { return kind <= Case::airPodsMax2; }
        bool operator==(const VirtualDevice& other) const;

        QString caseName() const;
        static std::optional<Case> caseFromName(const QString& name);
        QString symbolName(const NamingContext& context) const;
        QString stateSymbolName(const NamingContext& context) const;
        QString modelName() const;
        QString imageName() const;
        QString symbolName() const { return symbolName(NamingContext::current()); }
        QString stateSymbolName() const { return stateSymbolName(NamingContext::current()); }
    };

    // Which buds are in and the lowest level (0..1) among those reported.
    struct BatteryReading {
        std::optional<AirPodsState> state;
        std::optional<double> level;
        bool operator==(const BatteryReading&) const = default;
    };
    struct Recognition {
        VirtualDevice device;
        std::optional<double> batteryLevel;
    };

    static std::optional<VirtualDevice> deviceForProductID(const QString& productID, quint32 colorCode,
                                                           std::optional<AirPodsState> state);
    static AirPodsMaxColor maxColorForColorID(quint32 colorCode);
    static VirtualDevice deviceForModelID(const QString& modelID);
    static VirtualDevice deviceForUSBName(const QString& name);
    static VirtualDevice deviceForBuiltIn(const AudioOutputDevice& device, DeviceKind::Case macKind);
    // The connected paired device behind a Bluetooth output (its uid begins with the address).
    static std::optional<BluetoothDevice> bluetoothDevice(const AudioOutputDevice& output,
                                                          const QList<BluetoothDevice>& paired);
    static BatteryReading readBatteryInfo(const std::optional<BluetoothDevice>& device);
    static Recognition recognizeBluetoothDevice(const AudioOutputDevice& output, bool readBattery,
                                                const QList<BluetoothDevice>& paired);

    // AirPlay routes

    struct HomePodRoute {
        QString uid;
        QString name;
        QString groupID;
        QString subtype;
        std::optional<QString> modelID;
        std::optional<int> configuredClusterSize;
        double observedAt = 0;   // seconds on the scheduler's clock
        bool operator==(const HomePodRoute&) const = default;
    };
    enum class HomePodFamily { homePod, homePodMini, homePod2 };
    using RouteTable = std::map<QString, std::map<QString, HomePodRoute>>;

    std::optional<HomePodRoute> parseRouteLine(const QString& line) const;
    void updateRouteTable(const HomePodRoute& route, bool added);
    void moveRoute(const QString& uid, const QString& groupID);
    void pruneHomePodRoutes(double now);
    QList<HomePodRoute> routesForDevice(const AudioOutputDevice& device);
    std::optional<VirtualDevice> homePodDevice(const AudioOutputDevice& device);
    const RouteTable& homePodRoutesByGroupID() const { return m_routes; }
    std::optional<QString> homePodLastUpdatedGroupID() const { return m_lastUpdatedGroup; }
    static constexpr double homePodRouteFreshnessInterval = 15.0;
    // The routing process whose log names the AirPlay routes, and the two texts
    // every route line carries.
    static constexpr const char* routingProcess = "audiomxd";

    // The service

    // What the service asks of the notch, Focus, the lock and the sounds.
    class Neighbours {
    public:
        virtual ~Neighbours() = default;
        virtual bool isFocus() = 0;
        virtual bool isLocked() = 0;
        // Some controller shows a notification and the coordinator's current one is this.
        virtual bool isShowing(NotchController::Notification notification) = 0;
        // As the connectivity notifications are placed: every target display, the
        // one that shows it already, else the first target display.
        virtual void show(NotchController::Notification notification, double duration) = 0;
        virtual bool anyControllerEnabled() = 0;
        virtual void loadAlertSound(const QString& name, const QString& ext) = 0;
        virtual void playAlertSound(const QString& name) = 0;
    };

    struct Services {
        SettingsStore& settings;
        Scheduler& scheduler;
        AudioOutput& output;
        Bluetooth& bluetooth;
        Screens& screens;
        Processes& processes;
        LogSource& log;
        Neighbours& neighbours;
        SessionEvents* session = nullptr;
        SystemEvents* systemEvents = nullptr;
        DeviceKind::Case macKind = DeviceKind::Case::unknown;
        // The shared instance uses whichever store and main scheduler are current at the moment of use.
        bool followsShared = false;
    };

    explicit ConnectivityManager(const Services& services, QObject* parent = nullptr);
    ~ConnectivityManager() override;
    static ConnectivityManager& shared();

    bool isMonitoringNeeded() const;
    bool shouldShowConnectivityActivity() const;
    void updateMonitoring();
    bool shouldMonitorBattery() const;
    void updateBatteryMonitoring(bool restart);
    void startBatteryTimer();
    double batteryPollInterval() const;
    std::optional<ScreenInfo> screenForOutputDevice(const AudioOutputDevice& device) const;
    // Times the shared instance's tasks on another scheduler (null: the main one),
    // for the neighbours' tests that drive the shared instance on their own clock.
    void setScheduler(Scheduler* scheduler) { m_schedulerOverride = scheduler; }
    // The user asked for Bluetooth access (the Bluetooth access page).
    Q_INVOKABLE void requestBluetoothAccess();

    std::optional<AudioOutputDevice> audioDevice() const { return m_audioDevice; }
    std::optional<VirtualDevice> virtualDevice() const { return m_virtualDevice; }
    std::optional<double> batteryLevel() const { return m_batteryLevel; }
    bool hasPassedThreshold() const { return m_hasPassedThreshold.value(); }
    bool hasRecentlyChangedOutputDevice() const { return m_hasRecentlyChangedOutputDevice.value(); }
    BluetoothAuthorization authorizationStatus() const { return m_authorizationStatus.value(); }
    bool isReadingRouteLog() const { return bool(m_routeLog); }

    QVariant virtualDeviceVariant() const;
    QString symbolName() const;
    QString stateSymbolName() const;
    QString imageName() const;
    QVariant batteryLevelVariant() const;
    int authorizationStatusValue() const { return int(authorizationStatus()); }

    // The battery poll; empty while it does not run.
    std::optional<TaskHandle> timer;
    double timerInterval = 0;

    // Feeds one routing-log message as the reader does (the filter first).
    void handleRouteLogMessage(const QString& text);
    void handleRouteLogLine(const QString& text);

signals:
    void audioDeviceChanged();
    void virtualDeviceChanged();
    void batteryLevelChanged();
    void hasPassedThresholdChanged();
    void hasRecentlyChangedOutputDeviceChanged();
    void authorizationStatusChanged();

private:
    void updateOutputDevice(const std::optional<AudioOutputDevice>& device, bool readBattery);
    void handleOutputDeviceChange(const AudioOutputDevice& device);
    void markOutputDeviceChanged();
    void refreshConnectedDevice(const AudioOutputDevice& device);
    void showConnectedNotification(const VirtualDevice& kind);
    void startRouteMonitoring();
    void stopRouteMonitoring();
    void updateAuthorizationStatus();
    void applyBluetoothGrant();
    void pollBattery();
    void applyBatteryReading(const BatteryReading& reading, const AudioOutputDevice& output,
                             const std::optional<BluetoothDevice>& bluetooth, const std::optional<VirtualDevice>& noted);
    VirtualDevice airPlayDevice(const AudioOutputDevice& device);
    void setAudioDevice(const std::optional<AudioOutputDevice>& device);
    void setVirtualDevice(const std::optional<VirtualDevice>& device);
    void setBatteryLevel(const std::optional<double>& level);
    void cancelBatteryTimer();
    SettingsStore& settings() const;
    Scheduler& scheduler() const;

    Services m_services;
    Scheduler* m_schedulerOverride = nullptr;
    std::optional<AudioOutputDevice> m_audioDevice;
    // The device present at start, while it is still the output: a later description of
    // it (BlueZ's details, say) is the starting state made clearer, never a connection.
    std::optional<QString> m_startingDeviceUid;
    // The output describes its device only after start-up (a sound server's answer).
    bool m_awaitsStartingDevice = false;
    std::optional<VirtualDevice> m_virtualDevice;
    std::optional<double> m_batteryLevel;
    Observable<bool> m_hasPassedThreshold{this, &ConnectivityManager::hasPassedThresholdChanged, true};
    Observable<bool> m_hasRecentlyChangedOutputDevice{this, &ConnectivityManager::hasRecentlyChangedOutputDeviceChanged, false};
    Observable<BluetoothAuthorization> m_authorizationStatus{this, &ConnectivityManager::authorizationStatusChanged,
                                                             BluetoothAuthorization::notDetermined};
    TaskHandle m_outputDeviceChangeResetTask;
    quint64 m_outputChangeGeneration = 0;
    std::shared_ptr<LogStream::Stream> m_routeLog;
    RouteTable m_routes;
    std::optional<QString> m_lastUpdatedGroup;
    struct Patterns;
    std::unique_ptr<Patterns> m_patterns;
};

Q_DECLARE_METATYPE(ConnectivityManager::VirtualDevice)
