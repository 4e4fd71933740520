#pragma once

// Registers the simulator's SetPowerSource and the "battery" State key.
void installBatterySimulator();
