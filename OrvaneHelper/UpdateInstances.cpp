#include "OrvaneHelper/UpdateInstances.h"

#include <QElapsedTimer>
#include <QFile>
#include <QLoggingCategory>

#include <dirent.h>
#include <poll.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>

Q_LOGGING_CATEGORY(lcUpdateInstances, "com.pruvelkaston.OrvaneHelper.UpdateInstances")

namespace {
// Called through syscall(): the C library's header for these lacks C linkage in C++.
int openPidfd(pid_t pid) { return int(::syscall(SYS_pidfd_open, pid, 0)); }
int signalPidfd(int pidfd, int signal) { return int(::syscall(SYS_pidfd_send_signal, pidfd, signal, nullptr, 0)); }

QByteArray executableOf(pid_t pid)
{
    char buffer[PATH_MAX];
    const QByteArray link = "/proc/" + QByteArray::number(pid) + "/exe";
    const ssize_t length = ::readlink(link.constData(), buffer, sizeof buffer);
    if (length <= 0 || size_t(length) >= sizeof buffer) return {};
    return QByteArray(buffer, length);
}

// Waits until every pidfd not yet ended reports its process gone, or the time is up.
void waitForEnd(std::vector<pollfd>& fds, double seconds)
{
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        std::vector<pollfd> open;
        for (const pollfd& fd : fds)
            if (!(fd.revents & (POLLIN | POLLHUP | POLLERR))) open.push_back(fd);
        if (open.empty()) return;
        const qint64 left = qint64(seconds * 1000) - clock.elapsed();
        if (left <= 0) return;
        const int ready = ::poll(open.data(), open.size(), int(left));
        if (ready < 0 && errno != EINTR) return;
        for (const pollfd& done : open)
            for (pollfd& fd : fds)
                if (fd.fd == done.fd) fd.revents = done.revents;
    }
}
}

UpdateInstances::~UpdateInstances() { closeAll(); }

UpdateInstances::UpdateInstances(UpdateInstances&& other) noexcept : m_held(std::move(other.m_held))
{
    other.m_held.clear();
}

UpdateInstances& UpdateInstances::operator=(UpdateInstances&& other) noexcept
{
    if (this != &other) {
        closeAll();
        m_held = std::move(other.m_held);
        other.m_held.clear();
    }
    return *this;
}

void UpdateInstances::closeAll()
{
    for (const Held& held : m_held) ::close(held.pidfd);
    m_held.clear();
}

UpdateInstances UpdateInstances::pin(const QString& executable)
{
    UpdateInstances instances;
    const QByteArray wanted = QFile::encodeName(executable);
    DIR* proc = ::opendir("/proc");
    if (!proc) {
        qCWarning(lcUpdateInstances) << "cannot list processes";
        return instances;
    }
    const pid_t self = ::getpid();
    while (const dirent* entry = ::readdir(proc)) {
        char* end = nullptr;
        const long number = std::strtol(entry->d_name, &end, 10);
        if (!end || *end != '\0' || number <= 0 || number == self) continue;
        const pid_t pid = pid_t(number);
        struct stat status {};
        const QByteArray folder = "/proc/" + QByteArray::number(pid);
        if (::stat(folder.constData(), &status) != 0 || status.st_uid != ::getuid()) continue;
        if (executableOf(pid) != wanted) continue;
        const int pidfd = openPidfd(pid);
        if (pidfd < 0) continue;
        // The id may have been reused between the look and the pin: look again through the pin.
        if (executableOf(pid) != wanted) {
            ::close(pidfd);
            continue;
        }
        instances.m_held.push_back({pid, pidfd});
    }
    ::closedir(proc);
    return instances;
}

int UpdateInstances::terminate(double waitSeconds)
{
    if (m_held.empty()) return 0;
    std::vector<pollfd> fds;
    for (const Held& held : m_held) {
        if (signalPidfd(held.pidfd, SIGTERM) != 0 && errno != ESRCH)
            qCWarning(lcUpdateInstances) << "could not ask process" << held.pid << "to end";
        fds.push_back({held.pidfd, POLLIN, 0});
    }
    waitForEnd(fds, waitSeconds);
    int killed = 0;
    for (pollfd& fd : fds) {
        if (fd.revents & (POLLIN | POLLHUP | POLLERR)) continue;
        if (signalPidfd(fd.fd, SIGKILL) == 0) ++killed;
    }
    if (killed) {
        qCInfo(lcUpdateInstances) << killed << "instance(s) did not end in time and were killed";
        waitForEnd(fds, 2);
    }
    closeAll();
    return killed;
}

std::vector<pid_t> UpdateInstances::pids() const
{
    std::vector<pid_t> out;
    for (const Held& held : m_held) out.push_back(held.pid);
    return out;
}
