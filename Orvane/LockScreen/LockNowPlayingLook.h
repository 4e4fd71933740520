#pragma once

#include "Orvane/Settings/SettingsEnums.h"

#include <QString>
#include <QVariantMap>

#include <optional>

// How the lock screen's now-playing card is dressed: which backdrop, which
// borders and which blend the player draws with. Chosen from the system
// version, the user's style, the appearance and the wallpaper under the card.
struct LockNowPlayingLook {
    enum class Kind { legacy, glass, clear, frosted };
    struct Border {
        double cornerRadius = 0;
        double opacity = 1;
        QString blendMode;   // "plusLighter", "plusDarker" or "normal"
        bool operator==(const Border&) const = default;
    };

    Kind kind = Kind::glass;
    double cornerRadius = 30;
    QString playerBlendMode;              // the media player's blend
    QString background;                   // "glass" or "clearGlass"
    std::optional<int> glassVariant;      // glass backdrop variant; none: no variant
    std::optional<bool> frosted;          // glass backdrop frosted flag; none: unset
    bool clipsBackground = false;         // the backdrop is clipped to the card's rounded shape
    bool clipsCard = false;               // the whole card is clipped to it
    std::optional<double> saturation;     // backdrop saturation, where applied
    std::optional<QString> colorScheme;   // "light" or "dark" forced on the card; none: the system's
    std::optional<Border> innerBorder;
    std::optional<Border> outerBorder;

    static constexpr double cardWidth = 345;
    static constexpr double progressSectionWidth = cardWidth - 42;
    static constexpr double borderPadding = 0.5;
    static constexpr double controlCornerRadius = 16;

    static Kind kindFor(int systemMajor, NowPlayingStyle style);
    static LockNowPlayingLook choose(int systemMajor, NowPlayingStyle style, bool isDark, bool isWallpaperNearlyWhite);
    static QString kindName(Kind kind);
    QVariantMap toVariant() const;
};
