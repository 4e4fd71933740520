#pragma once

// The application description: creates the shared services in their order
// and queues the launch sequence.
class AppMain {
public:
    AppMain();
};
