#pragma once

// Registers the simulator control's State key "notches" (one entry per notch
// controller, in the coordinator's target order) and its ShowNotification method.
void installNotchSimulator();
