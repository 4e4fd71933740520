/*
 * Ties the header's light and the pad sound to the pointer. handleHover starts both and arms a
 * scheduler timer that puts out the light alone; leaving or stopAmbiance cancels that timer and
 * fades the sound.
 */
#include "Orvane/Updates/AboutViewModel.h"

#include "Orvane/Hardware/SoundManager.h"
#include "Orvane/Settings/AppInfo.h"
#include "Runtime/Scheduler.h"

#include <QPointer>

AboutViewModel::AboutViewModel(QObject* parent) : AboutViewModel(Scheduler::main(), &SoundManager::shared(), parent) {}

AboutViewModel::AboutViewModel(Scheduler& scheduler, SoundManager* sounds, QObject* parent)
    : QObject(parent), m_scheduler(scheduler), m_sounds(sounds)
{
}

AboutViewModel::~AboutViewModel() { m_debounce.cancel(); }

QString AboutViewModel::appName() const { return AppInfo::name(); }

QString AboutViewModel::versionText() const { return qtTrId("common.version").arg(AppInfo::versionAndBuild()); }

void AboutViewModel::setHovering(bool hovering)
{
    // Keeps the signal for real changes, as when the pointer leaves after the timer has already
    // put the light out.
    if (m_hovering == hovering) return;
    m_hovering = hovering;
    emit isHoveringChanged();
}

void AboutViewModel::handleHover(bool hovering)
{
    // An earlier timer must not cut a new hover short: enter at 0 s and again at 3 s, and the
    // light goes out at 7.75 s, not 4.75 s.
    m_debounce.cancel();
    if (!hovering) {
        if (m_sounds) m_sounds->stop(QStringLiteral("pad"), padFade);
    } else {
        if (m_sounds) m_sounds->playOneShot(QStringLiteral("pad"), QStringLiteral("m4a"));
        // Lit for a while at most, even while the pointer stays; the sound plays on.
        m_debounce = m_scheduler.after(hoverReset, [self = QPointer(this)] {
            if (self) self->setHovering(false);
        });
    }
    setHovering(hovering);
}

void AboutViewModel::stopAmbiance()
{
    m_debounce.cancel();
    m_debounce = {};
    if (m_sounds) m_sounds->stop(QStringLiteral("pad"), padFade);
}
