#pragma once

class AppDelegate;

// The application description: creates the shared services in their order;
// the application state queues the launch sequence.
class AppMain {
public:
    AppMain();
    // False when another instance already runs (it was asked to reopen):
    // the process then ends at once.
    bool isPrimaryInstance() const { return m_primary; }

private:
    AppDelegate* m_delegate = nullptr;
    bool m_primary = true;
};
