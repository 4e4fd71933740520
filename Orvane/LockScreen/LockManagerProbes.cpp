// Keep-awake while the layer shows, the wallpaper under the now-playing widget,
// and where that widget sits.
#include "Orvane/LockScreen/LockManager.h"

#include "Orvane/LockScreen/LockNeighbours.h"
#include "Orvane/Notch/NotchCoordinator.h"
#include "Orvane/Settings/SettingsKeys.h"
#include "Orvane/Settings/SettingsStore.h"
#include "Platform/PowerAssertions/PowerAssertions.h"
#include "Platform/Screens/Screens.h"
#include "Runtime/Scheduler.h"

#include <QPointer>

#include <cmath>

namespace {
// Holds the display awake for a limited time while the widget layer is visible, and works out
// where the now-playing widget sits so the wallpaper behind it can be sampled. The hold consists
// of three power assertions and a release timer, which are taken and dropped together. The
// widget's place depends on the account count, message and avatar flags set from the login
// window's preferences, so the sampled area moves with them.
constexpr int assertionLevelOn = 255;
constexpr double widgetWidth = 345.0;
constexpr double volumeRowHeight = 32.0;
constexpr double fallbackExpandedHeight = 175.0;
}

// Rounds down and caps before converting, which keeps even infinity within qint64: 2.9 gives 2. A
// value such as 0.5 gives 0 minutes, which is still a hold, released by a timer with no delay.
std::optional<qint64> LockManager::keepAwakeMinutes(double keepAwake)
{
    // Not a number fails this test too.
    if (!(keepAwake > 0.0)) return std::nullopt;
    return qint64(std::floor(std::min(keepAwake, double(longestKeepAwakeMinutes))));
}

void LockManager::startKeepAwake(const QString& reason)
{
    // Read once: the hold and its release follow the same value.
    const auto minutes = keepAwakeMinutes(m_settings.get(SettingsKeys::keepAwake));
    if (!minutes) return;
    // Only the shown layer keeps the display awake.
    if (!isVisible()) return;
    // Drops an earlier hold first; otherwise its assertion ids would be overwritten and could no
    // longer be released.
    stopKeepAwake();
    auto& power = m_services.power;
    // An id of 0 stands for an assertion that could not be created.
    auto make = [&](const char* type) { return power.create(QString::fromLatin1(type), assertionLevelOn, reason).value_or(0); };
    m_idleAssertionID = make(PowerAssertions::noIdleSleep);
    m_noDisplayAssertionID = make(PowerAssertions::noDisplaySleep);
    m_preventUserIdleDisplayAssertionID = make(PowerAssertions::preventUserIdleDisplaySleep);
    // One assertion is enough to count as awake. With none there is nothing to release, so neither
    // the flag nor the timer is set.
    if (!m_idleAssertionID && !m_noDisplayAssertionID && !m_preventUserIdleDisplayAssertionID) return;
    m_isAwake.set(true);
    // Five minutes become 300.0.
    m_sleepTask = m_scheduler.after(double(*minutes) * 60.0, [self = QPointer(this)] {
        if (self) self->stopKeepAwake();
    });
}

void LockManager::stopKeepAwake()
{
    // The flag is set whenever an id is non-zero, so testing it covers the assertions. Zeroing the
    // ids keeps a second call from releasing them again.
    if (isAwake()) {
        for (quint32* id : {&m_idleAssertionID, &m_noDisplayAssertionID, &m_preventUserIdleDisplayAssertionID}) {
            if (*id) m_services.power.release(*id);
            *id = 0;
        }
        m_isAwake.set(false);
    }
    m_sleepTask.cancel();
    m_sleepTask = {};
}

// The account count outranks the message, and the message outranks the avatar. Exactly three is
// tested before two or more, so 3 gives 0.255 while 2 and 4 give 0.1975.
double LockManager::nowPlayingWidgetBottomFraction(int userAccountCount, bool hasMessage, bool hasAvatar)
{
    if (userAccountCount == 3) return 0.255;
    if (userAccountCount >= 2) return 0.1975;
    if (hasMessage) return 0.25;
    if (hasAvatar) return 0.21;
    return 0.14;
}

double LockManager::nowPlayingWidgetBottomOffset(double screenHeight) const
{
    // With one account and a message, a screen 1000 high gives 250 plus the user's offset.
    return screenHeight * nowPlayingWidgetBottomFraction(userAccountCount(), hasMessage(), hasAvatar())
        + m_settings.get(SettingsKeys::nowPlayingWidgetOffset);
}

QRectF LockManager::nowPlayingWidgetFrame(const ScreenInfo& screen) const
{
    const QRectF f = screen.frame;
    double h = fallbackExpandedHeight;
    // The height follows the notch of the first target display, which need not be the screen
    // passed in. Without a coordinator, a target or its screen, the fallback stays.
    if (NotchCoordinator* coordinator = m_services.neighbours.coordinator()) {
        const QStringList targets = coordinator->targetDisplayUUIDs();
        if (!targets.isEmpty()) {
            if (const auto target = m_services.screens.screen(targets.first()))
                h = NotchController::notchGeometry(*target, m_settings.get(SettingsKeys::forceSimulatedNotch))
                        .expandedHeight;
        }
    }
    if (m_settings.get(SettingsKeys::showVolumeControl)) h += volumeRowHeight;
    // Centred horizontally: a screen 1440 wide starting at 0 puts the left edge at 720 - 172.5 =
    // 547.5.
    return QRectF(f.center().x() - widgetWidth / 2, f.y() + nowPlayingWidgetBottomOffset(f.height()), widgetWidth, h);
}

void LockManager::refreshWallpaperBrightness()
{
    // The panel covers the main display, so that is where the widget's backdrop is.
    const auto screen = m_services.screens.mainScreen();
    if (!screen) return;
    const auto answer = m_services.neighbours.sampleWallpaperIsNearlyWhite(*screen, nowPlayingWidgetFrame(*screen));
    // No answer keeps the last known brightness.
    if (answer) m_isWallpaperNearlyWhite.set(*answer);
}
