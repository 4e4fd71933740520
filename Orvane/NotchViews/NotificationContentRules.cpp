#include "Orvane/NotchViews/NotificationContentRules.h"

#include "Orvane/NotchViews/NotificationContentMetrics.h"
#include "Orvane/Settings/Palette.h"

namespace {
QColor named(const QString& name)
{
    if (name == QLatin1String("clear")) return Qt::transparent;
    return Palette::shared().color(name);
}
}

QVariantMap NotificationContentRules::batteryColors(double level, double threshold, bool isLowPowerMode)
{
    const auto colors = NotificationContentMetrics::batteryColors(level, threshold, isLowPowerMode);
    return {{"text", named(colors.text)}, {"fill", named(colors.fill)}};
}

QString NotificationContentRules::batteryPercentText(double level)
{
    return NotificationContentMetrics::batteryPercentText(level);
}

QVariantMap NotificationContentRules::batteryGlyph(double symbolReduction)
{
    const auto g = NotificationContentMetrics::batteryGlyph(symbolReduction);
    return {{"width", g.width},         {"height", g.height},       {"bodyRadius", g.bodyRadius},
            {"spacing", g.spacing},     {"tipWidth", g.tipWidth},   {"tipHeight", g.tipHeight},
            {"tipOuterRadius", g.tipOuterRadius}, {"tipInnerRadius", g.tipInnerRadius},
            {"topPadding", g.topPadding}};
}

double NotificationContentRules::batteryChargeWidth(double level, double width)
{
    return NotificationContentMetrics::batteryChargeWidth(level, width);
}
