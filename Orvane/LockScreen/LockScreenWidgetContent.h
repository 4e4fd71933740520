#pragma once

#include "Orvane/LockScreen/LockViewInputs.h"

#include <QVariantMap>

// What each widget of the lock screen's top row draws, and when it draws
// nothing. Each function answers a map for the row's view: "shown" first, then
// the texts, symbols and the keys its animations follow.
namespace LockScreenWidgetContent {
bool batteryShown(const LockViewInputs& in);
bool connectivityShown(const LockViewInputs& in);
bool focusShown(const LockViewInputs& in);
bool calendarShown(const LockViewInputs& in);
bool weatherShown(const LockViewInputs& in);
bool shown(LockScreenWidgetType kind, const LockViewInputs& in);

// A battery level (0 to 1) in whole percent, halves away from zero.
int percent(double level);
// The Focus mode's name: its own, else its localised key, else empty.
QString focusName(const std::optional<FocusManager::FocusMode>& mode);
// A time as the user's locale writes hours and minutes.
QString timeText(const QDateTime& time);

QVariantMap battery(const LockViewInputs& in);
QVariantMap connectivity(const LockViewInputs& in);
QVariantMap focus(const LockViewInputs& in);
QVariantMap calendar(const LockViewInputs& in);
QVariantMap weather(const LockViewInputs& in);
}   // namespace LockScreenWidgetContent
