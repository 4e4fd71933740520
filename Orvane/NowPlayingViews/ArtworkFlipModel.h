#pragma once

#include <QObject>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <optional>

class Scheduler;

// The frames and progress values of the artwork flip. A change of identity or
// mirroring squeezes the shown frame out and springs the new one in; changes
// during a flip wait in a one-place queue (the latest wins). Each flip has a
// generation: a completion from a flip that has passed, or that finds no flip
// running, does nothing, so a reset mid-flip keeps the artwork it set.
class ArtworkFlipModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariantMap currentFrame READ currentFrame NOTIFY framesChanged)
    Q_PROPERTY(QVariantMap outgoingFrame READ outgoingFrame NOTIFY framesChanged)
    Q_PROPERTY(bool hasCurrent READ hasCurrent NOTIFY framesChanged)
    Q_PROPERTY(bool hasOutgoing READ hasOutgoing NOTIFY framesChanged)
    Q_PROPERTY(double currentProgress READ currentProgress NOTIFY currentProgressChanged)
    Q_PROPERTY(double currentEffectProgress READ currentEffectProgress NOTIFY currentEffectProgressChanged)
    Q_PROPERTY(double outgoingProgress READ outgoingProgress NOTIFY outgoingProgressChanged)
    Q_PROPERTY(QVariantMap currentMotion READ currentMotion NOTIFY currentProgressChanged)
    Q_PROPERTY(QVariantMap effectMotion READ effectMotion NOTIFY currentEffectProgressChanged)
    Q_PROPERTY(QVariantMap outgoingMotion READ outgoingMotion NOTIFY outgoingProgressChanged)
    Q_PROPERTY(bool isTransitioning READ isTransitioning NOTIFY isTransitioningChanged)
public:
    // A frame: {source, identity, cornerRadius, mirrored, blendMode}.
    explicit ArtworkFlipModel(QObject* parent = nullptr);
    ArtworkFlipModel(Scheduler& scheduler, QObject* parent = nullptr);

    static QVariantMap flipOutMotion();
    static QVariantMap flipInMotion();
    static QVariantMap settleMotion();

    Q_INVOKABLE void handleArtworkChange(const QVariantMap& frame, bool transitionEnabled);

    QVariantMap currentFrame() const { return m_current.value_or(QVariantMap()); }
    QVariantMap outgoingFrame() const { return m_outgoing.value_or(QVariantMap()); }
    bool hasCurrent() const { return m_current.has_value(); }
    bool hasOutgoing() const { return m_outgoing.has_value(); }
    std::optional<QVariantMap> queuedFrame() const { return m_queued; }
    double currentProgress() const { return m_currentProgress; }
    double currentEffectProgress() const { return m_currentEffectProgress; }
    double outgoingProgress() const { return m_outgoingProgress; }
    QVariantMap currentMotion() const { return m_currentMotion; }
    QVariantMap effectMotion() const { return m_effectMotion; }
    QVariantMap outgoingMotion() const { return m_outgoingMotion; }
    bool isTransitioning() const { return m_isTransitioning; }
    quint64 generation() const { return m_generation; }

signals:
    void framesChanged();
    void currentProgressChanged();
    void currentEffectProgressChanged();
    void outgoingProgressChanged();
    void isTransitioningChanged();

private:
    void resetTo(const QVariantMap& frame);
    void startArtworkFlip(const QVariantMap& from, const QVariantMap& to);
    void beginFlipIn(quint64 generation);
    void finishArtworkFlip(quint64 generation);
    void setCurrentProgress(double value, const QVariantMap& motion);
    void setEffectProgress(double value, const QVariantMap& motion);
    void setOutgoingProgress(double value, const QVariantMap& motion);
    void setTransitioning(bool on);

    Scheduler& m_scheduler;
    std::optional<QVariantMap> m_current, m_outgoing, m_queued, m_incoming;
    double m_currentProgress = 1, m_currentEffectProgress = 1, m_outgoingProgress = 0;
    QVariantMap m_currentMotion, m_effectMotion, m_outgoingMotion;
    bool m_isTransitioning = false;
    quint64 m_generation = 0;
};
