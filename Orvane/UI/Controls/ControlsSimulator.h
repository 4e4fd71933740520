#pragma once

#include <functional>

class QMenu;

// Registers the controls' simulator methods: MouseButton, SendKey, TypeText,
// ChooseMenuItem and the State key "openMenu". `statusMenu` hands over the
// status item's menu, refreshed, for ChooseMenuItem when no drop-down is open.
namespace ControlsSimulator {
void install(std::function<QMenu*()> statusMenu);
}
