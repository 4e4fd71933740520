#pragma once

// Hands memory back to the system after start-up and once a window the user closed is gone. Its
// views leave compiled QML behind in the engine's cache, and its render thread
// frees textures into a heap that the allocator keeps mapped unless asked.
namespace MemoryRelease {
// Queues the release for the next turns of the loop, a step a turn, after the
// deferred deletions that take the window's items down; then the panels of notches
// at rest let their cached pipelines go as after a rest.
void afterWindowClosed();
// The same once the first shown Qt Quick window has drawn its first frame: start-up
// compiles and creates the notch's views, and the temporaries of that stay mapped.
void afterFirstFrame();
// Each time a notch has finished closing, or a live activity or a HUD has left it,
// lets its panel's scene graph drop the pipelines and programs the views that left
// needed, has the script engine collect what they left, and trims the heap: their
// layers, grabs and pictures are freed in blocks the allocator would otherwise keep.
void afterEachRest();
}
