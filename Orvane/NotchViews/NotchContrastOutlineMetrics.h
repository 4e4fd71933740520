#pragma once

#include "Orvane/Notch/NotchController.h"

#include <QColor>
#include <QString>

#include <optional>

// The numbers and the colour of the faint outline around the notch that keeps
// it apart from a dark desktop.
namespace NotchContrastOutlineMetrics {

// A tinted outline is drawn this much stronger (the double just below 1.75).
inline constexpr double tintStrength = 1.7499999999999998;
// The default outline colour, a light grey.
QColor defaultColor();

// The opacity the outline moves to: 0.1 over black, fading to 0 as the backdrop's
// luminance (quantised to steps of 0.02) reaches 0.1; 0 without a luminance, on
// systems before 26, or when the outline is off or has nothing to frame.
double targetOpacity(std::optional<float> luminance, bool isAtLeast26, bool isEnabled, bool isVisible);
// The opacity a fill is drawn with.
double drawnOpacity(double animatedOpacity, bool hasTint);

// What the tint reads of the services.
struct TintServices {
    std::optional<double> deviceBatteryLevel;   // the connected headphones, 0...1
    double lowConnectBatteryThreshold = 20;     // percent
    bool isFocus = false;
    std::optional<QString> focusTint;           // a palette colour name
    bool useCalendarColor = false;
    std::optional<QColor> nextEventCalendarColor;
};

// The colour the outline takes while a notification with a colour of its own
// shows; none keeps the default grey.
std::optional<QColor> contrastOutlineTint(bool hasNotification, NotchController::Notification notification,
                                          const TintServices& services);
std::optional<QColor> contrastOutlineTint(const NotchController& controller, const TintServices& services);

}
