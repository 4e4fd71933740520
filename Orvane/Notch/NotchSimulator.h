#pragma once

#include <functional>

// Registers the simulator control's State key "notches" (one entry per notch
// controller, in the coordinator's target order) and its ShowNotification method.
void installNotchSimulator();

class NotchController;
class QJsonObject;

// Adds fields to each "notches" entry: `extend` is given the entry and its notch's
// controller. Registered after installNotchSimulator, by the subsystems that draw a notch.
void extendNotchEntries(std::function<void(QJsonObject& entry, const NotchController& controller)> extend);
