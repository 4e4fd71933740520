#pragma once

#include "Runtime/TaskHandle.h"

#include <QObject>
#include <QQmlEngine>

#include <array>
#include <functional>
#include <optional>

class Scheduler;
class SoundManager;

// The introduction: its staged entrance (tied to the moment the jingle sounds),
// the hover of its header and Get Started.
class IntroViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by its page's controller")
    Q_PROPERTY(bool ambianceHasEntered READ ambianceHasEntered NOTIFY enteredChanged)
    Q_PROPERTY(bool appIconHasEntered READ appIconHasEntered NOTIFY enteredChanged)
    Q_PROPERTY(bool nameHasEntered READ nameHasEntered NOTIFY enteredChanged)
    Q_PROPERTY(bool textHasEntered READ textHasEntered NOTIFY enteredChanged)
    Q_PROPERTY(bool footerHasEntered READ footerHasEntered NOTIFY enteredChanged)
    Q_PROPERTY(bool isHovering READ isHovering NOTIFY isHoveringChanged)
public:
    static constexpr double jingleDelay = 0.15;
    static constexpr double hoverReset = 4.75;
    static constexpr double padFade = 0.6;
    // The waits before each step; the first adds the jingle's start delay.
    static constexpr std::array<double, 5> waits{0.035, 0.165, 0.585, 0.5, 0.25};

    struct Services {
        Scheduler& scheduler;
        SoundManager* sounds;                 // none: silent
        std::function<void()> finish;         // Get Started's work after the flag
    };
    explicit IntroViewModel(Services services, QObject* parent = nullptr);
    ~IntroViewModel() override;

    bool ambianceHasEntered() const { return m_entered[0]; }
    bool appIconHasEntered() const { return m_entered[1]; }
    bool nameHasEntered() const { return m_entered[2]; }
    bool textHasEntered() const { return m_entered[3]; }
    bool footerHasEntered() const { return m_entered[4]; }
    const std::array<bool, 5>& entered() const { return m_entered; }
    bool isHovering() const { return m_hovering; }

    Q_INVOKABLE void startIntro();
    Q_INVOKABLE void stopIntro();
    void resetIntro();
    Q_INVOKABLE void handleHover(bool hovering);
    Q_INVOKABLE void getStarted();
    Q_INVOKABLE void stop() { stopIntro(); }

signals:
    void enteredChanged();
    void isHoveringChanged();

private:
    void scheduleStep(int step, double wait);

    Services m_services;
    std::array<bool, 5> m_entered{};
    bool m_hovering = false;
    TaskHandle m_timeline;
    TaskHandle m_debounce;
    std::optional<std::pair<QString, quint64>> m_playback;
};
