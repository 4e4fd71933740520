#pragma once

// Registers the "displayUtility" State key and makes the simulated display
// utility, so that it sees launches from the start.
void installDisplayUtilitySimulator();
