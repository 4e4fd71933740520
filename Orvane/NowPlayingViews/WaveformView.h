#pragma once

#include "Orvane/NowPlayingViews/WaveformGeometry.h"

#include <QColor>
#include <QPointer>
#include <QQuickItem>
#include <QSGTextureProvider>
#include <QTimer>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <optional>
#include <vector>

class Scheduler;
class WaveformAnimationClock;
class WaveformBandsCenter;

enum class WaveformAnimationSource { suspended, simulated, live };
enum class WaveformTransition { continuous, bridgeFromPresentation };

// The waveform's level bars, drawn as rounded rectangles in the scene graph.
// Each bar keeps its model size and the move toward it (from, to, begin time,
// curve); at every frame the view computes the heights shown from the
// scheduler's clock, so a step that began in the past is joined mid-way. The
// bars move from a simulated source (stepped by the shared clock), a live
// source (the spectrum centre's levels) or stand still (suspended).
class WaveformView : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool isPlaying READ isPlaying WRITE setPlaying NOTIFY inputsChanged)
    Q_PROPERTY(bool isPaused READ isPaused WRITE setPaused NOTIFY inputsChanged)
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY inputsChanged)
    Q_PROPERTY(bool hasArtwork READ hasArtwork WRITE setHasArtwork NOTIFY inputsChanged)
    Q_PROPERTY(bool artworkHasContents READ artworkHasContents WRITE setArtworkHasContents NOTIFY inputsChanged)
    Q_PROPERTY(double amplitudeWidth READ amplitudeWidth WRITE setAmplitudeWidth NOTIFY inputsChanged)
    Q_PROPERTY(double amplitudeHeight READ amplitudeHeight WRITE setAmplitudeHeight NOTIFY inputsChanged)
    Q_PROPERTY(int amplitudeCount READ amplitudeCount WRITE setAmplitudeCount NOTIFY inputsChanged)
    Q_PROPERTY(double amplitudeSpacing READ amplitudeSpacing WRITE setAmplitudeSpacing NOTIFY inputsChanged)
    Q_PROPERTY(double duration READ duration WRITE setDuration NOTIFY inputsChanged)
    Q_PROPERTY(double pauseDuration READ pauseDuration WRITE setPauseDuration NOTIFY inputsChanged)
    Q_PROPERTY(QVariant seed READ seedValue WRITE setSeed NOTIFY inputsChanged)
    Q_PROPERTY(int audioSourceRevision READ audioSourceRevision WRITE setAudioSourceRevision NOTIFY inputsChanged)
    Q_PROPERTY(bool usesLiveSpectrum READ usesLiveSpectrum WRITE setUsesLiveSpectrum NOTIFY inputsChanged)
    Q_PROPERTY(QSizeF artworkScale READ artworkScale NOTIFY artworkPlacementChanged)
    Q_PROPERTY(QPointF artworkOffset READ artworkOffset NOTIFY artworkPlacementChanged)
    Q_PROPERTY(bool showsColorBars READ showsColorBars NOTIFY inputsChanged)
    // The artwork's picture (a texture provider covering this view): with it and
    // artwork that has contents, the bars are windows onto it.
    Q_PROPERTY(QQuickItem* artworkTexture READ artworkTexture WRITE setArtworkTexture NOTIFY inputsChanged)
public:
    explicit WaveformView(QQuickItem* parent = nullptr);
    ~WaveformView() override;

    // Tests hand in their own clock, centre and scheduler before `start`.
    void setCollaborators(Scheduler& scheduler, WaveformAnimationClock& clock, WaveformBandsCenter& center);
    // Creation: the bars at their lowest and a first source update.
    void start();

    bool isPlaying() const { return m_isPlaying; }
    void setPlaying(bool on);
    bool isPaused() const { return m_isPaused; }
    void setPaused(bool on);
    QColor color() const { return m_color; }
    void setColor(const QColor& color);
    bool hasArtwork() const { return m_hasArtwork; }
    void setHasArtwork(bool on);
    bool artworkHasContents() const { return m_artworkHasContents; }
    void setArtworkHasContents(bool on);
    double amplitudeWidth() const { return m_bars.width; }
    void setAmplitudeWidth(double value);
    double amplitudeHeight() const { return m_bars.height; }
    void setAmplitudeHeight(double value);
    int amplitudeCount() const { return m_bars.count; }
    void setAmplitudeCount(int value);
    double amplitudeSpacing() const { return m_bars.spacing; }
    void setAmplitudeSpacing(double value);
    double duration() const { return m_duration; }
    void setDuration(double value);
    double pauseDuration() const { return m_pauseDuration; }
    void setPauseDuration(double value);
    QVariant seedValue() const { return m_seedValue; }
    void setSeed(const QVariant& seed);
    quint64 seed() const { return m_seed; }
    int audioSourceRevision() const { return m_audioSourceRevision; }
    void setAudioSourceRevision(int value);
    bool usesLiveSpectrum() const { return m_usesLiveSpectrum; }
    void setUsesLiveSpectrum(bool on);
    QQuickItem* artworkTexture() const { return m_artworkTexture; }
    void setArtworkTexture(QQuickItem* item);
    QSizeF artworkScale() const { return m_placement.scale; }
    QPointF artworkOffset() const { return m_placement.offset; }
    // The visible set follows only whether the artwork layer has contents.
    bool showsColorBars() const { return !m_artworkHasContents; }

    // The bars' geometry.
    double pixelScale() const;
    QSizeF barSize(double level) const;
    QPointF barPosition(int index) const;
    // Sizes shown now (the moves evaluated at the scheduler's time) and the model sizes.
    QList<QSizeF> presentationSizes() const;
    QList<QSizeF> modelSizes() const;
    bool isAnimating() const;
    // Seen: visible itself and through its parents, in a window that is shown.
    bool isShown() const;
    // Asks for a frame when the device pixels the bars cover changed since the last request.
    void requestFrameIfMoved();

    // Sources.
    WaveformAnimationSource animationSource() const { return m_animationSource; }
    bool isRegisteredWithAnimationClock() const { return m_isRegisteredWithAnimationClock; }
    std::optional<int> liveSpectrumBandCount() const { return m_liveSpectrumBandCount; }
    std::optional<qint64> lastSimulatedAnimationTick() const { return m_lastSimulatedAnimationTick; }
    void setLastSimulatedAnimationTick(std::optional<qint64> tick) { m_lastSimulatedAnimationTick = tick; }
    const QList<double>& liveLevels() const { return m_liveLevels; }
    int sourceUpdateCount() const { return m_sourceUpdateCount; }
    int framesRequested() const { return m_framesRequested; }

    void scheduleAnimationSourceUpdate(WaveformTransition transition);
    void updateAnimationSource();
    void leaveAnimationClock();
    void stopLiveSpectrum();
    void applySimulatedTick(qint64 tick, std::optional<double> beginTime, bool bridgesFromPresentation);
    double simulatedLevel(int index, qint64 tick) const;
    bool startLiveSpectrum(WaveformTransition transition);
    bool registerLiveSpectrum();
    void seedLiveLevelsFromPresentation();
    void applySilentLiveLevels();
    void receiveLiveLevels(const QList<double>& levels);
    void applyLiveLevels();

signals:
    void inputsChanged();
    void artworkPlacementChanged();

protected:
    void componentComplete() override;
    QSGNode* updatePaintNode(QSGNode* old, UpdatePaintNodeData*) override;
    void geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) override;
    void itemChange(ItemChange change, const ItemChangeData& data) override;

private:
    enum class Curve { spring, easeOut };
    struct Bar {
        QSizeF size;   // model
        bool moving = false;
        QSizeF from, to;
        double begin = 0, length = 0;
        Curve curve = Curve::spring;
    };
    QSizeF presentationSize(const Bar& bar, double now) const;
    QList<QSizeF> sizesAt(double time) const;
    void rebuildBars();
    void createBars();
    void updatePlacement();
    void startFrames();
    void followVisibility();
    bool canMove() const;
    QList<QSize> pixelKey(const QList<QSizeF>& sizes) const;
    Scheduler& scheduler() const { return *m_scheduler; }

    Scheduler* m_scheduler;
    WaveformAnimationClock* m_clock;
    WaveformBandsCenter* m_center;
    QTimer m_ticker;   // while a bar moves and is seen
    bool m_started = false;

    bool m_isPlaying = false;
    bool m_isPaused = false;
    QColor m_color = Qt::white;
    bool m_hasArtwork = false;
    bool m_artworkHasContents = false;
    WaveformGeometry::Bars m_bars;
    QSizeF m_viewSize;
    double m_duration = 0.3;
    double m_pauseDuration = 0.3;
    QVariant m_seedValue;
    quint64 m_seed;
    int m_audioSourceRevision = 0;
    bool m_usesLiveSpectrum = false;
    WaveformGeometry::ArtworkPlacement m_placement;

    std::vector<Bar> m_barLayers;
    bool m_isRegisteredWithAnimationClock = false;
    std::optional<int> m_liveSpectrumBandCount;
    QList<double> m_liveLevels;
    bool m_isAnimationSourceUpdateScheduled = false;
    std::optional<qint64> m_lastSimulatedAnimationTick;
    QList<QSizeF> m_lastLiveTargetSizes;
    WaveformAnimationSource m_animationSource = WaveformAnimationSource::suspended;
    WaveformTransition m_pendingTransition = WaveformTransition::continuous;
    int m_sourceUpdateCount = 0;
    int m_framesRequested = 0;
    std::shared_ptr<WaveformView*> m_self;
    bool m_shown = false;
    QMetaObject::Connection m_windowVisibility;
    QList<QSize> m_requestedKey;
    double m_frameTime = -1;   // when the last frame was asked for
    QPointer<QQuickItem> m_artworkTexture;
    QPointer<QSGTextureProvider> m_watchedProvider;   // render thread
    QMetaObject::Connection m_providerWatch;          // render thread
};
