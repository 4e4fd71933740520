#pragma once

#include "Orvane/Notch/NotchSwipeDirection.h"
#include "Orvane/NowPlaying/Track.h"
#include "Orvane/Settings/SettingsEnums.h"

#include <QColor>
#include <QList>
#include <QString>

#include <optional>

struct ScreenInfo;

// The numbers and choices of the media player, its titles, waveform slot,
// control strip, speed and extra controls, play/pause button and progress row.
// Pure functions of their arguments, so each rule is tested by a table.
namespace MediaPlayerRules {

// Blend modes as the views name them.
inline const QString normal = QStringLiteral("normal");
inline const QString plusLighter = QStringLiteral("plusLighter");
inline const QString plusDarker = QStringLiteral("plusDarker");

// Artwork block.
double artworkCornerRadius(double width, double height);
struct FlipFlags {
    bool isTransitionEnabled = true;
    bool isMirrored = false;
};
FlipFlags flipFlags(bool allowsArtworkFlip, bool disableAlbumArtFlip, bool hasImage, bool isFlipped);
// Paused artwork shrinks and dims unless the player is translucent; the
// placeholder (no image) keeps its opacity but still shrinks.
double artworkScale(bool isPlaying, bool hasTranslucency);
double artworkOpacity(bool isPlaying, bool hasTranslucency, bool hasImage);
struct Placeholder {
    QColor fill;
    double brightness = 0;
    QString contentRevision;
};
Placeholder placeholder(bool hasTranslucency, const QString& blendMode);

// Control strip slot: the still image only while the notch changes size and
// the image with its size is at hand.
bool showsStripSnapshot(bool hasExpand, bool isExpanding, bool isCollapsing, bool hasImage, bool hasSize);
double progressWidth(std::optional<double> fixedWidth, double notchExpandedWidth);

// Volume row: whether the row is placed, and whether it holds the slider.
bool volumeRowPlaced(bool compactMode, bool hasExpand, bool showVolumeControl);
bool volumeRowHasContent(bool hasOutput, bool hasExpand, bool showVolumeControl);

// Titles.
QString displayTitle(const Track& track, bool hideSongTitleExtras);
QString displayArtist(const QString& artist);
QString titleSymbol(NowPlayingTitleBadge badge, const Track& track, bool isAtLeast26);
bool isFormatBadge(const QString& symbol);
double titleSymbolPadding(const QString& symbol);
// Badges are square symbols at 11 pt; one the map lacks counts as 11 too.
double titleSymbolWidth(const QString& symbol);
double measuredTitleWidth(double textWidth, const QString& symbol);
// One period for both marquees, so their loops run in step.
double marqueeCycleTime(double measuredTitleWidth, double measuredArtistWidth);
// "media.noTitle" while playing, "media.notPlaying" otherwise.
QString placeholderTitleKey(bool isPlaying);

// Waveform slot.
bool showsFocusSymbol(bool enableFocus, bool replaceWaveformDuringFocus, bool isFocus, bool hasFocusMode,
                      bool isActiveMode);
bool hasCameraHousing(const std::optional<ScreenInfo>& screen);
double focusSymbolOffset(const std::optional<ScreenInfo>& screen, bool forceSimulatedNotch);
double waveformSlotOpacity(const QString& rawTitle, bool isPlaying);
QColor waveformColor(bool hasTranslucency, const QList<QColor>& colors);
QColor focusTint(bool hasTranslucency, const QList<QColor>& colors);
// name|16.0|<semibold>|2|true: the key of the slot's symbol in the shared cache.
QString focusSymbolCacheKey(const QString& symbol);
QString outputSymbolCacheKey(const QString& symbol, bool compactMode);

// Control strip.
double stripHorizontalPadding(bool compactMode, const std::optional<ScreenInfo>& screen, bool forceSimulatedNotch);
bool previousEnabled(bool hasPreviousSkip, NotchSwipeDirection direction, double progress);
bool nextEnabled(bool hasNextSkip, NotchSwipeDirection direction, double progress);
double previousNudge(NotchSwipeDirection direction, double progress, bool hasRewind);
double nextNudge(NotchSwipeDirection direction, double progress, bool hasFastForward);
bool showsSpeedControl(std::optional<double> playbackSpeed, MusicApp musicApp, bool hasPlaybackSpeed);

// Playback speed.
QList<double> playbackRates(bool isAtLeast26);
QString playbackSpeedText(double rate, bool isAtLeast26);
// The list entry a rate stands for. A rate that went through single precision
// on its way (1.2999999523) is still the entry it was meant to be.
std::optional<int> rateIndex(double rate, bool isAtLeast26);
// The rate after `rate`; nullopt for a rate of no list entry.
std::optional<double> nextPlaybackRate(double rate, bool isAtLeast26);
bool isNormalSpeed(std::optional<double> playbackSpeed);

// Extra control.
struct ExtraControlLook {
    double opacity = 1;
    bool enabled = true;
    bool hitTesting = true;
};
ExtraControlLook extraControlLook(ControlType choice, MusicApp musicApp, bool isMusicAppRunning, bool canLove,
                                  bool isShuffleAvailable, bool hasShareUrl);
QString likeSymbol(MusicApp musicApp, bool isLoved);
// Seconds from a press to its haptic confirmation.
inline constexpr double loveHapticDelay = 0.45;
inline constexpr double toggleHapticDelay = 0.25;
inline constexpr double copyHapticDelay = 0.5;
// The favourite and copy-link icons step through the phases 1, 2 and back to 0
// on each press; a step ends when its slowest spring has run its duration
// after its delay. Favourite: response 0.4 into 1; 0.1 + 0.35 into 2.
// Copy link: 0.3 into 1; 0.05 + 0.3 into 2.
struct PhasePauses {
    double intoSecond = 0;   // from phase 1 to phase 2
    double intoRest = 0;     // from phase 2 back to 0
};
inline constexpr PhasePauses lovePhasePauses{0.4, 0.45};
inline constexpr PhasePauses copyLinkPhasePauses{0.3, 0.35};

// Play/pause.
bool playPauseEnabled(double gestureHorizontalProgress);
QString playPauseSymbol(bool isPlaying);

// Progress section.
double progressUpperBound(double trackDuration);
// WCAG 2.x relative luminance, rounded half away from zero to three decimals.
double relativeLuminance(const QColor& color);
QList<QColor> progressFillColors(ColorStyle style, bool hasTranslucency, const QList<QColor>& colors);

}
