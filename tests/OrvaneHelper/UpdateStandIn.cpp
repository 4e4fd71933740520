// Stands in for the application in the update installer's tests. It reads its
// build from the folder it runs from, notes that it started in the folder named
// by ORVANE_STANDIN_MARKERS, and then behaves as the file `mode` beside it says:
// "exit" (or none) ends at once, "term" waits for SIGTERM, "ignore" ignores it,
// "update" asks the helper on the session bus to install the archive named by
// ORVANE_STANDIN_ZIP, notes the answer and then waits for SIGTERM.
#include "Shared/HelperProtocol.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDir>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

namespace {
volatile std::sig_atomic_t terminated = 0;
void onTerm(int) { terminated = 1; }

std::string folderOfSelf()
{
    char buffer[4096];
    const ssize_t length = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (length <= 0) return ".";
    std::string path(buffer, size_t(length));
    return path.substr(0, path.rfind('/'));
}

std::string readAll(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

void note(const std::string& what, const std::string& build)
{
    const char* markers = std::getenv("ORVANE_STANDIN_MARKERS");
    if (!markers) return;
    std::ofstream(std::string(markers) + "/" + what + "-" + build + "-" + std::to_string(::getpid())) << "\n";
}
}

// Calls the installer as the application does, then waits to be ended by it.
static int askForUpdate(int argc, char* argv[], const std::string& bin, const std::string& build)
{
    sigset_t term, previous;
    sigemptyset(&term);
    sigaddset(&term, SIGTERM);
    // Held until the wait, so a SIGTERM sent right after the answer is not missed.
    sigprocmask(SIG_BLOCK, &term, &previous);
    QCoreApplication app(argc, argv);
    QDBusMessage call = QDBusMessage::createMethodCall(HelperProtocol::serviceName, HelperProtocol::objectPath,
                                                       HelperProtocol::interfaceName,
                                                       QStringLiteral("installUpdateWithZipPath"));
    call << qEnvironmentVariable("ORVANE_STANDIN_ZIP")
         << QDir(QString::fromStdString(bin + "/..")).canonicalPath();
    const QDBusMessage reply = QDBusConnection::sessionBus().call(call, QDBus::Block, 120 * 1000);
    const QList<QVariant> out = reply.arguments();
    std::string answer = reply.type() == QDBusMessage::ReplyMessage && out.size() == 2
        ? (out[0].toBool() ? "failed:" : "ok:") + out[1].toString().toStdString()
        : "error:" + reply.errorMessage().toStdString();
    const char* markers = std::getenv("ORVANE_STANDIN_MARKERS");
    if (markers) std::ofstream(std::string(markers) + "/replied-" + build + "-" + std::to_string(::getpid())) << answer;
    while (!terminated) sigsuspend(&previous);
    note("term", build);
    return 0;
}

int main(int argc, char* argv[])
{
    const std::string bin = folderOfSelf();
    const std::string bundle = readAll(bin + "/../bundle.json");
    const auto at = bundle.find("\"build\":");
    const std::string build = at == std::string::npos ? "?" : std::to_string(std::atoi(bundle.c_str() + at + 8));
    std::string mode = readAll(bin + "/mode");
    while (!mode.empty() && (mode.back() == '\n' || mode.back() == ' ')) mode.pop_back();

    std::signal(SIGTERM, onTerm);
    note("started", build);
    if (mode == "update") return askForUpdate(argc, argv, bin, build);
    if (mode == "term") {
        while (!terminated) ::pause();
        note("term", build);
        return 0;
    }
    if (mode == "ignore") {
        for (int i = 0; i < 600; ++i) {
            if (terminated) {
                note("ignored", build);
                terminated = 0;
            }
            ::usleep(100 * 1000);
        }
        return 0;
    }
    return 0;
}
