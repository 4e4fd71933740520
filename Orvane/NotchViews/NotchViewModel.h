#pragma once

#include "Orvane/Notch/NotchController.h"
#include "Orvane/NotchViews/NotchViewMetrics.h"
#include "Orvane/NotchViews/NotificationMetrics.h"
#include "Runtime/Observable.h"
#include "Runtime/TaskHandle.h"

#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <functional>

class Clock;
class LockManager;
class NotchMediaControls;

// The state behind one notch view: it gathers what the controller, the settings
// and the services say, derives the numbers the view draws with (NotchViewMetrics),
// moves the cutout of a notchless display, and turns hover, press and click into
// the controller's pointer state and expansion. QML composes and animates.
class NotchViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(NotchController* controller READ controller WRITE setController NOTIFY controllerChanged)
    // Every derived number, by the names of NotchViewMetrics::Layout and of the
    // notification frame (prefixed "notification").
    Q_PROPERTY(QVariantMap layout READ layoutMap NOTIFY layoutChanged)
    Q_PROPERTY(double cutoutScale READ cutoutScale NOTIFY cutoutScaleChanged)
    Q_PROPERTY(double cutoutWidthProgress READ cutoutWidthProgress NOTIFY cutoutWidthProgressChanged)
    Q_PROPERTY(double cutoutContentWidthProgress READ cutoutContentWidthProgress NOTIFY cutoutContentWidthProgressChanged)
    Q_PROPERTY(QPointF cutoutScaleAnchor READ cutoutScaleAnchor NOTIFY cutoutScaleAnchorChanged)
    // The output device captured with the notification (its case name), or empty.
    Q_PROPERTY(QString notificationDeviceCase READ notificationDeviceCase NOTIFY layoutChanged)
    // The services the HUDs read (the application's shared ones unless a test sets others).
    Q_PROPERTY(QObject* volumeSource READ volumeSource NOTIFY sourcesChanged)
    Q_PROPERTY(QObject* brightnessSource READ brightnessSource NOTIFY sourcesChanged)
    // The notification whose content shows, by case name ("none" when none).
    Q_PROPERTY(QString notificationName READ notificationName NOTIFY layoutChanged)
public:
    // The frame of the notifications view.
    struct NotificationFrame {
        bool usesNotchMetrics = false;
        double columnHeight = 0;
        double columnOpacity = 0;
        double columnBlur = 10;
        double columnScaleX = 0.1;
        double elevatedScaleX = 1;
        double pressedScaleY = 1;
        double pullScale = 1;
        NotificationMetrics::EdgeStretch edgeStretch;
        double bodyPopX = 1, bodyPopY = 1;
        double squeezeX = 1, squeezeY = 1;
        bool hitTesting = false;
        double tileCornerRadius = 0;
        bool operator==(const NotificationFrame&) const = default;
    };
    struct Values {
        NotchViewMetrics::Layout layout;
        NotificationFrame notification;
        QString deviceCase;
        QString notificationName;   // the notification's case name
        bool operator==(const Values&) const = default;
    };

    explicit NotchViewModel(QObject* parent = nullptr);
    ~NotchViewModel() override;

    // Collaborators (the defaults are the application's shared services).
    void setLockState(std::function<bool()> isLocked) { m_isLocked = std::move(isLocked); }
    void setMediaControls(NotchMediaControls* media) { m_media = media; }
    void setClock(Clock* clock) { m_clock = clock; }
    void setHapticPerformer(std::function<void()> perform) { m_performHaptic = std::move(perform); }
    void setSwipeReset(std::function<void(double response)> reset) { m_resetSwipes = std::move(reset); }

    void setSources(QObject* volume, QObject* brightness);
    QObject* volumeSource() const;
    QObject* brightnessSource() const;

    NotchController* controller() const { return m_controller; }
    void setController(NotchController* controller);

    const Values& values() const { return m_values.value(); }
    const NotchViewMetrics::Layout& layout() const { return m_values.value().layout; }
    QVariantMap layoutMap() const;
    QString notificationDeviceCase() const { return m_values.value().deviceCase; }
    QString notificationName() const { return m_values.value().notificationName; }
    // The four metric inputs of the controller's size functions, as this view forms them.
    NotchMetricInputs metricInputs() const;

    double cutoutScale() const { return m_cutoutScale.value(); }
    double cutoutWidthProgress() const { return m_cutoutWidthProgress.value(); }
    double cutoutContentWidthProgress() const { return m_cutoutContentWidthProgress.value(); }
    QPointF cutoutScaleAnchor() const { return m_cutoutScaleAnchor.value(); }

    // Pointer over the notch (true) or gone (false).
    Q_INVOKABLE void handleHover(bool hovering);
    Q_INVOKABLE void handleTap();
    Q_INVOKABLE void handlePressChanged();
    Q_INVOKABLE void handlePressEnded();
    Q_INVOKABLE void handleDisappear();

    // Restarts the cutout transition with these inputs (the view runs it whenever
    // the cutout key changes).
    void runCutoutTransition(bool hasNotch, bool isSimulatedNotch, bool showsContent);
    bool hasPendingHoverExpansion() const { return m_hoverDebounce.isValid() && !m_hoverDebounce.isFinished(); }

signals:
    void controllerChanged();
    void sourcesChanged();
    void layoutChanged();
    void cutoutScaleChanged();
    void cutoutWidthProgressChanged();
    void cutoutContentWidthProgressChanged();
    void cutoutScaleAnchorChanged();

private slots:
    void recompute();

private:
    NotchViewMetrics::Inputs gatherInputs() const;
    NotificationFrame notificationFrame(const NotchViewMetrics::Layout& layout, const NotchMetricInputs& inputs) const;
    bool hasRestorableDismissedActivity() const;
    bool isLocked() const;
    NotchMediaControls& media() const;
    bool isWithinTopEdgeGrace() const;
    void restartMediaIdleTimerIfPaused();
    void resetSwipes(double response);

    // State reactions.
    void expandedDidChange();
    void expandedActivityDidChange();
    void shouldResetSwipesDidChange();
    void syncExpandedPositionPolling();

    void setCutout(QPointF anchor, double scale, double width, double content);

    QPointer<NotchController> m_controller;
    QList<QMetaObject::Connection> m_connections;
    Observable<Values> m_values{this, &NotchViewModel::layoutChanged};
    Observable<double> m_cutoutScale{this, &NotchViewModel::cutoutScaleChanged, 0.001};
    Observable<double> m_cutoutWidthProgress{this, &NotchViewModel::cutoutWidthProgressChanged, 0.0};
    Observable<double> m_cutoutContentWidthProgress{this, &NotchViewModel::cutoutContentWidthProgressChanged, 0.0};
    Observable<QPointF> m_cutoutScaleAnchor{this, &NotchViewModel::cutoutScaleAnchorChanged, QPointF(0.5, 0)};
    QString m_cutoutKey;
    quint64 m_cutoutGeneration = 0;
    TaskHandle m_cutoutTask;
    TaskHandle m_hoverDebounce;
    bool m_disappeared = false;
    bool m_wasAdjusting = false;

    QPointer<QObject> m_volumeSource;
    QPointer<QObject> m_brightnessSource;
    std::function<bool()> m_isLocked;
    NotchMediaControls* m_media = nullptr;
    Clock* m_clock = nullptr;
    std::function<void()> m_performHaptic;
    std::function<void(double)> m_resetSwipes;
};
