#include "Orvane/NotchViews/NotchQuickPeekModel.h"

#include "Orvane/NotchViews/NotchLiveActivitiesMetrics.h"
#include "Orvane/NotchViews/NotchMediaControls.h"
#include "Orvane/NotchViews/NotchQuickPeekMetrics.h"
#include "Orvane/Settings/SettingsKeys.h"
#include "Runtime/NotifySignals.h"

#include <QMetaProperty>

using namespace NotchQuickPeekMetrics;

NotchQuickPeekModel::NotchQuickPeekModel(QObject* parent) : QObject(parent) {}

void NotchQuickPeekModel::setMediaControls(NotchMediaControls* media)
{
    disconnect(m_mediaConnection);
    m_media = media;
    m_mediaConnection =
        connect(&this->media(), &NotchMediaControls::nowPlayingChanged, this, &NotchQuickPeekModel::recompute);
}

NotchMediaControls& NotchQuickPeekModel::media() const { return m_media ? *m_media : NotchMediaControls::shared(); }

void NotchQuickPeekModel::setController(NotchController* controller)
{
    if (m_controller == controller) return;
    for (const auto& connection : std::as_const(m_connections)) disconnect(connection);
    m_connections.clear();
    m_controller = controller;
    if (controller) {
        m_connections << connectEveryNotifySignal(controller, this, "recompute()");
        SettingsStore& settings = controller->settings();
        m_connections << settings.subscribe(SettingsKeys::notchAdjustedWidth, this,
                                            [this](double, double) { recompute(); });
        m_connections << settings.subscribe(SettingsKeys::hideSongTitleExtras, this,
                                            [this](bool, bool) { recompute(); });
        if (!m_mediaConnection) setMediaControls(m_media);
    }
    emit controllerChanged();
    recompute();
}

void NotchQuickPeekModel::recompute()
{
    if (!m_controller) return;
    const NotchController& c = *m_controller;
    SettingsStore& settings = c.settings();
    const auto screen = c.screen();
    const bool housing = screen && NotchController::screenHasNotch(*screen);
    const double setting = settings.get(SettingsKeys::notchAdjustedWidth);
    const double adjusted = adjustedNotchWidth(housing, setting);
    const double p = peekWidth(c.notchWidth(), adjusted, c.quickPeekExtraWidth());
    const bool adjusting = c.quickPeek() == NotchController::QuickPeek::isAdjusting;
    const Press pressed = press(c.isElevated(), c.isPressed());

    NotchMediaControls& m = media();
    const Track track = m.currentTrack();
    const bool podcast = m.isPodcast();
    const bool live = m.isLive();
    m_peek.set({
        {"kind", QString::fromLatin1(NotchController::caseName(c.quickPeek()))},
        {"frameWidth", frameWidth(adjusting, c.notchWidth(), adjusted, p)},
        {"peekWidth", p},
        {"offsetY", pressed.offsetY},
        {"scale", pressed.scale},
        {"hitTesting", c.isQuickPeeking()},
        {"adjustmentText", NotchLiveActivitiesMetrics::adjustmentText(setting)},
        {"trackText", trackText(track.title, track.titleWithoutExtras(), track.artist,
                                settings.get(SettingsKeys::hideSongTitleExtras))},
        {"trackSymbol", trackSymbol(podcast, live)},
        {"trackSymbolPadding", trackSymbolPadding(podcast, live)},
    });
}
