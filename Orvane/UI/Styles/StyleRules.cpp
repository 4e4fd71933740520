#include "Orvane/UI/Styles/StyleRules.h"

#include "Orvane/Settings/ColorMath.h"
#include "Platform/SystemVersion/SystemVersion.h"

#include <algorithm>

namespace {
struct Growth {
    double top = 0, bottom = 0;
};

Growth growth(StyleRules::Element element)
{
    switch (element) {
    case StyleRules::DefaultButton: return {1.5, 1.5};
    case StyleRules::BorderedButton: return {4, 4};
    case StyleRules::SegmentedButton: return {1, 1};
    case StyleRules::TopNestedButton: return {4, 1};
    case StyleRules::BottomNestedButton: return {1, 4};
    case StyleRules::PopoverButton: return {4, 3};
    case StyleRules::Container: return {4, 4};
    case StyleRules::Section: return {4, 4};
    case StyleRules::ModalWindow: return {14, 14};
    }
    return {};
}

double number(const QVariant& value, bool* present)
{
    *present = value.isValid() && !value.isNull();
    if (!*present) return 0;
    bool ok = false;
    const double v = value.toDouble(&ok);
    *present = ok;
    return v;
}
}

bool StyleRules::isAtLeast26() { return Platform::current().get<SystemVersion>().isAtLeast(26); }

double StyleRules::adjustedRadius(Element element, double radius, bool atLeast26)
{
    return atLeast26 ? radius + growth(element).top : radius;
}

QList<double> StyleRules::adjustedCorners(Element element, const QList<double>& corners, bool atLeast26)
{
    QList<double> result = corners;
    while (result.size() < 4) result.append(0);
    if (!atLeast26) return result;
    const Growth g = growth(element);
    result[0] += g.top;
    result[1] += g.top;
    result[2] += g.bottom;
    result[3] += g.bottom;
    return result;
}

bool StyleRules::coloredLabelIsBlack(const QColor& color, double luminanceThreshold)
{
    return ColorMath::luminance(color) > luminanceThreshold;
}

StyleRules::CheckboxMetrics StyleRules::checkboxMetrics(ControlSize size, std::optional<double> explicitSize,
                                                        std::optional<double> explicitRadius)
{
    CheckboxMetrics m;
    switch (size) {
    case Mini: m = {13, 7, 3, 6}; break;
    case Small: m = {14, 8, 4, 7}; break;
    case Regular: m = {15, 9, 5, 8}; break;
    case Large: m = {16, 10, 6, 8}; break;
    case ExtraLarge: m = {17, 11, 7, 9}; break;
    }
    if (explicitSize) {
        m.size = *explicitSize;
        m.checkmarkSize = std::max(*explicitSize * 0.58, 7.0);
        if (explicitRadius) m.cornerRadius = *explicitRadius;
    }
    return m;
}

QVariantMap StyleRules::checkboxMetrics(int controlSize, const QVariant& size, const QVariant& cornerRadius)
{
    bool hasSize = false, hasRadius = false;
    const double s = number(size, &hasSize);
    const double r = number(cornerRadius, &hasRadius);
    const ControlSize cs = controlSize >= Mini && controlSize <= ExtraLarge ? ControlSize(controlSize) : Regular;
    const CheckboxMetrics m = checkboxMetrics(cs, hasSize ? std::optional(s) : std::nullopt,
                                              hasRadius ? std::optional(r) : std::nullopt);
    return {{"size", m.size}, {"checkmarkSize", m.checkmarkSize}, {"cornerRadius", m.cornerRadius},
            {"labelSpacing", m.labelSpacing}};
}

double StyleRules::checkboxFillBrightness(bool isActive, bool usesGradientFill, const QColor& color,
                                          double luminanceThreshold)
{
    if (!isActive || !usesGradientFill) return 0;
    return ColorMath::luminance(color) <= luminanceThreshold ? 0.1 : -0.0075;
}

double StyleRules::checkboxPressBrightness(bool isPressed, bool isOn, bool dark)
{
    if (!isPressed || !isOn) return 0;
    return dark ? 0.05 : -0.05;
}

QString StyleRules::checkmarkColorName(const QColor& color, double luminanceThreshold)
{
    return ColorMath::luminance(color) <= luminanceThreshold ? QStringLiteral("OrvaneStoneWhiteColor")
                                                             : QStringLiteral("OrvaneStoneDarkerColor");
}
