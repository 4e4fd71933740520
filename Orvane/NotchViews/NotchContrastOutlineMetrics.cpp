#include "Orvane/NotchViews/NotchContrastOutlineMetrics.h"

#include "Orvane/Settings/Palette.h"

#include <algorithm>
#include <cmath>

namespace NotchContrastOutlineMetrics {

QColor defaultColor() { return QColor::fromRgbF(0.943f, 0.943f, 0.943f, 1.0f); }

double targetOpacity(std::optional<float> luminance, bool isAtLeast26, bool isEnabled, bool isVisible)
{
    if (!luminance || !isAtLeast26 || !isEnabled || !isVisible) return 0;
    // std::round takes halves away from zero, as the steps must.
    const double q = std::round(double(*luminance) / 0.02) * 0.02;
    const double d = 0.1 - q;
    const double r = d > 0 ? std::min(d, 0.1) / 0.1 : 0;
    return std::pow(r, 1.35) * 0.1;
}

double drawnOpacity(double animatedOpacity, bool hasTint) { return (hasTint ? tintStrength : 1.0) * animatedOpacity; }

std::optional<QColor> contrastOutlineTint(bool hasNotification, NotchController::Notification notification,
                                          const TintServices& services)
{
    using Notification = NotchController::Notification;
    if (!hasNotification) return std::nullopt;
    const auto named = [](const char* name) { return std::optional<QColor>(Palette::shared().color(QLatin1String(name))); };
    switch (notification) {
    case Notification::isCharging: return named("OrvaneGreenColor");
    case Notification::isLowBattery: return named("OrvaneRoseColor");
    case Notification::didConnectAirPods:
        if (services.deviceBatteryLevel && *services.deviceBatteryLevel <= services.lowConnectBatteryThreshold / 100)
            return named("OrvaneRoseColor");
        return std::nullopt;
    case Notification::isLowAirPodsBattery: return named("OrvaneRoseColor");
    case Notification::isFocus:
        if (services.isFocus && services.focusTint) return Palette::shared().color(*services.focusTint);
        return std::nullopt;
    case Notification::timeToLeave:
        if (services.useCalendarColor && services.nextEventCalendarColor) return services.nextEventCalendarColor;
        return named("OrvaneRoseColor");
    case Notification::isLowPowerMode:
    case Notification::didChangeVolume:
    case Notification::didChangeBrightness:
    case Notification::none: return std::nullopt;
    }
    return std::nullopt;
}

std::optional<QColor> contrastOutlineTint(const NotchController& controller, const TintServices& services)
{
    return contrastOutlineTint(controller.hasNotification(), controller.notification(), services);
}

}
