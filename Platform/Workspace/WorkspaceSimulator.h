#pragma once

// Registers the simulator's LaunchApplication and TerminateApplication on the
// simulated workspace.
void installWorkspaceSimulator();
