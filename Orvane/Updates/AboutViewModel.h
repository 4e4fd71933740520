#pragma once

#include "Runtime/TaskHandle.h"

#include <QObject>
#include <QQmlEngine>

class Scheduler;
class SoundManager;

// The About window's play: hovering over the header starts the soft pad sound
// and lights the header for 4.75 s at most; leaving, or the window going away,
// fades the sound.
class AboutViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool isHovering READ isHovering NOTIFY isHoveringChanged)
    Q_PROPERTY(QString appName READ appName CONSTANT)
    Q_PROPERTY(QString versionText READ versionText CONSTANT)
public:
    static constexpr double hoverReset = 4.75;
    static constexpr double padFade = 0.6;

    explicit AboutViewModel(QObject* parent = nullptr);
    AboutViewModel(Scheduler& scheduler, SoundManager* sounds, QObject* parent = nullptr);
    ~AboutViewModel() override;

    bool isHovering() const { return m_hovering; }
    QString appName() const;
    // The "common.version" format filled with the version and build.
    QString versionText() const;
    bool hasPendingReset() const { return m_debounce.isValid() && !m_debounce.isFinished(); }

    Q_INVOKABLE void handleHover(bool hovering);
    Q_INVOKABLE void stopAmbiance();

signals:
    void isHoveringChanged();

private:
    void setHovering(bool hovering);
    Scheduler& m_scheduler;
    SoundManager* m_sounds;
    bool m_hovering = false;
    TaskHandle m_debounce;
};
