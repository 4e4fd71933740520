#pragma once

// Registers MovePointer, Click and Scroll on the simulator control.
void installInputSimulator();
