#pragma once

#include "Runtime/TaskHandle.h"

#include <QObject>
#include <QPointer>
#include <QQmlEngine>

#include <functional>

class AccessibilityTrust;
class AppActivation;
class Scheduler;
class Screens;
struct ScreenInfo;

// The Accessibility page: the heads-up display demonstration, the trust request
// and the wait for the user's return. Everything runs on the scheduler, so a
// test moves it in virtual time.
class AccessibilityViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by its page's controller")
    Q_PROPERTY(bool isWaitingForAccessibilityReturn READ isWaitingForAccessibilityReturn NOTIFY changed)
    Q_PROPERTY(bool acceptsClicks READ acceptsClicks NOTIFY changed)
    Q_PROPERTY(QString demoKind READ demoKind NOTIFY changed)
    Q_PROPERTY(double demoProgress READ demoProgress NOTIFY changed)
    Q_PROPERTY(bool demoIsMuted READ demoIsMuted NOTIFY changed)
    Q_PROPERTY(bool hasDemoNotification READ hasDemoNotification NOTIFY changed)
    Q_PROPERTY(bool hasNotch READ hasNotch CONSTANT)
public:
    enum class Kind { brightness, volume };
    using RandomSource = std::function<double()>;   // uniform in [0, 1]

    static constexpr double stepPause = 2.0;
    static constexpr int stepsPerCycle = 4;
    static constexpr double endOfCyclePause = 0.8;
    static constexpr double switchPause = 0.35;
    static constexpr int drawsPerLevel = 12;
    // The wait for the user's return ends by itself: trust is looked at this
    // often, and after the release time the button goes on without asking.
    static constexpr double trustCheckInterval = 1.0;
    static constexpr double waitingRelease = 10.0;

    struct Services {
        Scheduler& scheduler;
        AccessibilityTrust& trust;
        std::function<void()> requestTrust;   // the system's prompt
        RandomSource random;
    };
    AccessibilityViewModel(Services services, bool hasNotch, QObject* parent = nullptr);
    ~AccessibilityViewModel() override;

    // The notch test of the preview: the built-in screen decides when there is one.
    static bool hasNotch(const QList<ScreenInfo>& screens);
    static double randomDemoValue(double lower, double upper, double current, double minimumChange,
                                  const RandomSource& random);

    bool isWaitingForAccessibilityReturn() const { return m_waiting; }
    bool acceptsClicks() const { return !m_waiting || m_released; }
    QString demoKind() const { return m_kind == Kind::brightness ? QStringLiteral("brightness") : QStringLiteral("volume"); }
    Kind kind() const { return m_kind; }
    double demoProgress() const { return m_progress; }
    bool demoIsMuted() const { return m_muted; }
    bool hasDemoNotification() const { return m_hasNotification; }
    int demoValueIndex() const { return m_valueIndex; }
    bool hasNotch() const { return m_hasNotch; }

    // The demonstration runs from the page coming on screen until it goes.
    Q_INVOKABLE void startDemo();
    Q_INVOKABLE void stopDemo();
    Q_INVOKABLE void continueAction();
    // The page closed: nothing more runs for it.
    Q_INVOKABLE void stop();
    void handleDidBecomeActive();
    void applyDemoValue(double level);
    // Connects the activation source (the page holds it while it exists).
    void watchActivation(AppActivation* activation);

signals:
    void changed();
    // Going on: the controller closes this page and shows the introduction.
    void wentOn();

private:
    void scheduleStep(int step);
    void endCycle();
    void goOn();
    void stopWaiting();
    double nextLevel();

    Services m_services;
    bool m_hasNotch = false;
    bool m_closed = false;
    bool m_waiting = false;
    bool m_released = false;
    Kind m_kind = Kind::brightness;
    double m_progress = 0.72;
    bool m_muted = false;
    int m_valueIndex = 0;
    bool m_hasNotification = true;
    bool m_hasMutedInCurrentVolumeCycle = false;
    TaskHandle m_demo;
    TaskHandle m_trustCheck;
    TaskHandle m_release;
};
