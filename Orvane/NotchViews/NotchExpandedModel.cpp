#include "Orvane/NotchViews/NotchExpandedModel.h"

#include "Orvane/Calendar/CalendarManager.h"
#include "Orvane/NotchViews/ExpandedSnapshotRenderer.h"
#include "Orvane/NotchViews/NotchApproachWatch.h"
#include "Orvane/NotchViews/NotchExpandedRules.h"
#include "Orvane/NowPlaying/MediaManager.h"
#include "Orvane/Settings/SettingsKeys.h"
#include "Orvane/Settings/SettingsStore.h"
#include "Orvane/Status/ConnectivityManager.h"
#include "Orvane/Status/WeatherManager.h"
#include "Platform/Platform.h"
#include "Platform/Screens/Screens.h"
#include "Runtime/Clock.h"
#include "Runtime/Scheduler.h"

#include <QLoggingCategory>
#include <QMetaMethod>

Q_LOGGING_CATEGORY(lcExpanded, "com.pruvelkaston.Orvane.NotchExpandedView")

namespace Rules = NotchExpandedRules;

namespace {
QList<NotchExpandedModel*>& registry()
{
    static QList<NotchExpandedModel*> models;
    return models;
}

const char* contentName(SnapshotRenderer::Content content)
{
    return content == SnapshotRenderer::Content::calendar ? "calendar" : "control strip";
}
}   // namespace

NotchExpandedModel::NotchExpandedModel(QObject* parent) : QObject(parent)
{
    registry().append(this);
    connect(&SettingsStore::shared(), &SettingsStore::storedValueChanged, this, &NotchExpandedModel::reevaluate);
    connect(&Platform::current().get<Screens>(), &Screens::screenParametersChanged, this,
            &NotchExpandedModel::reevaluate);
}

NotchExpandedModel::~NotchExpandedModel() { registry().removeAll(this); }

QList<NotchExpandedModel*> NotchExpandedModel::instances() { return registry(); }

void NotchExpandedModel::setController(NotchController* controller)
{
    if (m_controller == controller) return;
    for (const auto& c : std::as_const(m_controllerConnections)) disconnect(c);
    m_controllerConnections.clear();
    m_controller = controller;
    if (m_approach) delete m_approach.data();
    if (controller) {
        // Every change of the controller may change what the view shows.
        const QMetaMethod slot = metaObject()->method(metaObject()->indexOfSlot("reevaluate()"));
        const QMetaObject* meta = controller->metaObject();
        for (int i = QObject::staticMetaObject.methodCount(); i < meta->methodCount(); ++i) {
            const QMetaMethod method = meta->method(i);
            if (method.methodType() == QMetaMethod::Signal)
                m_controllerConnections.append(connect(controller, method, this, slot));
        }
    }
    emit controllerChanged();
    reevaluate();
}

void NotchExpandedModel::setDisplayScale(double scale)
{
    if (m_displayScale == scale) return;
    m_displayScale = scale;
    emit displayScaleChanged();
    reevaluate();
}

void NotchExpandedModel::setRendererObject(QObject* renderer)
{
    if (m_rendererObject == renderer) return;
    m_rendererObject = renderer;
    m_renderer = qobject_cast<ExpandedSnapshotRenderer*>(renderer);
    emit rendererChanged();
    reevaluate();
}

void NotchExpandedModel::setRenderer(SnapshotRenderer* renderer)
{
    m_renderer = renderer;
    reevaluate();
}

void NotchExpandedModel::appear()
{
    m_appeared = true;
    reevaluate();
}

Scheduler& NotchExpandedModel::scheduler() const { return m_scheduler ? *m_scheduler : Scheduler::main(); }

// Derived values

QString NotchExpandedModel::activity() const
{
    return m_controller ? rawValue(m_controller->expandedActivity()) : QStringLiteral("none");
}

bool NotchExpandedModel::isPresented() const
{
    return m_controller && (m_controller->isExpanded() || m_controller->isExpanding() || m_controller->isCollapsing());
}

bool NotchExpandedModel::screenHasNotch() const
{
    return m_controller && m_controller->screen() && NotchController::screenHasNotch(*m_controller->screen());
}

double NotchExpandedModel::snapshotScale() const
{
    std::optional<double> screenScale;
    if (m_controller) {
        if (const auto screen = m_controller->screen()) screenScale = screen->scale;
    }
    return Rules::snapshotScale(screenScale, m_displayScale);
}

double NotchExpandedModel::duoColumnWidth() const
{
    if (!m_controller) return 0;
    return Rules::duoColumnSize(m_controller->notchExpandedWidth(), m_controller->notchExpandedHeight(), snapshotScale())
        .width();
}

double NotchExpandedModel::duoColumnHeight() const
{
    if (!m_controller) return 0;
    return Rules::duoColumnSize(m_controller->notchExpandedWidth(), m_controller->notchExpandedHeight(), snapshotScale())
        .height();
}

double NotchExpandedModel::dividerTopPadding() const
{
    return Rules::dividerTopPadding(screenHasNotch(), m_controller ? m_controller->notchHeight() : 0);
}

QVariantMap NotchExpandedModel::activityTransition() const { return Rules::activityTransition(acceptsPointer()); }

ExpandedActivity NotchExpandedModel::snapshotTargetActivity() const
{
    if (!m_controller) return ExpandedActivity::none;
    return Rules::snapshotTargetActivity(isPresented(), m_controller->expandedActivity(),
                                         m_controller->isDuoIdleActivityForced(),
                                         m_controller->availableExpandedActivity(),
                                         m_controller->effectiveIdleActivity());
}

// Requests and task identifiers

bool NotchExpandedModel::enableCalendar() const
{
    if (m_sources.enableCalendar) return m_sources.enableCalendar();
    return SettingsStore::shared().get(SettingsKeys::enableCalendar);
}

SnapshotRevision::CalendarInputs NotchExpandedModel::calendarInputs() const
{
    if (m_sources.calendar) return m_sources.calendar();
    SnapshotRevision::CalendarInputs in = SnapshotRevision::readCalendar(
        CalendarManager::shared(), WeatherManager::shared(), SettingsStore::shared(), Clock::main());
    in.screenHasNotch = screenHasNotch();
    return in;
}

SnapshotRevision::ControlStripInputs NotchExpandedModel::controlStripInputs() const
{
    if (m_sources.controlStrip) return m_sources.controlStrip();
    MediaManager* media = MediaManager::sharedIfMade();
    return SnapshotRevision::readControlStrip(media, media ? &ConnectivityManager::shared() : nullptr,
                                              SettingsStore::shared(), m_controller && m_controller->hasOutput());
}

std::optional<NotchExpandedModel::Request> NotchExpandedModel::currentRequest(Content content) const
{
    if (!m_controller) return std::nullopt;
    const bool calendar = content == Content::calendar;
    if (calendar && !enableCalendar()) return std::nullopt;
    const ExpandedActivity target = snapshotTargetActivity();
    const std::optional<bool> isDuo = calendar ? Rules::calendarLayout(target) : Rules::controlStripLayout(target);
    if (!isDuo) return std::nullopt;
    const double scale = snapshotScale();
    const double width = m_controller->notchExpandedWidth();
    const double height = m_controller->notchExpandedHeight();
    const QSizeF size = calendar ? Rules::calendarSnapshotSize(width, height, scale, *isDuo)
                                 : Rules::controlStripSnapshotSize(width, height, scale, *isDuo);
    if (!(size.width() > 0) || !(size.height() > 0)) return std::nullopt;
    Request request;
    request.revision = calendar ? SnapshotRevision::calendar(calendarInputs())
                                : SnapshotRevision::controlStrip(controlStripInputs());
    request.configurationKey = calendar ? Rules::calendarConfigurationKey(*isDuo)
                                        : Rules::controlStripConfigurationKey(*isDuo);
    request.size = size;
    request.scale = scale;
    return request;
}

quint64 NotchExpandedModel::taskID(Content content) const
{
    SnapshotRevision::Hasher h;
    if (const auto request = currentRequest(content)) {
        h.feed(true);
        h.feedWord(request->revision);
        h.feed(request->configurationKey.toString());
        h.feed(request->size.width());
        h.feed(request->size.height());
        h.feed(request->scale);
    } else {
        h.feed(false);
    }
    h.feed(isMoving());
    if (content == Content::controlStrip && m_controller) h.feedWord(m_controller->controlStripSnapshotRefreshNonce());
    return h.finish();
}

// The tasks

void NotchExpandedModel::reevaluate()
{
    // A change published from inside (a cleared image) comes back here; once is enough.
    if (m_reevaluating) return;
    m_reevaluating = true;
    const bool moving = isMoving();
    if (moving && !m_wasMoving) {
        // Pictures on their way now picture the notch before the motion and will
        // be dropped: once it ends, they are asked for again.
        ++m_motionGeneration;
        for (Slot& s : m_slots) s.pending.reset();
    }
    m_wasMoving = moving;

    const ExpandedActivity target = snapshotTargetActivity();
    if (Rules::calendarLayout(target) && enableCalendar()) joinCalendar();
    if (Rules::controlStripLayout(target)) joinMedia();
    followApproach();

    if (m_appeared) m_showsFrozenSnapshot = wantsFrozenSnapshot();
    restartTask(Content::calendar);
    restartTask(Content::controlStrip);
    publish();
    m_reevaluating = false;
}

void NotchExpandedModel::restartTask(Content content)
{
    Slot& s = slot(content);
    const quint64 id = taskID(content);
    if (s.taskID == id) return;
    s.taskID = id;
    // The task of the old identifier is cancelled: only the newest generation runs.
    const quint64 generation = ++s.taskGeneration;
    scheduler().post([self = QPointer(this), content, generation] {
        if (!self || self->slot(content).taskGeneration != generation) return;
        self->refresh(content);
    });
}

void NotchExpandedModel::clearSlot(Content content)
{
    Slot& s = slot(content);
    s.snapshot.reset();
    s.request.reset();
}

void NotchExpandedModel::refresh(Content content)
{
    // Nothing is drawn while the notch moves.
    if (isMoving()) return;
    Slot& s = slot(content);
    const std::optional<Request> request = currentRequest(content);
    if (!request) {
        clearSlot(content);
        publish();
        return;
    }
    if (s.request == request && s.snapshot) return;
    if (m_snapshotManager.count() > 0) {
        if (const auto cached = m_snapshotManager.cached(*request)) {
            m_snapshotManager.markRecentlyUsed(*request);
            s.snapshot = cached;
            s.request = request;
            publish();
            return;
        }
    }
    if (!m_renderer || s.pending == request) return;
    if (content == Content::controlStrip && !m_stripWanted) return;
    s.pending = request;
    const bool isDuo = request->configurationKey.toString().endsWith(QLatin1String("true"));
    const quint64 motion = m_motionGeneration;
    m_renderer->render(content, request->size, request->scale, isDuo,
                       [self = QPointer(this), content, request = *request, motion](const QImage& image) {
                           if (self) self->renderArrived(content, request, motion, image);
                       });
}

void NotchExpandedModel::followApproach()
{
    if (m_stripWanted || !m_controller) return;
    if (isPresented() || m_controller->isMouseInside()) return wantControlStrip();
    if (!m_approach)
        m_approach = new NotchApproachWatch(*m_controller, scheduler(), [this] { wantControlStrip(); }, this);
}

void NotchExpandedModel::wantControlStrip()
{
    if (m_stripWanted) return;
    m_stripWanted = true;
    if (m_approach) m_approach->deleteLater();
    // The task runs again for the request it skipped.
    slot(Content::controlStrip).taskID.reset();
    if (!m_reevaluating) reevaluate();
}

void NotchExpandedModel::renderArrived(Content content, const Request& request, quint64 motionGeneration,
                                       const QImage& image)
{
    Slot& s = slot(content);
    if (s.pending == request) s.pending.reset();
    if (image.isNull()) {
        qCInfo(lcExpanded) << "The" << contentName(content) << "image could not be drawn; the last one stays";
        return;
    }
    // An image that arrives after an expansion or collapse began, or for content
    // that changed meanwhile, pictures something else: it is dropped.
    if (isMoving() || motionGeneration != m_motionGeneration) return;
    if (currentRequest(content) != request) return;
    m_snapshotManager.store(image, request, request.size, request.scale);
    s.snapshot = Snapshot{image, request.size, request.scale};
    s.request = request;
    publish();
}

std::optional<NotchExpandedModel::Snapshot> NotchExpandedModel::visibleSnapshot(Content content) const
{
    const Slot& s = slot(content);
    // A collapse keeps the last picture, whatever changed meanwhile.
    if (m_controller && m_controller->isCollapsing()) return s.snapshot;
    if (!s.request) return std::nullopt;
    const std::optional<Request> current = currentRequest(content);
    if (!current || *current != *s.request) return std::nullopt;
    return s.snapshot;
}

QImage NotchExpandedModel::imageOf(Content content) const
{
    const auto shot = visibleSnapshot(content);
    return shot ? shot->image : QImage();
}

QSizeF NotchExpandedModel::sizeOf(Content content) const
{
    const auto shot = visibleSnapshot(content);
    return shot ? shot->size : QSizeF();
}

double NotchExpandedModel::scaleOf(Content content) const
{
    const auto shot = visibleSnapshot(content);
    return shot ? shot->scale : 1.0;
}

// What the view shows

QString NotchExpandedModel::expandedContent() const
{
    if (!m_controller) return QStringLiteral("none");
    switch (m_controller->expandedActivity()) {
    case ExpandedActivity::none: return QStringLiteral("none");
    case ExpandedActivity::nowPlaying: return isPresented() ? QStringLiteral("nowPlaying") : QStringLiteral("none");
    case ExpandedActivity::calendar:
        return showsCalendarSnapshot() || isExpanded() ? QStringLiteral("calendar") : QStringLiteral("none");
    case ExpandedActivity::duo: return isPresented() ? QStringLiteral("duo") : QStringLiteral("none");
    }
    return QStringLiteral("none");
}

bool NotchExpandedModel::drawsFrozenCalendar() const
{
    const QString shown = expandedContent();
    return (shown == QLatin1String("calendar") || shown == QLatin1String("duo")) && showsCalendarSnapshot();
}

bool NotchExpandedModel::drawsFrozenControlStrip() const
{
    const QString shown = expandedContent();
    return (shown == QLatin1String("nowPlaying") || shown == QLatin1String("duo")) && isMoving()
        && hasControlStripSnapshot();
}

void NotchExpandedModel::publish()
{
    auto picture = [this](Content content) {
        const auto shot = visibleSnapshot(content);
        return shot ? QVariantList{shot->image.cacheKey(), shot->size, shot->scale} : QVariantList{};
    };
    const QVariantMap now{
        {QStringLiteral("activity"), activity()},
        {QStringLiteral("presented"), isPresented()},
        {QStringLiteral("expanded"), isExpanded()},
        {QStringLiteral("pointer"), acceptsPointer()},
        {QStringLiteral("frozen"), m_showsFrozenSnapshot},
        {QStringLiteral("near"), m_stripWanted},
        {QStringLiteral("notch"), screenHasNotch()},
        {QStringLiteral("column"), QSizeF(duoColumnWidth(), duoColumnHeight())},
        {QStringLiteral("divider"), dividerTopPadding()},
        {QStringLiteral("calendar"), picture(Content::calendar)},
        {QStringLiteral("strip"), picture(Content::controlStrip)},
    };
    if (now == m_published) return;
    m_published = now;
    emit presentationChanged();
}

// The models the images depend on

void NotchExpandedModel::watch(QObject* source)
{
    if (!source) return;
    const QMetaMethod slot = metaObject()->method(metaObject()->indexOfSlot("reevaluate()"));
    const QMetaObject* meta = source->metaObject();
    for (int i = QObject::staticMetaObject.methodCount(); i < meta->methodCount(); ++i) {
        const QMetaMethod method = meta->method(i);
        if (method.methodType() == QMetaMethod::Signal) connect(source, method, this, slot);
    }
}

void NotchExpandedModel::joinCalendar()
{
    if (m_calendarJoined || m_sources.calendar) return;
    m_calendarJoined = true;
    watch(&CalendarManager::shared());
    watch(&WeatherManager::shared());
}

void NotchExpandedModel::joinMedia()
{
    if (m_mediaJoined || m_sources.controlStrip) return;
    // Views made without the application reach no model; a later evaluation joins it.
    MediaManager* media = MediaManager::sharedIfMade();
    if (!media) return;
    m_mediaJoined = true;
    watch(media);
    watch(&ConnectivityManager::shared());
}
