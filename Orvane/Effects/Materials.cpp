/*
 * Turns optional QML values into the integers that material views work with, and computes fill
 * colours from a table of dark greys and opacities. The light appearance is derived from the dark
 * fill, so both share one table.
 */
#include "Orvane/Effects/Materials.h"

#include "Platform/SystemVersion/SystemVersion.h"

#include <algorithm>

bool Materials::isGlassAvailable()
{
    return Platform::current().get<SystemVersion>().isAtLeast(26, 0);
}

namespace {
bool absent(const QVariant& value)
{
    // QML's undefined arrives as an invalid variant and null as a null one; both count as absent.
    return !value.isValid() || value.isNull();
}
}

int Materials::resolvedVariant(const QVariant& variant)
{
    if (absent(variant)) return 18;
    // For example 25 becomes 19 and -3 becomes 0.
    return std::clamp(variant.toInt(), 0, 19);
}

int Materials::resolvedMaterial(const QVariant& material)
{
    return absent(material) ? int(Menu) : material.toInt();
}

int Materials::resolvedBlendingMode(const QVariant& blendingMode)
{
    return absent(blendingMode) ? 0 : blendingMode.toInt();
}

int Materials::resolvedState(const QVariant& state)
{
    return absent(state) ? 1 : state.toInt();
}

QColor Materials::fill(int material, int state, bool emphasized)
{
    struct Entry { int material; int grey; double alpha; };
    static const Entry table[] = {
        {Titlebar, 45, 0.85},         {Selection, 60, 0.75},         {Menu, 30, 0.78},
        {Popover, 40, 0.80},          {Sidebar, 35, 0.70},           {HeaderView, 40, 0.85},
        {Sheet, 38, 0.88},            {WindowBackground, 36, 0.95},  {HudWindow, 20, 0.72},
        {FullScreenUI, 15, 0.80},     {ToolTip, 45, 0.90},           {ContentBackground, 30, 0.92},
        {UnderWindowBackground, 25, 0.60}, {UnderPageBackground, 28, 0.85},
    };
    // These defaults stay for a material number the table does not list.
    int grey = 30;
    double alpha = 0.75;
    for (const Entry& entry : table) {
        if (entry.material == material) {
            grey = entry.grey;
            alpha = entry.alpha;
        }
    }
    if (state == 2) alpha = std::min(1.0, alpha + 0.1);
    // Both increases add up and stop at opaque: an inactive, emphasized Sheet goes 0.88, 0.98,
    // then 1.0, giving alpha 255.
    if (emphasized) alpha = std::min(1.0, alpha + 0.05);
    return QColor(grey, grey, grey, int(alpha * 255 + 0.5));
}

QColor Materials::fillFor(int material, int state, bool emphasized, bool dark)
{
    QColor color = fill(material, state, emphasized);
    if (dark) return color;
    // A quarter of the dark grey, rounded, is taken from 246: Menu's 30 gives 246 - 8 = 238, and
    // HudWindow's 20 gives 241.
    const int grey = 246 - (color.red() + 2) / 4;
    color.setRgb(grey, grey, grey, color.alpha());
    return color;
}
