#pragma once

#include "Orvane/Notch/NotchController.h"
#include "Orvane/NotchViews/NotchCalendarSource.h"
#include "Orvane/NotchViews/NotchLiveActivitiesMetrics.h"
#include "Orvane/Settings/SettingsStore.h"
#include "Runtime/Observable.h"
#include "Runtime/TaskHandle.h"

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>

class Clock;
class NotchMediaControls;
class NotchViewModel;

// The state behind the compact live activity of one display: it gathers what the
// controller, the settings, the now-playing model, the Focus mode and the lock
// state say, derives the numbers the two columns and their contents draw with
// (NotchLiveActivitiesMetrics), and turns hover and click on a column into the
// controller's pointer flags, the track peek, playback and expansion.
class NotchLiveActivitiesModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(NotchController* controller READ controller WRITE setController NOTIFY controllerChanged)
    // The live activity by case name ("none", "isLocked", "isAdjusting", "isCalendar", "isPlaying").
    Q_PROPERTY(QString activity READ activity NOTIFY frameChanged)
    // The two columns: NotchLiveActivitiesMetrics::Frame by name (leading and
    // trailing values prefixed), with the sizing helpers the contents share.
    Q_PROPERTY(QVariantMap frame READ frameMap NOTIFY frameChanged)
    // The now-playing contents: artwork slot and picture, trailing layer, hover effects, meter.
    Q_PROPERTY(QVariantMap nowPlaying READ nowPlayingMap NOTIFY nowPlayingChanged)
    // The padlock of NotchLiveActivitiesMetrics::LockGlyph.
    Q_PROPERTY(QVariantMap lock READ lockMap NOTIFY lockChanged)
    // The arrow and the signed height adjustment.
    Q_PROPERTY(QVariantMap adjusting READ adjustingMap NOTIFY adjustingChanged)
    // The next event: glyph, badge, timer, camera symbol and their hover effects.
    Q_PROPERTY(QVariantMap calendar READ calendarMap NOTIFY calendarChanged)
public:
    using LiveActivity = NotchController::LiveActivity;
    using QuickPeek = NotchController::QuickPeek;

    // What the trailing side reads of the Focus mode.
    struct FocusReading {
        bool isFocus = false;
        bool hasMode = false;
        QString identifier;
        QString symbol;
        // Whether the mode chosen in the settings (none: any) is the active one.
        bool isActiveMode = false;
    };

    explicit NotchLiveActivitiesModel(QObject* parent = nullptr);
    ~NotchLiveActivitiesModel() override;

    // Collaborators (the defaults are the application's shared services).
    void setMediaControls(NotchMediaControls* media);
    void setLockState(std::function<bool()> isLocked) { m_isLocked = std::move(isLocked); }
    void setFocusReader(std::function<FocusReading(const std::optional<QString>& identifier)> read)
    {
        m_readFocus = std::move(read);
    }
    void setAudioCaptureAuthorized(std::function<bool()> authorized) { m_isCaptureAuthorized = std::move(authorized); }
    void setHapticPerformer(std::function<void()> perform) { m_performHaptic = std::move(perform); }
    using QuickPeekPresenter = std::function<void(bool isShowing, QuickPeek peek, bool bouncy, double animationDuration,
                                                  double bounceOffset, double duration)>;
    void setQuickPeekPresenter(QuickPeekPresenter present) { m_presentQuickPeek = std::move(present); }
    using Expander = std::function<void(bool expanded, bool quick, bool restoresLiveActivity)>;
    void setExpander(Expander expand) { m_expand = std::move(expand); }
    void setCalendarSource(NotchCalendarSource* calendar);
    void setClock(Clock* clock) { m_clock = clock; }
    // Whether Option is held at a click (the platform's input unless a test sets it).
    void setOptionReader(std::function<bool()> held) { m_isOptionHeld = std::move(held); }

    NotchController* controller() const { return m_controller; }
    void setController(NotchController* controller);

    QString activity() const { return m_activity; }
    QVariantMap frameMap() const { return m_frame.value(); }
    QVariantMap nowPlayingMap() const { return m_nowPlaying.value(); }
    QVariantMap lockMap() const { return m_lock.value(); }
    QVariantMap adjustingMap() const { return m_adjusting.value(); }
    QVariantMap calendarMap() const { return m_calendar.value(); }

    // The pointer entered (true) or left a column; each column passes its side.
    Q_INVOKABLE void dispatchHover(bool leading, bool hovering);
    // `modifiers`: the keys the click itself carried (Qt::KeyboardModifiers).
    Q_INVOKABLE void handleLeadingTap(int modifiers = 0);
    Q_INVOKABLE void handleTrailingTap();
    // The view went away: its pending hover tasks do nothing more.
    Q_INVOKABLE void handleDisappear();

    // The now-playing activity's own handlers (dispatchHover routes to them).
    void handleNowPlayingLeadingHover(bool hovering);
    void handleNowPlayingTrailingHover(bool hovering);
    bool handleNowPlayingTrailingTap();

    // The calendar activity's own handlers.
    void handleCalendarLeadingHover(bool hovering);
    void handleCalendarTrailingHover(bool hovering);
    bool handleCalendarLeadingTap(bool optionHeld);
    bool handleCalendarTrailingTap();

    bool usesNotchMetrics() const;
    bool replacesWaveformWithFocus() const;

public slots:
    // Reads everything again (every observed input calls it).
    void recompute();

signals:
    void controllerChanged();
    void frameChanged();
    void nowPlayingChanged();
    void lockChanged();
    void adjustingChanged();
    void calendarChanged();

private:
    NotchMediaControls& media() const;
    bool isLocked() const;
    FocusReading readFocus() const;
    bool isCaptureAuthorized() const;
    bool hasCameraHousing() const;
    bool hasRestorableEntry() const;
    void performHaptic();
    void expandNotch();
    void presentQuickPeek(bool isShowing, QuickPeek peek = QuickPeek::isPlaying);
    void hoverLeadingThenPeek(bool hovering, const Key<bool>& peekSetting,
                              std::function<void(NotchLiveActivitiesModel&)> peek);
    NotchCalendarSource& calendarSource() const;
    Clock& clock() const;
    bool isOptionHeld() const;
    bool isNowPlayingAvailable() const;
    void scheduleCalendarWake(const std::optional<QDateTime>& at);
    void joinSharedServices();

    QVariantMap computeFrame() const;
    QVariantMap computeNowPlaying() const;
    QVariantMap computeLock() const;
    QVariantMap computeAdjusting() const;
    QVariantMap computeCalendar();

    QPointer<NotchController> m_controller;
    QList<QMetaObject::Connection> m_connections;
    QString m_activity = QStringLiteral("none");
    Observable<QVariantMap> m_frame{this, &NotchLiveActivitiesModel::frameChanged};
    Observable<QVariantMap> m_nowPlaying{this, &NotchLiveActivitiesModel::nowPlayingChanged};
    Observable<QVariantMap> m_lock{this, &NotchLiveActivitiesModel::lockChanged};
    Observable<QVariantMap> m_adjusting{this, &NotchLiveActivitiesModel::adjustingChanged};
    Observable<QVariantMap> m_calendar{this, &NotchLiveActivitiesModel::calendarChanged};
    // One wake at the event's start and one just after its end, so "in progress"
    // follows the wall clock without a repeating timer.
    TaskHandle m_calendarWake;
    std::optional<QDateTime> m_calendarWakeAt;
    QList<TaskHandle> m_hoverTasks;
    bool m_disappeared = false;
    bool m_joinedFocus = false;
    bool m_joinedCapture = false;

    QPointer<NotchMediaControls> m_media;
    QMetaObject::Connection m_mediaConnection;
    std::function<bool()> m_isLocked;
    std::function<FocusReading(const std::optional<QString>&)> m_readFocus;
    std::function<bool()> m_isCaptureAuthorized;
    std::function<void()> m_performHaptic;
    QuickPeekPresenter m_presentQuickPeek;
    Expander m_expand;
    QPointer<NotchCalendarSource> m_calendarSource;
    QMetaObject::Connection m_calendarConnection;
    Clock* m_clock = nullptr;
    std::function<bool()> m_isOptionHeld;
};
