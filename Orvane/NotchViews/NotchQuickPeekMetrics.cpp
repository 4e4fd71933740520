#include "Orvane/NotchViews/NotchQuickPeekMetrics.h"

#include "Orvane/NotchViews/NotchViewMetrics.h"

#include <QtGlobal>

#include <algorithm>

namespace NotchQuickPeekMetrics {

double adjustedNotchWidth(bool hasCameraHousing, double notchAdjustedWidth)
{
    return hasCameraHousing ? NotchViewMetrics::clampedAdjustment(notchAdjustedWidth) : 0;
}

double peekWidth(double notchWidth, double adjustedNotchWidth, double quickPeekExtraWidth)
{
    return std::max(0.0, notchWidth + adjustedNotchWidth + quickPeekExtraWidth - 16);
}

double frameWidth(bool isAdjusting, double notchWidth, double adjustedNotchWidth, double peekWidth)
{
    return isAdjusting ? notchWidth + adjustedNotchWidth : peekWidth;
}

Press press(bool isElevated, bool isPressed)
{
    if (isElevated && isPressed) return {-6, 0.96};
    return {};
}

QString trackText(const QString& title, const QString& titleWithoutExtras, const QString& artist,
                  bool hideSongTitleExtras)
{
    QString text;
    if (!title.isEmpty()) text += hideSongTitleExtras ? titleWithoutExtras : title;
    const QString shownArtist = QString(artist).remove(QStringLiteral(" - Topic")).trimmed();
    if (!shownArtist.isEmpty()) text += QStringLiteral(" \u2219 ") + shownArtist;
    if (text.isEmpty()) return qtTrId("media.noTitle");
    return text;
}

QString trackSymbol(bool isPodcast, bool isLive)
{
    return isPodcast || isLive ? QStringLiteral("music.mic") : QStringLiteral("music.note");
}

double trackSymbolPadding(bool isPodcast, bool isLive) { return isPodcast || isLive ? 7 : 3; }

}
