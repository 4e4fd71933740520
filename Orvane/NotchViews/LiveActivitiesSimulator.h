#pragma once

// Registers the simulator control's live-activity methods (ShowLiveActivity,
// ShowAdjustmentPreview, ShowQuickPeek) and adds the drawn frame and the pointer
// flags to each entry of the State key "notches" (registered before this).
void installLiveActivitiesSimulator();
