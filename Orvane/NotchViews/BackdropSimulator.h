#pragma once

// Registers the simulator control's SetBackdropLuminance and adds what the
// backdrop and the contrast outline show to each entry of the State key
// "notches" (registered before this): outlineOpacity, backdropLuminance,
// lumaReaderCount.
void installBackdropSimulator();
