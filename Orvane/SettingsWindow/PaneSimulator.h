#pragma once

// Registers the simulator's SetNetworkPath and the "haptics" State key.
void installPaneSimulator();
