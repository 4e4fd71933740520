#include "Orvane/Onboarding/IntroViewModel.h"

#include "Orvane/Hardware/SoundManager.h"
#include "Runtime/Scheduler.h"

#include <QPointer>

IntroViewModel::IntroViewModel(Services services, QObject* parent) : QObject(parent), m_services(std::move(services))
{
}

IntroViewModel::~IntroViewModel()
{
    m_timeline.cancel();
    m_debounce.cancel();
}

void IntroViewModel::startIntro()
{
    resetIntro();
    double delay = 0;
    if (m_services.sounds) {
        if (const auto playback = m_services.sounds->play(QStringLiteral("alt-jingle"), QStringLiteral("m4a"), 0.6f,
                                                          jingleDelay)) {
            m_playback = std::make_pair(playback->name, playback->playerId);
            delay = std::max(0.0, playback->startDelay);
        }
    }
    scheduleStep(0, delay + waits[0]);
}

void IntroViewModel::scheduleStep(int step, double wait)
{
    const QPointer self(this);
    m_timeline = m_services.scheduler.after(wait, [self, step] {
        if (!self) return;
        self->m_entered[size_t(step)] = true;
        emit self->enteredChanged();
        if (step + 1 < int(waits.size())) self->scheduleStep(step + 1, waits[size_t(step + 1)]);
    });
}

void IntroViewModel::resetIntro()
{
    m_timeline.cancel();
    if (m_playback && m_services.sounds) m_services.sounds->stopPlayer(m_playback->first, m_playback->second);
    m_playback.reset();
    if (m_entered != std::array<bool, 5>{}) {
        m_entered = {};
        emit enteredChanged();
    }
}

void IntroViewModel::stopIntro()
{
    resetIntro();
    m_debounce.cancel();
    if (m_services.sounds) m_services.sounds->stop(QStringLiteral("pad"), padFade);
}

void IntroViewModel::handleHover(bool hovering)
{
    m_debounce.cancel();
    if (!hovering && m_services.sounds) m_services.sounds->stop(QStringLiteral("pad"), padFade);
    if (hovering) {
        if (m_services.sounds) m_services.sounds->playOneShot(QStringLiteral("pad"), QStringLiteral("m4a"));
        const QPointer self(this);
        // Lit for a while at most, even while the pointer stays.
        m_debounce = m_services.scheduler.after(hoverReset, [self] {
            if (!self || !self->m_hovering) return;
            self->m_hovering = false;
            emit self->isHoveringChanged();
        });
    }
    if (m_hovering != hovering) {
        m_hovering = hovering;
        emit isHoveringChanged();
    }
}

void IntroViewModel::getStarted()
{
    if (m_services.finish) m_services.finish();
}
