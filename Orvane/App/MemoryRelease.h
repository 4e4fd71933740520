#pragma once

// Hands memory back to the system once a window the user closed is gone. Its
// views leave compiled QML behind in the engine's cache, and its render thread
// frees textures into a heap that the allocator keeps mapped unless asked.
namespace MemoryRelease {
// Queues the release for the next turn of the loop, after the deferred deletions
// that take the window's items down.
void afterWindowClosed();
}
