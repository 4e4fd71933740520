#include "Orvane/NowPlayingViews/ArtworkFlipModel.h"

#include "Orvane/Effects/Motion.h"
#include "Runtime/Scheduler.h"

#include <QPointer>

ArtworkFlipModel::ArtworkFlipModel(QObject* parent) : ArtworkFlipModel(Scheduler::main(), parent) {}

ArtworkFlipModel::ArtworkFlipModel(Scheduler& scheduler, QObject* parent) : QObject(parent), m_scheduler(scheduler) {}

QVariantMap ArtworkFlipModel::flipOutMotion() { return Motion::easeIn(0.15); }
QVariantMap ArtworkFlipModel::flipInMotion() { return Motion::springDuration(0.275, 0.375); }
QVariantMap ArtworkFlipModel::settleMotion() { return Motion::delayed(Motion::easeOut(0.55), 0.05); }

void ArtworkFlipModel::handleArtworkChange(const QVariantMap& frame, bool transitionEnabled)
{
    if (!transitionEnabled) {
        resetTo(frame);
        return;
    }
    if (m_isTransitioning) {
        m_queued = frame;
        return;
    }
    if (!m_current) {
        resetTo(frame);
        return;
    }
    const QString identity = QStringLiteral("identity"), mirrored = QStringLiteral("mirrored");
    if (frame.value(identity) != m_current->value(identity)
        || frame.value(mirrored).toBool() != m_current->value(mirrored).toBool()) {
        startArtworkFlip(*m_current, frame);
        return;
    }
    m_current = frame;
    emit framesChanged();
}

void ArtworkFlipModel::resetTo(const QVariantMap& frame)
{
    ++m_generation;   // pending completions of an earlier flip now do nothing
    m_current = frame;
    m_outgoing.reset();
    m_queued.reset();
    m_incoming.reset();
    emit framesChanged();
    setCurrentProgress(1, Motion::none());
    setEffectProgress(1, Motion::none());
    setOutgoingProgress(0, Motion::none());
    setTransitioning(false);
}

void ArtworkFlipModel::startArtworkFlip(const QVariantMap& from, const QVariantMap& to)
{
    const quint64 generation = ++m_generation;
    m_outgoing = from;
    m_current.reset();
    m_queued.reset();
    m_incoming = to;
    emit framesChanged();
    setCurrentProgress(0, Motion::none());
    setEffectProgress(0, Motion::none());
    setOutgoingProgress(0, Motion::none());
    setTransitioning(true);
    setOutgoingProgress(1, flipOutMotion());
    m_scheduler.after(Motion::completionTime(flipOutMotion()), [self = QPointer(this), generation] {
        // The view may be gone before its flip turns.
        if (self) self->beginFlipIn(generation);
    });
}

void ArtworkFlipModel::beginFlipIn(quint64 generation)
{
    if (generation != m_generation || !m_isTransitioning || !m_incoming) return;
    m_current = m_incoming;
    m_incoming.reset();
    emit framesChanged();
    setCurrentProgress(1, flipInMotion());
    m_scheduler.after(Motion::completionTime(flipInMotion()), [self = QPointer(this), generation] {
        if (self) self->finishArtworkFlip(generation);
    });
    setEffectProgress(1, settleMotion());
}

void ArtworkFlipModel::finishArtworkFlip(quint64 generation)
{
    if (generation != m_generation || !m_isTransitioning) return;
    m_outgoing.reset();
    emit framesChanged();
    setCurrentProgress(1, m_currentMotion);   // already there: a spring still settling goes on
    setOutgoingProgress(0, Motion::none());
    setTransitioning(false);
    if (m_queued) {
        const QVariantMap next = *m_queued;
        m_queued.reset();
        handleArtworkChange(next, true);
    }
}

void ArtworkFlipModel::setCurrentProgress(double value, const QVariantMap& motion)
{
    if (value == m_currentProgress) return;
    m_currentMotion = motion;
    m_currentProgress = value;
    emit currentProgressChanged();
}

void ArtworkFlipModel::setEffectProgress(double value, const QVariantMap& motion)
{
    if (value == m_currentEffectProgress) return;
    m_effectMotion = motion;
    m_currentEffectProgress = value;
    emit currentEffectProgressChanged();
}

void ArtworkFlipModel::setOutgoingProgress(double value, const QVariantMap& motion)
{
    if (value == m_outgoingProgress) return;
    m_outgoingMotion = motion;
    m_outgoingProgress = value;
    emit outgoingProgressChanged();
}

void ArtworkFlipModel::setTransitioning(bool on)
{
    if (on == m_isTransitioning) return;
    m_isTransitioning = on;
    emit isTransitioningChanged();
}
