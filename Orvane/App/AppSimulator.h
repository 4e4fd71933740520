#pragma once

class AppState;

// The shell's part of the simulator control: the "statusItem" State key and
// the AppendLog and SetFullscreen methods.
namespace AppSimulator {
void install(AppState& state);
}
