#pragma once

#include "Orvane/Notch/NotchController.h"
#include "Orvane/NotchViews/SnapshotRenderer.h"
#include "Orvane/NotchViews/SnapshotRevision.h"
#include "Orvane/NowPlayingViews/SnapshotManager.h"

#include <QImage>
#include <QObject>
#include <QPointer>
#include <QSizeF>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <array>
#include <functional>
#include <optional>

class Scheduler;

// The state behind the expanded view: which activity it shows and how, and the
// two images (calendar, control strip) it keeps ready so that the notch can open
// and close on still pictures instead of live views. While the notch is closed the
// images follow the activity the next expansion will show; nothing is drawn while
// it expands or collapses, and an image is shown only while it still pictures the
// current content (during a collapse, the last one whatever it shows). The first
// picture of the control strip waits until an opening draws near: the pointer's
// approach, its hover or an opening itself; making it costs memory a notch that
// is never opened should not hold.
class NotchExpandedModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(NotchController* controller READ controller WRITE setController NOTIFY controllerChanged)
    // The scale of the display the view is drawn on (0 when unknown).
    Q_PROPERTY(double displayScale READ displayScale WRITE setDisplayScale NOTIFY displayScaleChanged)
    // The view's off-screen renderer (an ExpandedSnapshotRenderer).
    Q_PROPERTY(QObject* renderer READ rendererObject WRITE setRendererObject NOTIFY rendererChanged)

    Q_PROPERTY(QString activity READ activity NOTIFY presentationChanged)
    Q_PROPERTY(bool isPresented READ isPresented NOTIFY presentationChanged)
    Q_PROPERTY(bool isExpanded READ isExpanded NOTIFY presentationChanged)
    Q_PROPERTY(bool acceptsPointer READ acceptsPointer NOTIFY presentationChanged)
    Q_PROPERTY(bool showsFrozenSnapshot READ showsFrozenSnapshot NOTIFY presentationChanged)
    // An opening has drawn near (the pointer came close, or the notch opened): what
    // only an opening needs may be made now.
    Q_PROPERTY(bool isApproached READ wantsControlStrip NOTIFY presentationChanged)
    Q_PROPERTY(bool screenHasNotch READ screenHasNotch NOTIFY presentationChanged)
    Q_PROPERTY(double duoColumnWidth READ duoColumnWidth NOTIFY presentationChanged)
    Q_PROPERTY(double duoColumnHeight READ duoColumnHeight NOTIFY presentationChanged)
    Q_PROPERTY(double dividerTopPadding READ dividerTopPadding NOTIFY presentationChanged)
    Q_PROPERTY(QVariantMap activityTransition READ activityTransition NOTIFY presentationChanged)
    // The calendar drawn from its image (calendar or duo).
    Q_PROPERTY(bool showsCalendarSnapshot READ showsCalendarSnapshot NOTIFY presentationChanged)
    Q_PROPERTY(QImage calendarSnapshotImage READ calendarSnapshotImage NOTIFY presentationChanged)
    Q_PROPERTY(QSizeF calendarSnapshotSize READ calendarSnapshotSize NOTIFY presentationChanged)
    Q_PROPERTY(double calendarSnapshotScale READ calendarSnapshotScale NOTIFY presentationChanged)
    // The control-strip image handed to the media player (it draws it while the notch moves).
    Q_PROPERTY(bool hasControlStripSnapshot READ hasControlStripSnapshot NOTIFY presentationChanged)
    Q_PROPERTY(QImage controlStripSnapshotImage READ controlStripSnapshotImage NOTIFY presentationChanged)
    Q_PROPERTY(QSizeF controlStripSnapshotSize READ controlStripSnapshotSize NOTIFY presentationChanged)
    Q_PROPERTY(double controlStripSnapshotScale READ controlStripSnapshotScale NOTIFY presentationChanged)

public:
    using Request = SnapshotManager::Request;
    using Snapshot = SnapshotManager::Snapshot;
    using Content = SnapshotRenderer::Content;

    // What the images depend on; each defaults to the application's models.
    struct Sources {
        std::function<bool()> enableCalendar;
        std::function<SnapshotRevision::CalendarInputs()> calendar;
        std::function<SnapshotRevision::ControlStripInputs()> controlStrip;
    };

    explicit NotchExpandedModel(QObject* parent = nullptr);
    ~NotchExpandedModel() override;

    void setSources(const Sources& sources) { m_sources = sources; reevaluate(); }
    void setScheduler(Scheduler* scheduler) { m_scheduler = scheduler; }
    void setRenderer(SnapshotRenderer* renderer);

    NotchController* controller() const { return m_controller; }
    void setController(NotchController* controller);
    double displayScale() const { return m_displayScale; }
    void setDisplayScale(double scale);
    QObject* rendererObject() const { return m_rendererObject; }
    void setRendererObject(QObject* renderer);

    // The view has appeared: from now on the calendar follows the notch between
    // its image and the live widget.
    Q_INVOKABLE void appear();

    QString activity() const;
    bool isPresented() const;
    bool isExpanded() const { return m_controller && m_controller->isExpanded(); }
    bool acceptsPointer() const { return m_controller && m_controller->isFullyExpanded(); }
    bool wantsFrozenSnapshot() const { return !acceptsPointer(); }
    bool showsFrozenSnapshot() const { return m_showsFrozenSnapshot; }
    bool screenHasNotch() const;
    double snapshotScale() const;
    double duoColumnWidth() const;
    double duoColumnHeight() const;
    double dividerTopPadding() const;
    QVariantMap activityTransition() const;
    bool showsCalendarSnapshot() const { return m_showsFrozenSnapshot && visibleSnapshot(Content::calendar).has_value(); }
    QImage calendarSnapshotImage() const { return imageOf(Content::calendar); }
    QSizeF calendarSnapshotSize() const { return sizeOf(Content::calendar); }
    double calendarSnapshotScale() const { return scaleOf(Content::calendar); }
    bool hasControlStripSnapshot() const { return visibleSnapshot(Content::controlStrip).has_value(); }
    QImage controlStripSnapshotImage() const { return imageOf(Content::controlStrip); }
    QSizeF controlStripSnapshotSize() const { return sizeOf(Content::controlStrip); }
    double controlStripSnapshotScale() const { return scaleOf(Content::controlStrip); }

    // The activity the images are made for.
    ExpandedActivity snapshotTargetActivity() const;
    std::optional<Request> currentRequest(Content content) const;
    quint64 taskID(Content content) const;
    // The image that may be drawn now.
    std::optional<Snapshot> visibleSnapshot(Content content) const;
    // The stored image and the request it was made for.
    std::optional<Snapshot> storedSnapshot(Content content) const { return slot(content).snapshot; }
    std::optional<Request> storedRequest(Content content) const { return slot(content).request; }
    // Whether the control strip's picture may be made: once an opening has drawn near.
    bool wantsControlStrip() const { return m_stripWanted; }
    const SnapshotManager& snapshotManager() const { return m_snapshotManager; }

    // What the view shows, by the simulator's names: "none", "nowPlaying", "calendar" or "duo".
    QString expandedContent() const;
    // Whether the calendar and the control strip are drawn from their images.
    bool drawsFrozenCalendar() const;
    bool drawsFrozenControlStrip() const;

    static QList<NotchExpandedModel*> instances();

public slots:
    void reevaluate();

signals:
    void controllerChanged();
    void displayScaleChanged();
    void rendererChanged();
    void presentationChanged();

private:
    struct Slot {
        std::optional<Snapshot> snapshot;
        std::optional<Request> request;
        std::optional<quint64> taskID;
        quint64 taskGeneration = 0;
        std::optional<Request> pending;   // asked of the renderer, not answered yet
    };
    Slot& slot(Content content) { return m_slots[content == Content::calendar ? 0 : 1]; }
    const Slot& slot(Content content) const { return m_slots[content == Content::calendar ? 0 : 1]; }
    bool isMoving() const { return m_controller && (m_controller->isExpanding() || m_controller->isCollapsing()); }
    void restartTask(Content content);
    void refresh(Content content);
    void renderArrived(Content content, const Request& request, quint64 motionGeneration, const QImage& image);
    void clearSlot(Content content);
    void publish();
    QImage imageOf(Content content) const;
    QSizeF sizeOf(Content content) const;
    double scaleOf(Content content) const;
    Scheduler& scheduler() const;
    bool enableCalendar() const;
    SnapshotRevision::CalendarInputs calendarInputs() const;
    SnapshotRevision::ControlStripInputs controlStripInputs() const;
    void watch(QObject* source);
    void joinCalendar();
    void joinMedia();
    void followApproach();
    void wantControlStrip();

    QPointer<NotchController> m_controller;
    QList<QMetaObject::Connection> m_controllerConnections;
    double m_displayScale = 0;
    QPointer<QObject> m_rendererObject;
    SnapshotRenderer* m_renderer = nullptr;
    Scheduler* m_scheduler = nullptr;
    Sources m_sources;
    bool m_calendarJoined = false;
    bool m_mediaJoined = false;
    bool m_stripWanted = false;
    QPointer<QObject> m_approach;   // watches for the pointer until the strip is wanted

    SnapshotManager m_snapshotManager;
    std::array<Slot, 2> m_slots;
    bool m_appeared = false;
    bool m_showsFrozenSnapshot = false;
    bool m_wasMoving = false;
    quint64 m_motionGeneration = 0;   // counts expansions and collapses started
    bool m_reevaluating = false;
    QVariantMap m_published;
};
