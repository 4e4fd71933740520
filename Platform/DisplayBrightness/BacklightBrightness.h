#pragma once

#include "Platform/DisplayBrightness/DisplayBrightness.h"

#include <QDBusConnection>
#include <QString>

class QSocketNotifier;
struct udev;
struct udev_monitor;

// The built-in panel's backlight under /sys/class/backlight (firmware, then
// platform, then raw interfaces). Levels are written as the session's user through
// logind's Session.SetBrightness; "smooth" is a short ramp of our own. External
// monitors cannot be changed here.
class BacklightBrightness final : public DisplayBrightness {
    Q_OBJECT
public:
    explicit BacklightBrightness(Screens& screens, const QString& root = QStringLiteral("/sys/class/backlight"),
                                 const QDBusConnection& systemBus = QDBusConnection::systemBus(),
                                 bool watchUdev = true);
    ~BacklightBrightness() override;

    bool canChangeBrightness(quint32 displayID) const override;
    float brightness(quint32 displayID) const override;
    void setBrightnessSmooth(quint32 displayID, float delta, Done done) override;
    void setBrightness(quint32 displayID, float level, Done done) override;
    // The desktop steps what we cannot (an external monitor, a panel without a backlight
    // device we can write): its keys are left to it.
    bool desktopTakesKeysOfOtherDisplays() const override { return true; }

    // The chosen backlight device (empty: none).
    QString deviceName() const { return m_device; }
    // A change of the device was seen (udev, or the hardware-changed attribute).
    void handleDeviceChange();

    static constexpr int rampSteps = 5;
    static constexpr int rampStepMs = 20;

private:
    std::optional<quint32> builtInDisplayID() const;
    QString pickDevice() const;
    int maxBrightness() const;
    std::optional<int> readRaw() const;
    void writeRaw(int value, std::function<void(bool ok)> done);
    void rampStep(quint64 generation, int from, int to, int step, Done done);

    Screens& m_screens;
    QString m_root;
    QDBusConnection m_bus;
    QString m_device;
    quint64 m_generation = 0;
    udev* m_udev = nullptr;
    udev_monitor* m_monitor = nullptr;
    QSocketNotifier* m_notifier = nullptr;
    QSocketNotifier* m_hwNotifier = nullptr;
    int m_hwFd = -1;
};
