#include "Orvane/NowPlayingViews/MediaPlayerModel.h"

#include "Orvane/Effects/HapticFeedback.h"
#include "Orvane/Hardware/VolumeManager.h"
#include "Orvane/NowPlaying/AudioManager.h"
#include "Orvane/NowPlaying/MediaManager.h"
#include "Orvane/NowPlaying/XPCManager.h"
#include "Orvane/NowPlayingViews/MediaPlayerRules.h"
#include "Orvane/Settings/Palette.h"
#include "Orvane/Settings/SettingsKeys.h"
#include "Orvane/Settings/SettingsStore.h"
#include "Orvane/Settings/TextFormatting.h"
#include "Orvane/Status/ConnectivityManager.h"
#include "Orvane/Status/FocusManager.h"
#include "Platform/Players/Players.h"
#include "Platform/Screens/Screens.h"
#include "Platform/SystemVersion/SystemVersion.h"
#include "Runtime/Scheduler.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMetaMethod>

#include <cmath>

namespace Rules = MediaPlayerRules;

namespace {
QList<MediaPlayerModel*>& registry()
{
    static QList<MediaPlayerModel*> list;
    return list;
}

QVariantList colorList(const QList<QColor>& colors)
{
    QVariantList list;
    for (const QColor& c : colors) list.append(c);
    return list;
}

QString caseName(ControlType choice)
{
    switch (choice) {
    case ControlType::like: return QStringLiteral("like");
    case ControlType::shuffle: return QStringLiteral("shuffle");
    case ControlType::repeating: return QStringLiteral("repeating");
    case ControlType::copyLink: return QStringLiteral("copyLink");
    }
    return {};
}

QString caseName(MusicApp app)
{
    switch (app) {
    case MusicApp::music: return QStringLiteral("music");
    case MusicApp::spotify: return QStringLiteral("spotify");
    case MusicApp::system: return QStringLiteral("system");
    }
    return {};
}
}

MediaPlayerModel::MediaPlayerModel(QObject* parent) : QObject(parent)
{
    registry().append(this);
    connect(&settings(), &SettingsStore::storedValueChanged, this, &MediaPlayerModel::recompute);
    connect(&Platform::current().get<SystemVersion>(), &SystemVersion::versionChanged, this,
            &MediaPlayerModel::recompute);
    connect(&Platform::current().get<Screens>(), &Screens::screenParametersChanged, this,
            &MediaPlayerModel::recompute);
    connect(&Palette::shared(), &Palette::appearanceChanged, this, &MediaPlayerModel::appearanceChanged);
    connect(this, &MediaPlayerModel::inputsChanged, this, &MediaPlayerModel::appearanceChanged);
    recompute();
}

MediaPlayerModel::~MediaPlayerModel()
{
    cancelPendingTasks();
    m_lovePhaseTask.cancel();
    m_copyLinkPhaseTask.cancel();
    registry().removeAll(this);
}

QList<MediaPlayerModel*> MediaPlayerModel::instances() { return registry(); }

void MediaPlayerModel::setServices(const Services& services)
{
    m_services = services;
    m_servicesJoined = true;
    for (QObject* source : std::initializer_list<QObject*>{services.media, services.volume, services.focus,
                                                         services.connectivity, services.audio})
        watch(source);
    recompute();
}

void MediaPlayerModel::joinServices()
{
    if (m_servicesJoined) return;
    // Views made without the application (view tests) reach no model and draw
    // the empty player; the first read after the model exists joins them.
    MediaManager* media = MediaManager::sharedIfMade();
    if (!media) return;
    Services s;
    s.media = media;
    s.volume = &VolumeManager::shared();
    s.focus = &FocusManager::shared();
    s.connectivity = &ConnectivityManager::shared();
    s.audio = &AudioManager::shared();
    s.xpc = &XPCManager::shared();
    setServices(s);
}

// Every signal of the model re-reads the player: a change of anything a row
// draws must redraw it, as it would for a view reading the model directly.
void MediaPlayerModel::watch(QObject* source)
{
    if (!source) return;
    const QMetaMethod slot = metaObject()->method(metaObject()->indexOfSlot("recompute()"));
    const QMetaObject* meta = source->metaObject();
    for (int i = QObject::staticMetaObject.methodCount(); i < meta->methodCount(); ++i) {
        const QMetaMethod method = meta->method(i);
        if (method.methodType() == QMetaMethod::Signal) connect(source, method, this, slot);
    }
}

Scheduler& MediaPlayerModel::scheduler() const { return m_scheduler ? *m_scheduler : Scheduler::main(); }

SettingsStore& MediaPlayerModel::settings() const { return SettingsStore::shared(); }

bool MediaPlayerModel::isAtLeast26() const { return Platform::current().get<SystemVersion>().isAtLeast(26); }

std::optional<ScreenInfo> MediaPlayerModel::screen() const
{
    return m_controller ? m_controller->screen() : std::nullopt;
}

void MediaPlayerModel::setNotchController(NotchController* controller)
{
    if (m_controller == controller) return;
    for (const auto& c : m_controllerConnections) disconnect(c);
    m_controllerConnections.clear();
    m_controller = controller;
    if (controller) {
        const auto link = [&](auto signal) {
            m_controllerConnections.append(connect(controller, signal, this, &MediaPlayerModel::recompute));
        };
        link(&NotchController::isExpandedChanged);
        link(&NotchController::isExpandingChanged);
        link(&NotchController::isCollapsingChanged);
        link(&NotchController::hasOutputChanged);
        link(&NotchController::notchExpandedWidthChanged);
        link(&NotchController::gestureHorizontalProgressChanged);
        link(&NotchController::gestureHorizontalDirectionChanged);
    }
    emit inputsChanged();
    recompute();
}

QVariant MediaPlayerModel::fixedProgressSectionWidth() const
{
    return m_fixedProgressSectionWidth ? QVariant(*m_fixedProgressSectionWidth) : QVariant();
}

void MediaPlayerModel::setFixedProgressSectionWidth(const QVariant& value)
{
    bool ok = false;
    const double width = value.toDouble(&ok);
    const std::optional<double> fixed = value.isValid() && !value.isNull() && ok ? std::optional(width) : std::nullopt;
    setInput(m_fixedProgressSectionWidth, fixed);
}

QString MediaPlayerModel::form() const
{
    if (m_compactMode) return QStringLiteral("compact");
    return m_hasTranslucency ? QStringLiteral("translucent") : QStringLiteral("full");
}

bool MediaPlayerModel::isDark() const
{
    if (m_colorScheme == QLatin1String("dark")) return true;
    if (m_colorScheme == QLatin1String("light")) return false;
    return Palette::shared().isDark();
}

QColor MediaPlayerModel::primaryColor() const
{
    return Palette::shared().colorFor(QStringLiteral("OrvanePrimaryColor"), m_hasExpand || isDark());
}

void MediaPlayerModel::recompute()
{
    joinServices();
    m_artwork.set(computeArtwork());
    m_titles.set(computeTitles());
    m_waveformSlot.set(computeWaveformSlot());
    m_strip.set(computeStrip());
    m_progress.set(computeProgress());
    m_volume.set(computeVolume());
}

// artwork block

QVariantMap MediaPlayerModel::computeArtwork() const
{
    const MediaManager* media = m_services.media;
    const Track track = media ? media->currentTrack() : Track();
    const bool isPlaying = media && media->isPlaying();
    const QImage& image = m_hasTranslucency ? track.albumArt : track.albumArtBrightened;
    const QString source = m_hasTranslucency ? track.albumArtSource() : track.albumArtBrightenedSource();
    const bool hasImage = !image.isNull() && !source.isEmpty();
    const auto flags = Rules::flipFlags(m_allowsArtworkFlip, settings().get(SettingsKeys::disableAlbumArtFlip),
                                        hasImage, media && media->isFlipped());
    const auto placeholder = Rules::placeholder(m_hasTranslucency, m_blendMode);
    return {
        {QStringLiteral("hasImage"), hasImage},
        {QStringLiteral("source"), hasImage ? source : QString()},
        {QStringLiteral("identity"), hasImage ? source : QStringLiteral("no-artwork")},
        {QStringLiteral("contentRevision"), hasImage ? QVariant(0) : QVariant(placeholder.contentRevision)},
        {QStringLiteral("cornerRadius"), hasImage ? Rules::artworkCornerRadius(image.width(), image.height()) : 12.0},
        {QStringLiteral("isTransitionEnabled"), flags.isTransitionEnabled},
        {QStringLiteral("isMirrored"), flags.isMirrored},
        {QStringLiteral("scale"), Rules::artworkScale(isPlaying, m_hasTranslucency)},
        {QStringLiteral("opacity"), Rules::artworkOpacity(isPlaying, m_hasTranslucency, hasImage)},
        {QStringLiteral("blendMode"), hasImage ? Rules::normal : m_blendMode},
        {QStringLiteral("placeholderFill"), placeholder.fill},
        {QStringLiteral("placeholderBrightness"), placeholder.brightness},
        {QStringLiteral("isPlaying"), isPlaying},
    };
}

// titles

QVariantMap MediaPlayerModel::computeTitles() const
{
    const MediaManager* media = m_services.media;
    const Track track = media ? media->currentTrack() : Track();
    const bool isPlaying = media && media->isPlaying();
    const QString title = Rules::displayTitle(track, settings().get(SettingsKeys::hideSongTitleExtras));
    const QString artist = Rules::displayArtist(track.artist);
    const QString symbol = Rules::titleSymbol(settings().get(SettingsKeys::songTitleBadge), track, isAtLeast26());
    const QString key = Rules::placeholderTitleKey(isPlaying);
    const QString measurementKey = QStringList{title, artist, symbol}.join(QChar(0x1f));
    if (measurementKey != m_measurementKey && !m_measurePending) {
        m_measurePending = true;
        // The measurement runs as its own task; until it lands the marquees keep
        // the widths they had.
        scheduler().post([self = QPointer(const_cast<MediaPlayerModel*>(this))] {
            if (self) self->measureTitles();
        });
    }
    return {
        {QStringLiteral("displayTitle"), title},
        {QStringLiteral("displayArtist"), artist},
        {QStringLiteral("hasTitle"), !track.title.isEmpty()},
        {QStringLiteral("titleRow"), !track.title.isEmpty() ? QStringLiteral("marquee") : key.mid(6)},
        {QStringLiteral("placeholderText"), qtTrId(key.toLatin1().constData())},
        {QStringLiteral("isPlaying"), isPlaying},
        {QStringLiteral("titleSymbol"), symbol},
        {QStringLiteral("titleSymbolPadding"), Rules::titleSymbolPadding(symbol)},
        {QStringLiteral("isFormatBadge"), Rules::isFormatBadge(symbol)},
        {QStringLiteral("cycleTime"), Rules::marqueeCycleTime(m_measuredTitleTextWidth, m_measuredArtistTextWidth)},
    };
}

void MediaPlayerModel::measureTitles()
{
    m_measurePending = false;
    const MediaManager* media = m_services.media;
    const Track track = media ? media->currentTrack() : Track();
    const QString title = Rules::displayTitle(track, settings().get(SettingsKeys::hideSongTitleExtras));
    const QString artist = Rules::displayArtist(track.artist);
    const QString symbol = Rules::titleSymbol(settings().get(SettingsKeys::songTitleBadge), track, isAtLeast26());
    m_measurementKey = QStringList{title, artist, symbol}.join(QChar(0x1f));
    m_measuredTitleTextWidth =
        Rules::measuredTitleWidth(TextFormatting::size(title, 13.5, QFont::DemiBold, 0.05).width(), symbol);
    m_measuredArtistTextWidth = TextFormatting::size(artist, 13, QFont::Medium, 0.05).width();
    m_titles.set(computeTitles());
}

// waveform slot

QVariantMap MediaPlayerModel::computeWaveformSlot() const
{
    const MediaManager* media = m_services.media;
    const Track track = media ? media->currentTrack() : Track();
    const bool isPlaying = media && media->isPlaying();
    const FocusManager* focus = m_services.focus;
    const auto modeIdentifier = settings().get(SettingsKeys::replaceWaveformDuringFocusModeIdentifier);
    const bool hasMode = focus && focus->focusMode().has_value();
    const bool showsFocus = Rules::showsFocusSymbol(
        settings().get(SettingsKeys::enableFocus), settings().get(SettingsKeys::replaceWaveformDuringFocus),
        focus && focus->isFocus(), hasMode, focus && focus->isActiveMode(modeIdentifier));
    const QString symbol = hasMode ? focus->focusMode()->symbol : QString();
    const bool authorized = m_services.audio
        && m_services.audio->authorizationStatus() == AudioManager::AudioPermissionStatus::authorized;
    const bool hasArtwork = !track.albumArt.isNull() && !track.albumArtSource().isEmpty();
    return {
        {QStringLiteral("showsFocusSymbol"), showsFocus},
        {QStringLiteral("focusIdentifier"), hasMode ? focus->focusMode()->identifier : QString()},
        {QStringLiteral("focusSymbol"), symbol},
        {QStringLiteral("focusSymbolCacheKey"), symbol.isEmpty() ? QString() : Rules::focusSymbolCacheKey(symbol)},
        {QStringLiteral("focusOffset"),
         Rules::focusSymbolOffset(screen(), settings().get(SettingsKeys::forceSimulatedNotch))},
        {QStringLiteral("focusTint"), Rules::focusTint(m_hasTranslucency, track.colors)},
        // The symbol shows the artwork through it, or is tinted without one.
        {QStringLiteral("cutsOut"), !m_hasTranslucency && hasArtwork},
        {QStringLiteral("opacity"), Rules::waveformSlotOpacity(track.title, isPlaying)},
        {QStringLiteral("isPlaying"), isPlaying},
        {QStringLiteral("isPaused"), m_hasExpand && !(m_controller && m_controller->isExpanded())},
        {QStringLiteral("color"), Rules::waveformColor(m_hasTranslucency, track.colors)},
        {QStringLiteral("artworkSource"), m_hasTranslucency || !hasArtwork ? QString() : track.albumArtSource()},
        {QStringLiteral("audioSourceRevision"), media ? media->songChangeToken() : 0},
        {QStringLiteral("usesLiveSpectrum"), settings().get(SettingsKeys::useLiveWaveform) && authorized},
    };
}

// control strip

QVariantMap MediaPlayerModel::computeStrip() const
{
    const MediaManager* media = m_services.media;
    const bool isPlaying = media && media->isPlaying();
    const double p = m_controller ? m_controller->gestureHorizontalProgress() : 0;
    const NotchSwipeDirection direction
        = m_controller ? m_controller->gestureHorizontalDirection() : NotchSwipeDirection::left;
    const bool swiping = p != 0;
    const MusicApp app = settings().get(SettingsKeys::musicApp);
    const ControlType choice = settings().get(SettingsKeys::controlChoice);
    const std::optional<double> speed = media ? media->playbackSpeed() : std::nullopt;
    const bool normalSpeed = Rules::isNormalSpeed(speed);
    const bool isLoved = media && media->isLoved();
    const auto look = Rules::extraControlLook(choice, app, media && media->isMusicAppRunning(), media && media->canLove(),
                                              media && media->isShuffleAvailable(), media && media->shareUrl().has_value());
    QString outputSymbol;
    if (m_services.connectivity && m_services.connectivity->virtualDevice())
        outputSymbol = m_services.connectivity->symbolName();
    const bool showsSnapshot = Rules::showsStripSnapshot(
        m_hasExpand, m_controller && m_controller->isExpanding(), m_controller && m_controller->isCollapsing(),
        m_hasStripSnapshot, m_hasStripSnapshot);
    return {
        {QStringLiteral("showsSnapshot"), showsSnapshot},
        {QStringLiteral("horizontalPadding"),
         Rules::stripHorizontalPadding(m_compactMode, screen(), settings().get(SettingsKeys::forceSimulatedNotch))},
        {QStringLiteral("isPlaying"), isPlaying},
        {QStringLiteral("playPauseSymbol"), Rules::playPauseSymbol(isPlaying)},
        {QStringLiteral("playPauseEnabled"), Rules::playPauseEnabled(p)},
        {QStringLiteral("previousEnabled"),
         Rules::previousEnabled(!media || media->hasPreviousSkip(), direction, p)},
        {QStringLiteral("nextEnabled"), Rules::nextEnabled(!media || media->hasNextSkip(), direction, p)},
        {QStringLiteral("previousNudge"), Rules::previousNudge(direction, p, media && media->hasRewind())},
        {QStringLiteral("nextNudge"), Rules::nextNudge(direction, p, media && media->hasFastForward())},
        {QStringLiteral("swipeLeftProgress"), swiping && direction == NotchSwipeDirection::left ? p : 0.0},
        {QStringLiteral("swipeRightProgress"), swiping && direction == NotchSwipeDirection::right ? p : 0.0},
        {QStringLiteral("hasRewind"), media && media->hasRewind()},
        {QStringLiteral("hasFastForward"), media && media->hasFastForward()},
        {QStringLiteral("previousTrigger"), media && media->previousTrigger()},
        {QStringLiteral("nextTrigger"), media && media->nextTrigger()},
        {QStringLiteral("showsSpeed"), Rules::showsSpeedControl(speed, app, media && media->hasPlaybackSpeed())},
        {QStringLiteral("speedLabel"), speed ? Rules::playbackSpeedText(*speed, isAtLeast26()) : QString()},
        {QStringLiteral("speedValue"), speed ? *speed : 0.0},
        {QStringLiteral("isNormalSpeed"), normalSpeed},
        {QStringLiteral("speedGlow"), normalSpeed ? 0.0 : 6.0},
        {QStringLiteral("speedCrossOffset"), speed && *speed == 1.0 ? -1.5 : 0.5},
        {QStringLiteral("musicApp"), caseName(app)},
        {QStringLiteral("controlChoice"), caseName(choice)},
        {QStringLiteral("extraOpacity"), look.opacity},
        {QStringLiteral("extraEnabled"), look.enabled},
        {QStringLiteral("extraHitTesting"), look.hitTesting},
        {QStringLiteral("likeSymbol"), Rules::likeSymbol(app, isLoved)},
        {QStringLiteral("isLoved"), isLoved},
        {QStringLiteral("isShuffled"), media && media->isShuffled()},
        {QStringLiteral("isRepeating"), media && media->isRepeating()},
        {QStringLiteral("isRepeatingOne"), media && media->isRepeatingOne()},
        {QStringLiteral("loveTrigger"), m_loveTrigger},
        {QStringLiteral("copyLinkTrigger"), m_copyLinkTrigger},
        {QStringLiteral("lovePhase"), m_lovePhase},
        {QStringLiteral("copyLinkPhase"), m_copyLinkPhase},
        {QStringLiteral("outputOn"), m_hasExpand && m_controller && m_controller->hasOutput()},
        {QStringLiteral("outputHitTesting"), m_hasExpand},
        {QStringLiteral("outputSymbol"), outputSymbol},
        {QStringLiteral("outputSymbolCacheKey"),
         outputSymbol.isEmpty() ? QString() : Rules::outputSymbolCacheKey(outputSymbol, m_compactMode)},
    };
}

// progress and volume rows

QVariantMap MediaPlayerModel::computeProgress() const
{
    const MediaManager* media = m_services.media;
    const ColorStyle style = settings().get(SettingsKeys::progressStyle);
    const Track track = media ? media->currentTrack() : Track();
    const double expandedWidth = m_controller ? m_controller->notchExpandedWidth() : 0;
    return {
        {QStringLiteral("isLive"), media && media->isLive()},
        {QStringLiteral("value"), media ? media->seekerPosition() : 0.0},
        {QStringLiteral("upper"), Rules::progressUpperBound(media ? media->trackDuration() : 0.0)},
        {QStringLiteral("songChangeToken"), media ? media->songChangeToken() : 0},
        {QStringLiteral("fillColors"), colorList(Rules::progressFillColors(style, m_hasTranslucency, track.colors))},
        {QStringLiteral("disableGradient"), style != ColorStyle::gradient},
        {QStringLiteral("width"), Rules::progressWidth(m_fixedProgressSectionWidth, expandedWidth)},
        {QStringLiteral("liveText"), qtTrId("media.live").toUpper()},
    };
}

QVariantMap MediaPlayerModel::computeVolume() const
{
    const VolumeManager* volume = m_services.volume;
    const bool showVolumeControl = settings().get(SettingsKeys::showVolumeControl);
    return {
        {QStringLiteral("placed"), Rules::volumeRowPlaced(m_compactMode, m_hasExpand, showVolumeControl)},
        {QStringLiteral("hasContent"),
         Rules::volumeRowHasContent(m_controller && m_controller->hasOutput(), m_hasExpand, showVolumeControl)},
        {QStringLiteral("value"), volume ? double(std::clamp(volume->volume(), 0.0f, 1.0f)) : 0.0},
        {QStringLiteral("canControlVolume"), volume && volume->canControlVolume()},
    };
}

// presses

void MediaPlayerModel::togglePlayPause()
{
    MediaManager* media = m_services.media;
    // The player choice as it stands at the press; the model flips the symbol
    // when it reports the new state.
    const MusicApp app = settings().get(SettingsKeys::musicApp);
    if (m_commands.togglePlayPause) {
        m_commands.togglePlayPause(app);
        return;
    }
    if (!media) return;
    QPointer<PlayerLink> music(media->music());
    QPointer<PlayerLink> spotify(media->spotify());
    scheduler().post([target = QPointer(media), app, music, spotify] {
        if (target) target->playPause(app, music.data(), spotify.data());
    });
}

void MediaPlayerModel::performSkip(bool next)
{
    MediaManager* media = m_services.media;
    if (next) {
        if (m_commands.nextTrack) m_commands.nextTrack();
        else if (media) media->nextTrack();
        if (media) media->setNextTrigger(!media->nextTrigger());
    } else {
        if (m_commands.previousTrack) m_commands.previousTrack();
        else if (media) media->previousTrack();
        if (media) media->setPreviousTrigger(!media->previousTrigger());
    }
}

void MediaPlayerModel::cyclePlaybackSpeed()
{
    MediaManager* media = m_services.media;
    if (!media || !media->playbackSpeed()) return;
    const auto send = [this](double rate) {
        if (m_commands.setPlaybackRate) return m_commands.setPlaybackRate(rate);
        HelperLink* helper = m_services.xpc ? m_services.xpc->connection() : nullptr;
        return helper && helper->setPlaybackRate(rate);
    };
    const auto next = Rules::nextPlaybackRate(*media->playbackSpeed(), isAtLeast26());
    if (!next) {
        // A rate of no list entry goes back to normal speed; the model shows it
        // when the source reports it.
        send(1.0);
        return;
    }
    // The label shows only a rate that reached the helper.
    if (send(*next)) media->setPlaybackSpeed(*next);
}

TaskHandle MediaPlayerModel::scheduleControlHaptic(double delay)
{
    return scheduler().after(delay, [self = QPointer(this)] {
        if (!self || !self->settings().get(SettingsKeys::enableHaptics)) return;
        HapticFeedback::shared().perform(HapticFeedback::Pattern::levelChange, true, 0.1);
    });
}

void MediaPlayerModel::startPhases(int MediaPlayerModel::*phase, TaskHandle MediaPlayerModel::*task,
                                   Rules::PhasePauses pauses)
{
    (this->*task).cancel();
    this->*phase = 1;
    (this->*task) = scheduler().after(pauses.intoSecond, [self = QPointer(this), phase, task, pauses] {
        if (!self) return;
        self->*phase = 2;
        self->recompute();
        (self->*task) = self->scheduler().after(pauses.intoRest, [self, phase] {
            if (!self) return;
            self->*phase = 0;
            self->recompute();
        });
    });
}

void MediaPlayerModel::pressExtraControl()
{
    MediaManager* media = m_services.media;
    switch (settings().get(SettingsKeys::controlChoice)) {
    case ControlType::like:
        if (m_commands.toggleLoved) m_commands.toggleLoved();
        else if (media) media->toggleLoved();
        m_loveTrigger = !m_loveTrigger;
        startPhases(&MediaPlayerModel::m_lovePhase, &MediaPlayerModel::m_lovePhaseTask, Rules::lovePhasePauses);
        m_loveDebounce.cancel();
        if (media && media->isLoved()) m_loveDebounce = scheduleControlHaptic(Rules::loveHapticDelay);
        break;
    case ControlType::shuffle:
        if (m_commands.toggleShuffle) m_commands.toggleShuffle();
        else if (media) media->toggleShuffle();
        m_controlDebounce.cancel();
        if (media && media->isShuffled()) m_controlDebounce = scheduleControlHaptic(Rules::toggleHapticDelay);
        break;
    case ControlType::repeating:
        if (m_commands.toggleRepeat) m_commands.toggleRepeat();
        else if (media) media->toggleRepeat();
        m_controlDebounce.cancel();
        if (media && media->isRepeating()) m_controlDebounce = scheduleControlHaptic(Rules::toggleHapticDelay);
        break;
    case ControlType::copyLink:
        m_copyDebounce.cancel();
        m_copyLinkTrigger = !m_copyLinkTrigger;
        startPhases(&MediaPlayerModel::m_copyLinkPhase, &MediaPlayerModel::m_copyLinkPhaseTask,
                    Rules::copyLinkPhasePauses);
        if (media && media->shareUrl()) {
            if (QClipboard* clipboard = QGuiApplication::clipboard()) {
                clipboard->clear();
                clipboard->setText(*media->shareUrl());
            }
        }
        m_copyDebounce = scheduleControlHaptic(Rules::copyHapticDelay);
        break;
    }
    recompute();
}

void MediaPlayerModel::toggleOutput()
{
    if (!m_hasExpand || !m_controller) return;
    m_controller->setOutputVisible(!m_controller->hasOutput(), false);
}

void MediaPlayerModel::openSourceApp()
{
    if (m_commands.openSourceApp) m_commands.openSourceApp();
    else if (m_services.media) m_services.media->openSourceApp();
}

void MediaPlayerModel::progressValueEdited(double seconds)
{
    if (m_services.media && std::isfinite(seconds)) m_services.media->setSeekerPosition(seconds);
}

void MediaPlayerModel::progressEditingChanged(bool editing)
{
    MediaManager* media = m_services.media;
    if (!media) return;
    media->setIsDraggingSlider(editing);
    if (editing) return;
    // The slider wrote the position before it reported the end, so the seek
    // sends where the user let go or tapped.
    scheduler().post([self = QPointer(this)] {
        if (!self) return;
        if (self->m_commands.seek) self->m_commands.seek();
        else if (self->m_services.media) self->m_services.media->seek();
    });
}

void MediaPlayerModel::volumeValueWritten(double level)
{
    // The slider's binding: the shown level follows at once; the device is
    // written by the calls below.
    if (VolumeManager* volume = m_services.volume; volume && std::isfinite(level))
        volume->apply(float(std::clamp(level, 0.0, 1.0)), level <= 0);
}

void MediaPlayerModel::volumeValueChanged(double level)
{
    VolumeManager* volume = m_services.volume;
    if (!volume || !volume->isDraggingSlider()) return;
    if (m_commands.setVolume) m_commands.setVolume(float(level));
    else volume->setVolume(float(level));
}

void MediaPlayerModel::volumeEditingChanged(bool editing)
{
    VolumeManager* volume = m_services.volume;
    if (!volume) return;
    volume->setIsDraggingSlider(editing);
    if (editing) return;
    // The final value is written once more when the gesture ends.
    if (m_commands.setVolume) m_commands.setVolume(volume->volume());
    else volume->setVolume(volume->volume());
}

void MediaPlayerModel::cancelPendingTasks()
{
    m_loveDebounce.cancel();
    m_controlDebounce.cancel();
    m_copyDebounce.cancel();
    m_loveDebounce = {};
    m_controlDebounce = {};
    m_copyDebounce = {};
}

bool MediaPlayerModel::hasPendingHaptic() const
{
    const auto pending = [](const TaskHandle& h) { return h.isValid() && !h.isFinished(); };
    return pending(m_loveDebounce) || pending(m_controlDebounce) || pending(m_copyDebounce);
}

void MediaPlayerModel::registerPart(const QString& name, QQuickItem* item) { m_parts.insert(name, item); }
