/*
 * Turns playback state, settings and screen facts into the sizes, opacities, colours, symbols and
 * flags that the player draws. Nothing is stored between calls and no call order is needed, but
 * some rules build on others: measuredTitleWidth adds the width and padding of the badge symbol,
 * nextPlaybackRate finds its place through rateIndex, and the screen rules share hasCameraHousing.
 * An empty list, empty string or nullopt is a regular answer meaning "none", so callers have to
 * handle it.
 */
#include "Orvane/NowPlayingViews/MediaPlayerRules.h"

#include "Orvane/Notch/NotchSwipeDirection.h"
#include "Orvane/Settings/SymbolImage.h"
#include "Platform/Screens/Screens.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace MediaPlayerRules {

namespace {
QColor systemGray(double opacity)
{
    QColor gray = Track::fallbackColor();
    gray.setAlphaF(float(opacity));
    return gray;
}
// A translucent player drawn with plus-darker (or normal) gets the light placeholder.
bool lightPlaceholder(bool hasTranslucency, const QString& blendMode)
{
    return hasTranslucency && blendMode != plusLighter;
}
}

// artwork block

double artworkCornerRadius(double width, double height)
{
    // The height is a divisor below, so a zero, negative or non-finite size takes the radius of a
    // square cover.
    if (height <= 0 || !std::isfinite(height) || !std::isfinite(width)) return 12;
    if (std::abs(width / height - 1) < 0.01) return 12;
    // A wide cover gets a smaller radius: 160 by 90 gives 12 * 90 / 160 = 6.75. A tall one, 90 by
    // 160, would give 21.3 and is held at 12.
    return std::min(12 * height / width, 12.0);
}

FlipFlags flipFlags(bool allowsArtworkFlip, bool disableAlbumArtFlip, bool hasImage, bool isFlipped)
{
    FlipFlags flags;
    flags.isTransitionEnabled = allowsArtworkFlip && !disableAlbumArtFlip;
    // A flipped state is ignored while flips are off or there is no image to mirror.
    flags.isMirrored = hasImage && flags.isTransitionEnabled && isFlipped;
    return flags;
}

double artworkScale(bool isPlaying, bool hasTranslucency) { return isPlaying || hasTranslucency ? 1.0 : 0.85; }

double artworkOpacity(bool isPlaying, bool hasTranslucency, bool hasImage)
{
    return hasTranslucency || isPlaying || !hasImage ? 1.0 : 0.6;
}

Placeholder placeholder(bool hasTranslucency, const QString& blendMode)
{
    const bool light = lightPlaceholder(hasTranslucency, blendMode);
    Placeholder p;
    // The revision below is the exact opposite of light: "true" goes with black, "false" with
    // white. A change to lightPlaceholder must be made there too.
    p.fill = light ? QColor(Qt::white) : QColor(Qt::black);
    p.brightness = light ? 0.16 : 0.08;
    // Changes exactly when the colours above change, so the flip redraws them.
    p.contentRevision = !hasTranslucency || blendMode == plusLighter ? QStringLiteral("true") : QStringLiteral("false");
    return p;
}

bool showsStripSnapshot(bool hasExpand, bool isExpanding, bool isCollapsing, bool hasImage, bool hasSize)
{
    return hasExpand && (isExpanding || isCollapsing) && hasImage && hasSize;
}

double progressWidth(std::optional<double> fixedWidth, double notchExpandedWidth)
{
    // A fixed width wins; otherwise 42 comes off the notch, so 400 gives 358.
    const double width = fixedWidth ? *fixedWidth : notchExpandedWidth - 42;
    // The finite test is needed because max alone would let infinity through. A notch narrower
    // than 43 also ends at 1, so the width is never zero or negative.
    return std::isfinite(width) ? std::max(1.0, width) : 1.0;
}

bool volumeRowPlaced(bool compactMode, bool hasExpand, bool showVolumeControl)
{
    return !compactMode && (hasExpand || showVolumeControl);
}

bool volumeRowHasContent(bool hasOutput, bool hasExpand, bool showVolumeControl)
{
    // The order matters: an output gives content whatever the setting says, while an expandable
    // player without one keeps its row empty even when volumeRowPlaced has placed it.
    if (hasOutput) return true;
    if (hasExpand) return false;
    return showVolumeControl;
}

// titles

QString displayTitle(const Track& track, bool hideSongTitleExtras)
{
    return hideSongTitleExtras ? track.titleWithoutExtras() : track.title;
}

QString displayArtist(const QString& artist)
{
    QString text = artist;
    // Removes the text wherever it occurs, not just at the end; "Name - Topic" becomes "Name".
    // Trimming comes last so that no space is left at the edges.
    text.remove(QStringLiteral(" - Topic"), Qt::CaseSensitive);
    return text.trimmed();
}

QString titleSymbol(NowPlayingTitleBadge badge, const Track& track, bool isAtLeast26)
{
    const auto explicitBadge = [&] { return track.isExplicit ? QStringLiteral("e.square.fill") : QString(); };
    switch (badge) {
    case NowPlayingTitleBadge::none: return {};
    case NowPlayingTitleBadge::explicit_: return explicitBadge();
    case NowPlayingTitleBadge::format:
        // Before 26 the format choice falls back to the explicit badge. From 26 on it ignores
        // explicit, and Atmos is tested first, so a track that is both Atmos and lossless shows
        // the Dolby symbol.
        if (!isAtLeast26) return explicitBadge();
        if (track.isDolbyAtmos) return QStringLiteral("dolby.logo");
        if (track.isLossless) return QStringLiteral("apple.music.lossless");
        return {};
    }
    // Reached only by a badge value that matches no case, since each case returns.
    return {};
}

bool isFormatBadge(const QString& symbol)
{
    return symbol == QLatin1String("apple.music.lossless") || symbol == QLatin1String("dolby.logo");
}

double titleSymbolPadding(const QString& symbol) { return isFormatBadge(symbol) ? 4.5 : 3.5; }

double titleSymbolWidth(const QString& symbol) { return symbol.isEmpty() ? 0 : 11; }

double measuredTitleWidth(double textWidth, const QString& symbol)
{
    // The padding counts whether or not there is a badge.
    return textWidth + titleSymbolWidth(symbol) + titleSymbolPadding(symbol);
}

double marqueeCycleTime(double measuredTitleWidth, double measuredArtistWidth)
{
    // The longer line sets the period for both: widths of 300 and 120 give 10.
    return std::max(measuredTitleWidth, measuredArtistWidth) / 30;
}

QString placeholderTitleKey(bool isPlaying)
{
    return isPlaying ? QStringLiteral("media.noTitle") : QStringLiteral("media.notPlaying");
}

// waveform slot

bool showsFocusSymbol(bool enableFocus, bool replaceWaveformDuringFocus, bool isFocus, bool hasFocusMode,
                      bool isActiveMode)
{
    return enableFocus && replaceWaveformDuringFocus && isFocus && hasFocusMode && isActiveMode;
}

bool hasCameraHousing(const std::optional<ScreenInfo>& screen) { return screen && screenHasCameraHousing(*screen); }

double focusSymbolOffset(const std::optional<ScreenInfo>& screen, bool forceSimulatedNotch)
{
    // A simulated notch counts only when there is a screen; with none the offset is -0.5 whatever
    // the flag says.
    if (hasCameraHousing(screen) || (screen && forceSimulatedNotch)) return 0;
    return -0.5;
}

double waveformSlotOpacity(const QString& rawTitle, bool isPlaying) { return !rawTitle.isEmpty() || isPlaying ? 1 : 0.5; }

QColor waveformColor(bool hasTranslucency, const QList<QColor>& colors)
{
    if (hasTranslucency) return systemGray(0.65);
    // first() needs a non-empty list, so the emptiness test has to stay ahead of it.
    return colors.isEmpty() ? systemGray(0.8) : colors.first();
}

QColor focusTint(bool hasTranslucency, const QList<QColor>& colors)
{
    // Unlike waveformColor, the grey is 0.65 for a missing colour as well as for translucency.
    return hasTranslucency || colors.isEmpty() ? systemGray(0.65) : colors.first();
}

QString focusSymbolCacheKey(const QString& symbol)
{
    return SymbolImages::cacheKey(symbol, 16, QFont::DemiBold, 2, true);
}

QString outputSymbolCacheKey(const QString& symbol, bool compactMode)
{
    return SymbolImages::cacheKey(symbol, compactMode ? 14 : 18, QFont::Medium, 2, true);
}

// control strip

double stripHorizontalPadding(bool compactMode, const std::optional<ScreenInfo>& screen, bool forceSimulatedNotch)
{
    // Compact mode and a missing screen are settled first, so a compact strip keeps its 3 even on
    // a display with a camera housing.
    if (compactMode || !screen) return 3;
    if (hasCameraHousing(screen)) return 0;
    return forceSimulatedNotch ? 0 : 3;
}

bool previousEnabled(bool hasPreviousSkip, NotchSwipeDirection direction, double progress)
{
    // A right swipe past the halfway point disables the button; exactly 0.5 still leaves it
    // enabled. nextEnabled mirrors this for left swipes.
    return hasPreviousSkip && !(direction == NotchSwipeDirection::right && progress > 0.5);
}

bool nextEnabled(bool hasNextSkip, NotchSwipeDirection direction, double progress)
{
    return hasNextSkip && !(direction == NotchSwipeDirection::left && progress > 0.5);
}

double previousNudge(NotchSwipeDirection direction, double progress, bool hasRewind)
{
    // The shift grows with the swipe: progress 0.5 to the left gives -1.75. A player with rewind
    // does not move here.
    return direction == NotchSwipeDirection::left && !hasRewind ? progress * -3.5 : 0;
}

double nextNudge(NotchSwipeDirection direction, double progress, bool hasFastForward)
{
    return direction == NotchSwipeDirection::right && !hasFastForward ? progress * 3.5 : 0;
}

bool showsSpeedControl(std::optional<double> playbackSpeed, MusicApp musicApp, bool hasPlaybackSpeed)
{
    return playbackSpeed.has_value() && musicApp == MusicApp::system && hasPlaybackSpeed;
}

// playback speed

QList<double> playbackRates(bool isAtLeast26)
{
    // Both lists ascend, which nextPlaybackRate relies on to step to the next faster rate.
    if (isAtLeast26) return {0.8, 1.0, 1.3, 1.5, 1.8, 2.0};
    return {0.75, 1.0, 1.25, 1.5, 1.75, 2.0};
}

QString playbackSpeedText(double rate, bool isAtLeast26)
{
    double value = rate;
    if (!isAtLeast26) {
        // Rounds up to one decimal. A binary double is never exactly a tenth, and
        // rate × 10 is rounded once more: 1.1 gives 11.000000000000002 tenths. An
        // excess of a few units in the last place is that noise, not part of the
        // rate, so 1.1 stays 1.1; anything more (1.10000001) rounds up.
        const double tenths = rate * 10;
        const double whole = std::round(tenths);
        // The gap to the next double, times four, is the allowed noise, so it grows with the rate.
        // For 1.25 the tenths are 12.5, half a tenth from a whole number, and ceil gives 13, shown
        // as 1.3.
        const double noise = 4 * (std::nextafter(std::abs(tenths), HUGE_VAL) - std::abs(tenths));
        value = (std::abs(tenths - whole) <= noise ? whole : std::ceil(tenths)) / 10;
    }
    // Whole rates lose their decimal: 2.0 reads "2". Infinity and NaN skip this branch, as neither
    // can become an integer.
    if (std::isfinite(value) && value == std::trunc(value)) {
        // A player may report any number; only a whole number within range becomes an integer.
        if (std::abs(value) < 9.0e15) return QString::number(qint64(value));
        // Converting a double outside the range of qint64 is undefined, so large whole numbers are
        // printed directly without decimals.
        return QString::number(value, 'f', 0);
    }
    return QString::asprintf("%.1f", value);
}

std::optional<int> rateIndex(double rate, bool isAtLeast26)
{
    const QList<double> rates = playbackRates(isAtLeast26);
    for (int i = 0; i < rates.size(); ++i)
        if (std::abs(rate - rates[i]) < 0.001) return i;
    return std::nullopt;
}

std::optional<double> nextPlaybackRate(double rate, bool isAtLeast26)
{
    const auto index = rateIndex(rate, isAtLeast26);
    if (!index) return std::nullopt;
    const QList<double> rates = playbackRates(isAtLeast26);
    // The remainder wraps the end of the list: 2.0 has index 5, and (5 + 1) % 6 = 0 leads back to
    // the slowest rate. Both calls must get the same isAtLeast26, or the index would belong to the
    // other list.
    return rates[(*index + 1) % rates.size()];
}

bool isNormalSpeed(std::optional<double> playbackSpeed) { return playbackSpeed && *playbackSpeed == 1.0; }

// extra control

ExtraControlLook extraControlLook(ControlType choice, MusicApp musicApp, bool isMusicAppRunning, bool canLove,
                                  bool isShuffleAvailable, bool hasShareUrl)
{
    const bool system = musicApp == MusicApp::system;
    // Starts visible, enabled and open to presses. Each case changes just the fields it names, so
    // a choice without a case keeps all three defaults.
    ExtraControlLook look;
    switch (choice) {
    case ControlType::like:
        look.opacity = isMusicAppRunning ? 1 : 0;
        look.hitTesting = canLove;
        break;
    case ControlType::shuffle:
        look.enabled = isShuffleAvailable;
        look.opacity = system ? 0 : 1;
        break;
    case ControlType::repeating: look.opacity = system ? 0 : 1; break;
    case ControlType::copyLink:
        look.enabled = hasShareUrl;
        look.opacity = system ? 0 : 1;
        break;
    }
    return look;
}

QString likeSymbol(MusicApp musicApp, bool isLoved)
{
    if (musicApp == MusicApp::spotify) return isLoved ? QStringLiteral("heart.fill") : QStringLiteral("heart");
    return isLoved ? QStringLiteral("star.fill") : QStringLiteral("star");
}

// play/pause

bool playPauseEnabled(double gestureHorizontalProgress) { return !(gestureHorizontalProgress > 0.5); }

QString playPauseSymbol(bool isPlaying) { return isPlaying ? QStringLiteral("pause.fill") : QStringLiteral("play.fill"); }

// progress section

double progressUpperBound(double trackDuration)
{
    // Infinity is greater than 0, so it needs the separate finite test; an unusable duration gives
    // 0.
    return std::isfinite(trackDuration) && trackDuration > 0 ? trackDuration : 0;
}

double relativeLuminance(const QColor& color)
{
    const QColor rgb = color.toRgb();
    const auto linear = [](double c) { return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); };
    // The channels are made linear before weighting. White gives 1, pure green 0.7152, which
    // rounds to 0.715.
    const double luminance
        = 0.2126 * linear(rgb.redF()) + 0.7152 * linear(rgb.greenF()) + 0.0722 * linear(rgb.blueF());
    return std::round(luminance * 1000) / 1000;   // halves away from zero
}

QList<QColor> progressFillColors(ColorStyle style, bool hasTranslucency, const QList<QColor>& colors)
{
    // An empty list means that no track colours apply; the filter below can return one too when
    // every colour is nearly white.
    if (style == ColorStyle::mono || hasTranslucency) return {};
    // A gradient keeps all its colours, nearly white ones included.
    if (style == ColorStyle::gradient) return colors;
    QList<QColor> kept;
    for (const QColor& c : colors)
        if (relativeLuminance(c) < 0.98) kept.append(c);
    return kept;
}

}
