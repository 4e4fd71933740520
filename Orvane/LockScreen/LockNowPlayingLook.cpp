#include "Orvane/LockScreen/LockNowPlayingLook.h"

namespace {
const QString plusLighter = QStringLiteral("plusLighter");
const QString plusDarker = QStringLiteral("plusDarker");

QVariant optionalVariant(const auto& value)
{
    return value ? QVariant::fromValue(*value) : QVariant();
}

QVariant borderVariant(const std::optional<LockNowPlayingLook::Border>& border)
{
    if (!border) return {};
    return QVariantMap{{"cornerRadius", border->cornerRadius}, {"opacity", border->opacity},
                       {"blendMode", border->blendMode}};
}
}   // namespace

LockNowPlayingLook::Kind LockNowPlayingLook::kindFor(int systemMajor, NowPlayingStyle style)
{
    if (systemMajor < 26) return Kind::legacy;
    switch (style) {
    case NowPlayingStyle::clear: return Kind::clear;
    // The frosted material is gone from 27 on; glass stands in for it.
    case NowPlayingStyle::frosted: return systemMajor >= 27 ? Kind::glass : Kind::frosted;
    case NowPlayingStyle::glass: break;
    }
    return Kind::glass;
}

LockNowPlayingLook LockNowPlayingLook::choose(int systemMajor, NowPlayingStyle style, bool isDark,
                                              bool isWallpaperNearlyWhite)
{
    LockNowPlayingLook look;
    look.kind = kindFor(systemMajor, style);
    const QString byAppearance = isDark ? plusLighter : plusDarker;
    const QString byWallpaper = isWallpaperNearlyWhite ? plusDarker : plusLighter;
    const QString schemeByWallpaper = isWallpaperNearlyWhite ? QStringLiteral("light") : QStringLiteral("dark");
    switch (look.kind) {
    case Kind::legacy:
        look.cornerRadius = 28;
        look.playerBlendMode = byAppearance;
        look.background = QStringLiteral("glass");
        look.frosted = true;
        look.saturation = 1.05;
        look.innerBorder = Border{28, 0.9, plusLighter};
        look.outerBorder = Border{28.25, 0.5, plusDarker};
        break;
    case Kind::glass:
        look.cornerRadius = 30;
        look.playerBlendMode = byWallpaper;
        look.background = QStringLiteral("glass");
        look.glassVariant = isWallpaperNearlyWhite ? 2 : 5;
        look.clipsBackground = true;
        look.clipsCard = true;
        look.colorScheme = schemeByWallpaper;
        break;
    case Kind::clear:
        look.cornerRadius = 30;
        look.playerBlendMode = byWallpaper;
        look.background = QStringLiteral("clearGlass");
        look.saturation = 1.05;
        look.colorScheme = schemeByWallpaper;
        break;
    case Kind::frosted:
        look.cornerRadius = 30;
        look.playerBlendMode = byAppearance;
        look.background = QStringLiteral("glass");
        look.frosted = true;
        look.clipsBackground = true;
        look.saturation = 1.05;
        look.innerBorder = Border{30, 0.9, plusLighter};
        look.outerBorder = Border{30.25, isDark ? 0.75 : 0.5, QStringLiteral("normal")};
        break;
    }
    return look;
}

QString LockNowPlayingLook::kindName(Kind kind)
{
    switch (kind) {
    case Kind::legacy: return QStringLiteral("legacy");
    case Kind::glass: return QStringLiteral("glass");
    case Kind::clear: return QStringLiteral("clear");
    case Kind::frosted: return QStringLiteral("frosted");
    }
    return {};
}

QVariantMap LockNowPlayingLook::toVariant() const
{
    return {
        {"kind", kindName(kind)},
        {"cornerRadius", cornerRadius},
        {"playerBlendMode", playerBlendMode},
        {"background", background},
        {"glassVariant", optionalVariant(glassVariant)},
        {"frosted", optionalVariant(frosted)},
        {"clipsBackground", clipsBackground},
        {"clipsCard", clipsCard},
        {"saturation", saturation.value_or(1.0)},
        {"colorScheme", colorScheme.value_or(QString())},
        {"innerBorder", borderVariant(innerBorder)},
        {"outerBorder", borderVariant(outerBorder)},
        {"cardWidth", cardWidth},
        {"progressSectionWidth", progressSectionWidth},
    };
}
