#pragma once

#include "Orvane/LockScreen/LockViewInputs.h"
#include "Orvane/Notch/NotchController.h"
#include "Runtime/TaskHandle.h"

#include <QObject>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <functional>

class Scheduler;

// The numbers and rules of the widget layer over the lock screen: where its two
// rows sit, which widgets stand and what they show, the now-playing card's look,
// whether anything is on screen for the helper's report, and the media poll
// while the layer shows the player. `LockView.qml` composes and animates them.
class LockViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // Off for a layer fed by hand (a preview or a test); on, it follows the services.
    Q_PROPERTY(bool followsServices READ followsServices WRITE setFollowsServices NOTIFY followsServicesChanged)
    Q_PROPERTY(double screenHeight READ screenHeight NOTIFY changed)
    Q_PROPERTY(double topPadding READ topPadding NOTIFY changed)
    Q_PROPERTY(double bottomInset READ bottomInset NOTIFY changed)
    Q_PROPERTY(bool isVisible READ isVisible NOTIFY changed)
    Q_PROPERTY(bool showsStrip READ showsStrip NOTIFY changed)
    Q_PROPERTY(QStringList widgetOrder READ widgetOrder NOTIFY changed)
    Q_PROPERTY(QVariantMap battery READ battery NOTIFY changed)
    Q_PROPERTY(QVariantMap connectivity READ connectivity NOTIFY changed)
    Q_PROPERTY(QVariantMap focus READ focus NOTIFY changed)
    Q_PROPERTY(QVariantMap calendar READ calendar NOTIFY changed)
    Q_PROPERTY(QVariantMap weather READ weather NOTIFY changed)
    Q_PROPERTY(QVariantList rowAnimationKeys READ rowAnimationKeys NOTIFY changed)
    // The motions of the last change, by the keys it changed: "row" (the row's
    // spring) and one per widget kind (the slot's spring); none where no key
    // changed. Told before the content that changed with them.
    Q_PROPERTY(QVariantMap widgetMotions READ widgetMotions NOTIFY widgetMotionsChanged)
    Q_PROPERTY(bool hasWidgetContent READ hasWidgetContent NOTIFY changed)
    Q_PROPERTY(bool showsAnyWidget READ showsAnyWidget NOTIFY changed)
    Q_PROPERTY(bool hasAppeared READ hasAppeared NOTIFY changed)
    Q_PROPERTY(bool showsNowPlaying READ showsNowPlaying NOTIFY changed)
    Q_PROPERTY(QVariantMap nowPlayingLook READ nowPlayingLook NOTIFY changed)
    Q_PROPERTY(QVariantMap nowPlayingMotion READ nowPlayingMotion NOTIFY changed)
    // The notch controller the card's player drives; null for a layer fed by hand.
    Q_PROPERTY(NotchController* notchController READ notchController NOTIFY changed)
public:
    // The media service's playback-position poll, as the layer drives it.
    struct MediaPolling {
        std::function<void(bool insert)> setLockscreenSource;
        std::function<bool()> hasSources;
        std::function<void()> start;
        std::function<void()> stop;
        std::function<void()> updateHideIdleTimer;
        static MediaPolling mediaManager();
    };
    // Tells the lock model whether any widget is on screen.
    using WidgetReport = std::function<void(bool)>;
    static WidgetReport lockManagerReport();

    explicit LockViewModel(QObject* parent = nullptr);
    LockViewModel(MediaPolling polling, WidgetReport report, Scheduler& scheduler, QObject* parent = nullptr);
    ~LockViewModel() override;

    bool followsServices() const { return m_followsServices; }
    void setFollowsServices(bool follows);
    // Replaces what the layer reads (for a layer fed by hand).
    void setInputs(const LockViewInputs& inputs);
    const LockViewInputs& inputs() const { return m_inputs; }
    // What the services and settings hold now.
    static LockViewInputs inputsFromServices();

    // The rules, from plain values.
    static double screenHeight(std::optional<double> mainScreenHeight);
    static double topPadding(double screenHeight, bool hasClock);
    static double nowPlayingBottomInset(double screenHeight, const LockViewInputs& in);
    static bool showsStrip(const LockViewInputs& in);
    static bool hasWidgetContent(const LockViewInputs& in);
    static bool showsNowPlaying(const LockViewInputs& in, bool hasAppeared);
    static bool showsAnyWidget(const LockViewInputs& in, bool hasAppeared);

    double screenHeight() const { return screenHeight(m_inputs.mainScreenHeight); }
    double topPadding() const { return topPadding(screenHeight(), m_inputs.hasClock); }
    double bottomInset() const { return nowPlayingBottomInset(screenHeight(), m_inputs); }
    bool isVisible() const { return m_inputs.isVisible; }
    bool showsStrip() const { return showsStrip(m_inputs); }
    QStringList widgetOrder() const;
    QVariantMap battery() const;
    QVariantMap connectivity() const;
    QVariantMap focus() const;
    QVariantMap calendar() const;
    QVariantMap weather() const;
    QVariantList rowAnimationKeys() const;
    static QVariantList rowAnimationKeys(const LockViewInputs& in);
    // The keys of one widget kind's slot animations.
    static QVariantList slotAnimationKeys(LockScreenWidgetType kind, const LockViewInputs& in);
    QVariantMap widgetMotions() const { return m_widgetMotions; }
    bool hasWidgetContent() const { return hasWidgetContent(m_inputs); }
    bool showsAnyWidget() const { return showsAnyWidget(m_inputs, m_hasAppeared); }
    bool hasAppeared() const { return m_hasAppeared; }
    bool showsNowPlaying() const { return showsNowPlaying(m_inputs, m_hasAppeared); }
    QVariantMap nowPlayingLook() const;
    QVariantMap nowPlayingMotion() const { return m_nowPlayingMotion; }
    NotchController* notchController() const;

    Q_INVOKABLE void handleAppear();
    Q_INVOKABLE void handleDisappear();
    Q_INVOKABLE void updateMediaPolling();

signals:
    void followsServicesChanged();
    void widgetMotionsChanged();
    void changed();

private:
    void connectServices();
    void pull();
    void apply(const LockViewInputs& next, bool hasAppeared);
    void scheduleReport();

    MediaPolling m_polling;
    WidgetReport m_report;
    Scheduler& m_scheduler;
    bool m_followsServices = true;
    LockViewInputs m_inputs;
    bool m_hasAppeared = false;
    QVariantMap m_nowPlayingMotion;
    QVariantMap m_widgetMotions;
    TaskHandle m_reportTask;
    quint64 m_reportGeneration = 0;
    QList<QMetaObject::Connection> m_serviceConnections;
};
