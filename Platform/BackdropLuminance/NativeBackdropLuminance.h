#pragma once

#include "Platform/BackdropLuminance/BackdropLuminance.h"

#include <QImage>
#include <QProcessEnvironment>
#include <QString>

#include <optional>

// X11 lets no program read what lies behind its own window, so the native sampler
// measures the desktop wallpaper under the region instead, where the desktop
// says which picture it shows (GNOME-family desktops through their settings,
// Plasma through its configuration file). Without a known wallpaper it reports
// nothing. A sampler measures again only when its region changes; the wallpaper
// does not change behind it on its own, and a resample makes a new sampler.
class NativeBackdropLuminance final : public BackdropLuminance {
public:
    std::unique_ptr<BackdropSampler> makeSampler() override;

    // Parsers of what the desktops hand out; empty when nothing usable is named.
    // Only local files count: a wallpaper elsewhere is not fetched.
    static QString wallpaperFromSettingValue(const QString& value);   // "'file:///usr/x.jpg'" -> "/usr/x.jpg"
    static QString wallpaperFromPlasmaConfig(const QString& text);
    // The mean Rec. 709 luminance of the part of a wallpaper that fills a screen
    // of `screenSize` (scaled to cover it, centred) under `region` (screen points).
    static std::optional<double> regionLuminance(const QImage& wallpaper, const QSizeF& screenSize, const QRectF& region);
};
