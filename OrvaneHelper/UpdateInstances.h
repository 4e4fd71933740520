#pragma once

#include <QString>

#include <sys/types.h>

#include <vector>

// The running copies of the application an update replaces, held by pidfd so
// that a reused process id can never receive their signals.
class UpdateInstances {
public:
    UpdateInstances() = default;
    ~UpdateInstances();
    UpdateInstances(const UpdateInstances&) = delete;
    UpdateInstances& operator=(const UpdateInstances&) = delete;
    UpdateInstances(UpdateInstances&& other) noexcept;
    UpdateInstances& operator=(UpdateInstances&& other) noexcept;

    // This user's processes whose executable is `executable` (a canonical path).
    static UpdateInstances pin(const QString& executable);

    // SIGTERM to each, up to `waitSeconds` for all to end, then SIGKILL to the
    // survivors. Returns how many had to be killed.
    int terminate(double waitSeconds);

    std::vector<pid_t> pids() const;
    bool isEmpty() const { return m_held.empty(); }

private:
    struct Held {
        pid_t pid;
        int pidfd;
    };
    void closeAll();
    std::vector<Held> m_held;
};
