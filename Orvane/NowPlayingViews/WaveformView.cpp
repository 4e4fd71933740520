#include "Orvane/NowPlayingViews/WaveformView.h"

#include "Orvane/Effects/Motion.h"
#include "Orvane/NowPlayingViews/WaveformAnimationClock.h"
#include "Orvane/NowPlayingViews/WaveformBandsCenter.h"
#include "Runtime/Animation.h"
#include "Runtime/Scheduler.h"

#include <QGuiApplication>
#include <QQuickWindow>
#include <QSGDynamicTexture>
#include <QSGFlatColorMaterial>
#include <QSGGeometryNode>
#include <QSGTextureMaterial>
#include <QScreen>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace {
// About the display's frame interval.
constexpr int kFrameIntervalMs = 16;

// A bar is drawn as a rectangle with round ends: a ring of points about its centre,
// each quarter of the ends' circle in a few straight segments.
constexpr int kArcSegments = 6;
constexpr int kPointsPerBar = 4 * (kArcSegments + 1);
using BarOutline = std::array<QPointF, kPointsPerBar>;

// The ring's directions from the centre of each end's circle: the same for every
// bar, and the outline is worked out for each bar at every display frame a bar moves.
const BarOutline& arcDirections()
{
    static const BarOutline directions = [] {
        BarOutline d;
        int k = 0;
        for (int q = 0; q < 4; ++q)
            for (int s = 0; s <= kArcSegments; ++s) {
                const double a = (q + double(s) / kArcSegments) * M_PI / 2;
                d[size_t(k++)] = QPointF(std::cos(a), std::sin(a));
            }
        return d;
    }();
    return directions;
}

BarOutline barOutline(QPointF centre, QSizeF size)
{
    const double w = size.width(), h = size.height();
    const double r = std::max(0.0, std::min(w, h) / 2);
    const double hx = w / 2 - r, hy = h / 2 - r;
    const QPointF corners[4] = {{hx, hy}, {-hx, hy}, {-hx, -hy}, {hx, -hy}};
    const BarOutline& directions = arcDirections();
    BarOutline ring;
    int k = 0;
    for (int q = 0; q < 4; ++q)
        for (int s = 0; s <= kArcSegments; ++s, ++k) {
            const QPointF& d = directions[size_t(k)];
            ring[size_t(k)] = centre + corners[q] + QPointF(r * d.x(), r * d.y());
        }
    return ring;
}
}

// The bars' node: flat colour, or textured from the artwork's picture. A picture
// rendered by a layer is brought up to date before the node draws it.
class WaveformBarsNode final : public QSGGeometryNode {
public:
    explicit WaveformBarsNode(bool textured) : textured(textured)
    {
        auto* geometry = new QSGGeometry(textured ? QSGGeometry::defaultAttributes_TexturedPoint2D()
                                                  : QSGGeometry::defaultAttributes_Point2D(), 0);
        geometry->setDrawingMode(QSGGeometry::DrawTriangles);
        setGeometry(geometry);
        setFlag(OwnsGeometry);
        if (textured) {
            auto* material = new QSGTextureMaterial;
            material->setFiltering(QSGTexture::Linear);
            setMaterial(material);
            setFlag(UsePreprocess);
        } else {
            setMaterial(new QSGFlatColorMaterial);
        }
        setFlag(OwnsMaterial);
    }
    void preprocess() override
    {
        if (auto* texture = qobject_cast<QSGDynamicTexture*>(static_cast<QSGTextureMaterial*>(material())->texture()))
            texture->updateTexture();
    }
    const bool textured;
};

namespace {
constexpr double liveMoveDuration = 0.08;

std::optional<quint64> parsedSeed(const QVariant& value)
{
    if (!value.isValid() || value.isNull()) return std::nullopt;
    bool ok = false;
    quint64 seed = 0;
    if (value.typeId() == QMetaType::QString) seed = value.toString().toULongLong(&ok, 0);
    else seed = value.toULongLong(&ok);
    if (!ok) return std::nullopt;
    return seed;
}
}

WaveformView::WaveformView(QQuickItem* parent)
    : QQuickItem(parent), m_scheduler(&Scheduler::main()), m_clock(nullptr), m_center(nullptr),
      m_seed(WaveformGeometry::launchSeed()),
      m_self(std::make_shared<WaveformView*>(this))
{
    setFlag(ItemHasContents, true);
    m_ticker.setTimerType(Qt::PreciseTimer);
    m_ticker.setInterval(kFrameIntervalMs);
    connect(&m_ticker, &QTimer::timeout, this, [this] {
        requestFrameIfMoved();
        if (!isAnimating() || !isShown()) m_ticker.stop();
    });
}

WaveformView::~WaveformView()
{
    *m_self = nullptr;
    disconnect(m_windowVisibility);
    leaveAnimationClock();
    stopLiveSpectrum();
}

void WaveformView::setCollaborators(Scheduler& scheduler, WaveformAnimationClock& clock, WaveformBandsCenter& center)
{
    m_scheduler = &scheduler;
    m_clock = &clock;
    m_center = &center;
}

void WaveformView::componentComplete()
{
    QQuickItem::componentComplete();
    start();
}

void WaveformView::start()
{
    if (m_started) return;
    m_started = true;
    if (!m_clock) m_clock = &WaveformAnimationClock::shared();
    m_viewSize = size();
    updatePlacement();
    createBars();
    scheduleAnimationSourceUpdate(WaveformTransition::continuous);
}

// Inputs: each applies its own step only when its value changed.

void WaveformView::setPlaying(bool on)
{
    if (on == m_isPlaying) return;
    m_isPlaying = on;
    emit inputsChanged();
    if (m_started) scheduleAnimationSourceUpdate(WaveformTransition::bridgeFromPresentation);
}

void WaveformView::setPaused(bool on)
{
    if (on == m_isPaused) return;
    m_isPaused = on;
    emit inputsChanged();
    if (!m_started) return;
    m_pendingTransition = WaveformTransition::bridgeFromPresentation;
    scheduleAnimationSourceUpdate(WaveformTransition::continuous);
}

void WaveformView::setColor(const QColor& color)
{
    if (color.rgba() == m_color.rgba()) return;
    m_color = color;
    emit inputsChanged();
    update();
}

void WaveformView::setHasArtwork(bool on)
{
    if (on == m_hasArtwork) return;
    m_hasArtwork = on;
    emit inputsChanged();
    updatePlacement();
}

void WaveformView::setArtworkHasContents(bool on)
{
    if (on == m_artworkHasContents) return;
    m_artworkHasContents = on;
    // The other set of bars shows from here on; the live path starts afresh.
    m_lastLiveTargetSizes.clear();
    emit inputsChanged();
    update();
}

void WaveformView::setAmplitudeWidth(double value)
{
    if (value == m_bars.width) return;
    m_bars.width = value;
    emit inputsChanged();
    updatePlacement();
    if (m_started) rebuildBars();
}

void WaveformView::setAmplitudeHeight(double value)
{
    if (value == m_bars.height) return;
    m_bars.height = value;
    emit inputsChanged();
    updatePlacement();
    if (!m_started) return;
    rebuildBars();
    // Bars of no height have nothing to move.
    scheduleAnimationSourceUpdate(WaveformTransition::continuous);
}

void WaveformView::setAmplitudeCount(int value)
{
    value = std::max(value, 0);   // a negative count draws no bar
    if (value == m_bars.count) return;
    m_bars.count = value;
    emit inputsChanged();
    updatePlacement();
    if (!m_started) return;
    rebuildBars();
    scheduleAnimationSourceUpdate(WaveformTransition::bridgeFromPresentation);
}

void WaveformView::setAmplitudeSpacing(double value)
{
    if (value == m_bars.spacing) return;
    m_bars.spacing = value;
    emit inputsChanged();
    updatePlacement();
    if (m_started) rebuildBars();
}

void WaveformView::setDuration(double value)
{
    if (value == m_duration) return;
    m_duration = value;
    emit inputsChanged();
    if (m_started && m_isRegisteredWithAnimationClock) {
        m_lastSimulatedAnimationTick.reset();
        m_clock->refresh(this, WaveformTransition::continuous);
    }
}

void WaveformView::setPauseDuration(double value)
{
    if (value == m_pauseDuration) return;
    m_pauseDuration = value;
    emit inputsChanged();
}

void WaveformView::setSeed(const QVariant& seed)
{
    m_seedValue = seed;
    const quint64 effective = parsedSeed(seed).value_or(WaveformGeometry::launchSeed());
    if (effective == m_seed) return;
    m_seed = effective;
    emit inputsChanged();
    m_lastSimulatedAnimationTick.reset();
    if (m_started && m_isRegisteredWithAnimationClock) m_clock->refresh(this, WaveformTransition::continuous);
}

void WaveformView::setAudioSourceRevision(int value)
{
    if (value == m_audioSourceRevision) return;
    m_audioSourceRevision = value;
    emit inputsChanged();
    if (!m_started) return;
    stopLiveSpectrum();
    m_lastSimulatedAnimationTick.reset();
    scheduleAnimationSourceUpdate(WaveformTransition::bridgeFromPresentation);
}

void WaveformView::setUsesLiveSpectrum(bool on)
{
    if (on == m_usesLiveSpectrum) return;
    m_usesLiveSpectrum = on;
    emit inputsChanged();
    if (!m_started) return;
    m_pendingTransition = WaveformTransition::bridgeFromPresentation;
    scheduleAnimationSourceUpdate(WaveformTransition::continuous);
}

void WaveformView::setArtworkTexture(QQuickItem* item)
{
    if (item == m_artworkTexture) return;
    m_artworkTexture = item;
    emit inputsChanged();
    update();
}

void WaveformView::geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    if (newGeometry.size() == m_viewSize) return;
    m_viewSize = newGeometry.size();
    updatePlacement();
    if (m_started) rebuildBars();
}

void WaveformView::itemChange(ItemChange change, const ItemChangeData& data)
{
    QQuickItem::itemChange(change, data);
    if (change == ItemSceneChange) {
        disconnect(m_windowVisibility);
        if (data.window)
            m_windowVisibility = connect(data.window, &QWindow::visibleChanged, this, [this] { followVisibility(); });
    }
    if (change == ItemSceneChange || change == ItemVisibleHasChanged) followVisibility();
}

bool WaveformView::isShown() const { return isVisible() && window() && window()->isVisible(); }

void WaveformView::followVisibility()
{
    const bool shown = isShown();
    if (shown == m_shown) return;
    m_shown = shown;
    if (m_started) scheduleAnimationSourceUpdate(WaveformTransition::continuous);
}

bool WaveformView::canMove() const { return m_bars.count > 0 && barSize(0) != barSize(1); }

void WaveformView::updatePlacement()
{
    const auto placement = WaveformGeometry::resolvedArtworkPlacement(m_viewSize, m_bars, m_hasArtwork);
    if (placement == m_placement) return;
    m_placement = placement;
    emit artworkPlacementChanged();
}

// Geometry.

double WaveformView::pixelScale() const
{
    if (window()) return window()->effectiveDevicePixelRatio();
    if (QScreen* screen = QGuiApplication::primaryScreen()) return screen->devicePixelRatio();
    return 2.0;
}

QSizeF WaveformView::barSize(double level) const { return WaveformGeometry::barSize(level, m_bars, pixelScale()); }

QPointF WaveformView::barPosition(int index) const { return WaveformGeometry::barPosition(index, m_viewSize, m_bars); }

QSizeF WaveformView::presentationSize(const Bar& bar, double now) const
{
    if (!bar.moving || now >= bar.begin + bar.length) return bar.size;
    const double t = now - bar.begin;
    double p = 1;
    if (bar.curve == Curve::spring) p = PhysicalSpring{1, 100, 10, 0, bar.length}.progress(t);
    else p = Animation::easeOut(bar.length).progress(t);
    return QSizeF(bar.from.width() + (bar.to.width() - bar.from.width()) * p,
                  bar.from.height() + (bar.to.height() - bar.from.height()) * p);
}

QList<QSizeF> WaveformView::presentationSizes() const
{
    QList<QSizeF> sizes;
    const double now = scheduler().now();
    for (const Bar& bar : m_barLayers) sizes.append(presentationSize(bar, now));
    return sizes;
}

QList<QSizeF> WaveformView::sizesAt(double time) const
{
    // A move that began after `time` shows where it started.
    QList<QSizeF> sizes;
    sizes.reserve(qsizetype(m_barLayers.size()));
    for (const Bar& bar : m_barLayers) sizes.append(presentationSize(bar, std::max(time, bar.begin)));
    return sizes;
}

QList<QSizeF> WaveformView::modelSizes() const
{
    QList<QSizeF> sizes;
    for (const Bar& bar : m_barLayers) sizes.append(bar.size);
    return sizes;
}

bool WaveformView::isAnimating() const
{
    const double now = scheduler().now();
    for (const Bar& bar : m_barLayers)
        if (bar.moving && now < bar.begin + bar.length) return true;
    return false;
}

void WaveformView::createBars()
{
    Bar lowest;
    lowest.size = barSize(0);
    m_barLayers.assign(size_t(m_bars.count), lowest);
    m_requestedKey = pixelKey(presentationSizes());
    update();
}

void WaveformView::rebuildBars()
{
    m_liveLevels = QList<double>(m_bars.count, 0.0);
    m_lastLiveTargetSizes.clear();
    createBars();
    if (m_isRegisteredWithAnimationClock) {
        m_lastSimulatedAnimationTick.reset();
        m_clock->refresh(this, WaveformTransition::bridgeFromPresentation);
    }
}

// The device pixels the bars cover: two frames with the same key show the same pixels.
QList<QSize> WaveformView::pixelKey(const QList<QSizeF>& sizes) const
{
    // The bars are drawn without smoothing, so a pixel is in when its centre is inside
    // a bar's outline. The key holds each bar's columns, then the rows covered in each
    // of them: at the round ends an edge can pass a row's centre in the middle of the
    // bar and still leave every column's pixels as they were.
    const double scale = pixelScale();
    const QPointF origin = mapToScene(QPointF(0, 0));
    const auto first = [](double at) { return int(std::ceil(at - 0.5)); };
    QList<QSize> key;
    // A bar and its few columns: the key is built at every display frame a bar moves.
    key.reserve(sizes.size() * 8);
    for (int i = 0; i < sizes.size(); ++i) {
        BarOutline ring = barOutline(origin + barPosition(i), sizes.at(i));
        double left = std::numeric_limits<double>::max(), right = std::numeric_limits<double>::lowest();
        for (QPointF& p : ring) {
            p *= scale;
            left = std::min(left, p.x());
            right = std::max(right, p.x());
        }
        const int from = first(left), to = first(right);
        key.append(QSize(from, to));
        for (int column = from; column < to; ++column) {
            const double x = column + 0.5;
            double top = std::numeric_limits<double>::max(), bottom = std::numeric_limits<double>::lowest();
            for (size_t p = 0; p < ring.size(); ++p) {
                const QPointF a = ring[p], b = ring[(p + 1) % ring.size()];
                if (x < std::min(a.x(), b.x()) || x > std::max(a.x(), b.x())) continue;
                if (a.x() == b.x()) {
                    top = std::min({top, a.y(), b.y()});
                    bottom = std::max({bottom, a.y(), b.y()});
                    continue;
                }
                const double y = a.y() + (x - a.x()) / (b.x() - a.x()) * (b.y() - a.y());
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
            key.append(top <= bottom ? QSize(first(top), first(bottom)) : QSize());
        }
    }
    return key;
}

void WaveformView::requestFrameIfMoved()
{
    // Unseen bars ask for nothing; showing them again bridges and asks afresh.
    if (!isShown()) return;
    const double now = scheduler().now();
    const QList<QSize> key = pixelKey(sizesAt(now));
    if (key == m_requestedKey) return;
    m_requestedKey = key;
    ++m_framesRequested;
    // The frame draws the bars as they were when it was asked for: drawn as they are
    // when it comes, it could show the next request's pixels, and that one nothing new.
    m_frameTime = now;
    update();
}

void WaveformView::startFrames()
{
    // A step where no bar moves asks for no frame and no ticks.
    if (!isAnimating()) {
        requestFrameIfMoved();
        return;
    }
    requestFrameIfMoved();
    if (!isShown() || m_ticker.isActive()) return;
    // Looks at the bars once a display frame while one moves, and asks for a frame
    // only where a bar moved by a device pixel. A timer, not a Qt animation: while
    // an animation runs the window draws every frame, whether a bar moved or not.
    m_ticker.start();
}

// Sources.

void WaveformView::scheduleAnimationSourceUpdate(WaveformTransition transition)
{
    if (transition == WaveformTransition::bridgeFromPresentation)
        m_pendingTransition = WaveformTransition::bridgeFromPresentation;
    if (m_isAnimationSourceUpdateScheduled) return;
    m_isAnimationSourceUpdateScheduled = true;
    std::weak_ptr<WaveformView*> weak = m_self;
    // After the rest of this pass: any number of changes make one update.
    scheduler().post([weak] {
        auto self = weak.lock();
        if (!self || !*self) return;
        (*self)->m_isAnimationSourceUpdateScheduled = false;
        (*self)->updateAnimationSource();
    });
}

void WaveformView::updateAnimationSource()
{
    ++m_sourceUpdateCount;
    // Only bars someone sees move: hidden, replaced or in a hidden window they stand
    // still (and bars of no height never move), so they cost no tick and no frame.
    m_shown = isShown();
    const bool still = m_isPaused || !m_shown || !canMove();
    const WaveformAnimationSource target = still  ? WaveformAnimationSource::suspended
        : m_isPlaying && m_usesLiveSpectrum       ? WaveformAnimationSource::live
                                                  : WaveformAnimationSource::simulated;
    const WaveformTransition transition = target != m_animationSource ? WaveformTransition::bridgeFromPresentation
                                                                      : m_pendingTransition;
    m_pendingTransition = WaveformTransition::continuous;
    switch (target) {
    case WaveformAnimationSource::suspended:
        stopLiveSpectrum();
        leaveAnimationClock();
        m_animationSource = WaveformAnimationSource::suspended;
        break;
    case WaveformAnimationSource::simulated:
        stopLiveSpectrum();
        m_animationSource = WaveformAnimationSource::simulated;
        if (!m_isPlaying) {
            // Not playing: one settle to the lowest bars, then nothing more to step.
            leaveAnimationClock();
            applySimulatedTick(m_clock->tick(m_duration).first, std::nullopt, true);
        } else if (m_isRegisteredWithAnimationClock) {
            m_clock->refresh(this, transition);
        } else {
            m_isRegisteredWithAnimationClock = true;
            m_clock->registerView(this, transition);
        }
        break;
    case WaveformAnimationSource::live:
        if (!startLiveSpectrum(transition)) applySilentLiveLevels();
        break;
    }
}

void WaveformView::leaveAnimationClock()
{
    if (!m_isRegisteredWithAnimationClock) return;
    m_isRegisteredWithAnimationClock = false;
    m_lastSimulatedAnimationTick.reset();
    if (m_clock) {
        m_clock->removeView(this);
        m_clock->scheduleNextTick();
    }
}

void WaveformView::stopLiveSpectrum()
{
    if (!m_liveSpectrumBandCount) return;
    if (m_center) m_center->unregisterView(this, *m_liveSpectrumBandCount);
    m_liveSpectrumBandCount.reset();
    m_lastLiveTargetSizes.clear();
}

double WaveformView::simulatedLevel(int index, qint64 tick) const
{
    return WaveformGeometry::simulatedLevel(m_seed, m_audioSourceRevision, index, tick, m_bars.height);
}

void WaveformView::applySimulatedTick(qint64 tick, std::optional<double> beginTime, bool bridgesFromPresentation)
{
    const double now = scheduler().now();
    for (int i = 0; i < int(m_barLayers.size()); ++i) {
        Bar& bar = m_barLayers[size_t(i)];
        QSizeF from;
        if (bridgesFromPresentation || !m_isPlaying) from = presentationSize(bar, now);
        else from = barSize(simulatedLevel(i, tick - 1));
        const QSizeF to = m_isPlaying ? barSize(simulatedLevel(i, tick)) : barSize(0);
        bar.size = to;
        bar.moving = from != to;   // a bar already where it goes costs no frames
        bar.from = from;
        bar.to = to;
        bar.begin = beginTime.value_or(now);
        bar.length = m_isPlaying ? m_duration : m_pauseDuration;
        bar.curve = m_isPlaying ? Curve::spring : Curve::easeOut;
    }
    startFrames();
}

bool WaveformView::startLiveSpectrum(WaveformTransition transition)
{
    leaveAnimationClock();
    if (transition == WaveformTransition::bridgeFromPresentation || !m_liveSpectrumBandCount)
        seedLiveLevelsFromPresentation();
    if (!registerLiveSpectrum()) return false;
    m_animationSource = WaveformAnimationSource::live;
    return true;
}

bool WaveformView::registerLiveSpectrum()
{
    if (m_liveSpectrumBandCount == m_bars.count) return true;
    if (m_liveSpectrumBandCount) {
        m_center->unregisterView(this, *m_liveSpectrumBandCount);
        m_liveSpectrumBandCount.reset();
    }
    // The audio side is reached only once a waveform goes live.
    if (!m_center) m_center = &WaveformBandsCenter::shared();
    if (!m_center->registerView(this, m_bars.count)) return false;
    m_liveSpectrumBandCount = m_bars.count;
    return true;
}

void WaveformView::seedLiveLevelsFromPresentation()
{
    const double divisor = m_bars.height > 0 ? std::max(m_bars.height, 1.0) : 1.0;
    QList<double> levels;
    for (const QSizeF& size : presentationSizes()) levels.append(std::clamp(size.height() / divisor, 0.0, 1.0));
    while (levels.size() < m_bars.count) levels.append(0);
    m_liveLevels = levels;
}

void WaveformView::applySilentLiveLevels()
{
    stopLiveSpectrum();
    leaveAnimationClock();
    m_liveLevels = QList<double>(m_bars.count, 0.0);
    applyLiveLevels();
    m_animationSource = WaveformAnimationSource::live;
}

void WaveformView::receiveLiveLevels(const QList<double>& levels)
{
    if (levels.isEmpty()) return;
    if (m_liveLevels.size() != m_bars.count) m_liveLevels = QList<double>(m_bars.count, 0.0);
    if (m_bars.count == 0) {
        applyLiveLevels();
        return;
    }
    for (int i = 0; i < m_bars.count; ++i)
        m_liveLevels[i] = i < levels.size() ? std::clamp(levels.at(i), 0.0, 1.0) : 0.0;
    applyLiveLevels();
}

void WaveformView::applyLiveLevels()
{
    QList<QSizeF> targets;
    for (int i = 0; i < int(m_barLayers.size()); ++i) targets.append(barSize(i < m_liveLevels.size() ? m_liveLevels.at(i) : 0));
    if (targets == m_lastLiveTargetSizes) return;
    m_lastLiveTargetSizes = targets;
    const double now = scheduler().now();
    for (int i = 0; i < int(m_barLayers.size()); ++i) {
        Bar& bar = m_barLayers[size_t(i)];
        // A new target mid-move starts from the previous target, not from the screen.
        bar.from = bar.size;
        bar.to = targets.at(i);
        bar.size = targets.at(i);
        bar.moving = bar.from != bar.to;
        bar.begin = now;
        bar.length = liveMoveDuration;
        bar.curve = Curve::easeOut;
    }
    startFrames();
}

// Drawing: each bar a rounded rectangle (fully rounded ends) about its centre.

QSGNode* WaveformView::updatePaintNode(QSGNode* old, UpdatePaintNodeData*)
{
    // Over artwork the bars show its picture; until the picture exists they show nothing.
    QSGTextureProvider* provider = m_artworkHasContents && m_artworkTexture && m_artworkTexture->isTextureProvider()
                                       ? m_artworkTexture->textureProvider() : nullptr;
    if (provider != m_watchedProvider) {
        disconnect(m_providerWatch);
        m_watchedProvider = provider;
        // The provider signals on the render thread. Its notice goes to the window, which
        // stops rendering before it goes: an item may be deleted while a frame renders,
        // between Qt's check of a receiver and its posting to it.
        if (provider)
            m_providerWatch = connect(provider, &QSGTextureProvider::textureChanged, window(),
                                      [self = QPointer<WaveformView>(this)] { if (self) self->update(); },
                                      Qt::QueuedConnection);
    }
    QSGTexture* texture = provider ? provider->texture() : nullptr;
    const bool textured = texture != nullptr;
    const bool waiting = m_artworkHasContents && !texture;
    auto* node = static_cast<WaveformBarsNode*>(old);
    if (node && node->textured != textured) {
        delete node;
        node = nullptr;
    }
    if (!node) node = new WaveformBarsNode(textured);

    const QList<QSizeF> sizes = waiting ? QList<QSizeF>()
                                        : (isAnimating() && m_frameTime >= 0 ? sizesAt(m_frameTime) : presentationSizes());
    const int vertexCount = int(sizes.size()) * kPointsPerBar * 3;
    QSGGeometry* geometry = node->geometry();
    if (geometry->vertexCount() != vertexCount) geometry->allocate(vertexCount);
    const double w0 = std::max(width(), 1.0), h0 = std::max(height(), 1.0);
    int v = 0;
    const auto put = [&](const QPointF& p) {
        if (textured)
            geometry->vertexDataAsTexturedPoint2D()[v++].set(float(p.x()), float(p.y()), float(p.x() / w0),
                                                             float(p.y() / h0));
        else geometry->vertexDataAsPoint2D()[v++].set(float(p.x()), float(p.y()));
    };
    for (int i = 0; i < sizes.size(); ++i) {
        const QPointF c = barPosition(i);
        const BarOutline ring = barOutline(c, sizes.at(i));
        for (size_t p = 0; p < ring.size(); ++p) {
            put(c);
            put(ring[p]);
            put(ring[(p + 1) % ring.size()]);
        }
    }
    // A material marked changed makes the renderer sort the window's batches again: only
    // when its colour or picture did change, not on every move of the bars.
    QSGNode::DirtyState dirty = QSGNode::DirtyGeometry;
    if (textured) {
        auto* material = static_cast<QSGTextureMaterial*>(node->material());
        if (material->texture() != texture) {
            material->setTexture(texture);
            dirty |= QSGNode::DirtyMaterial;
        }
    } else {
        auto* material = static_cast<QSGFlatColorMaterial*>(node->material());
        if (material->color() != m_color) {
            material->setColor(m_color);
            dirty |= QSGNode::DirtyMaterial;
        }
    }
    node->markDirty(dirty);
    return node;
}
