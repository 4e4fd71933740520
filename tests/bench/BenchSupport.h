#pragma once

// What the benchmarks share: the bare Qt Quick window every figure is set beside,
// the application started on the simulated platform with its simulator control,
// the counters read from /proc, the X display's pixels and the presented frames,
// and the targets a run is held to. Every benchmark runs on a real clock on the
// X display of its session (xvfb-session.sh) with a session bus of its own.

#include <QDBusInterface>
#include <QHash>
#include <QJsonObject>
#include <QMap>
#include <QProcess>
#include <QRect>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>
#include <memory>
#include <optional>

namespace Bench {

// The system's monotonic clock in microseconds: the same clock the programs stamp their frames with.
qint64 monotonicUs();
void sleepMs(int ms);
// Polls until the condition holds; false when it did not within the time.
bool waitFor(const std::function<bool()>& condition, int timeoutMs, int pollMs = 2);

// A whole number from the environment (ORVANE_BENCH_SECONDS and the like), at least 1.
int countSetting(const char* name, int fallback);

double median(QList<double> values);
// The value below which the given fraction of the values lie (0.95: the 95th percentile).
double percentile(QList<double> values, double fraction);

// Counters of a running process, from /proc.
struct Memory {
    double residentMb = 0;
    double anonymousMb = 0;
    double fileMb = 0;
};
Memory memoryOf(qint64 pid);
// The process's user and system time, its ended threads included.
double cpuMs(qint64 pid);
// The shared libraries the process has mapped.
QStringList librariesOf(qint64 pid);
// The resident memory of each kind of mapping, in KB, from /proc/<pid>/smaps: a mapped
// file by its name, "main heap", "thread heaps" (the allocator's heaps of threads other
// than the main one), "other anonymous" and "stacks".
QHash<QString, double> residentByMapping(qint64 pid);

// The process's context switches: counted per thread, so a thread that ends
// keeps what it had at the last sample, a thread begun since counts whole, and
// the total never goes back.
class ContextSwitches {
public:
    explicit ContextSwitches(qint64 pid);
    void sample();
    qint64 total() const;

private:
    qint64 m_pid;
    QMap<qint64, qint64> m_first;
    QMap<qint64, qint64> m_last;
    qint64 m_ended = 0;
};

// The swap times a program appends to its frame log: a line per frame, the monotonic
// microseconds when the swap returned and, when the program writes it, when it began.
class FrameLog {
public:
    struct Frame {
        qint64 presented;
        qint64 swapBegan;   // the presented time where the log gives none
    };
    explicit FrameLog(const QString& path);
    const QString& path() const { return m_path; }
    // The frames written since the last call.
    QList<Frame> freshFrames();
    // Their presented times.
    QList<qint64> fresh();
    // Skips what is there now.
    void skip() { freshFrames(); }

private:
    QString m_path;
    qint64 m_offset = 0;
};

// A region of the X display's own pixels (the root window, as the server shows it).
class Screen {
public:
    Screen();
    ~Screen();
    bool isOpen() const;
    QByteArray grab(const QRect& region);

private:
    struct Connection;
    std::unique_ptr<Connection> m_connection;
};

// Watches a region of the display from a thread of its own and keeps the times
// at which its pixels changed (when the grab that saw the change came back).
// Pixels that changed while the watch was learning can be left out
// (`ignoreLearned`): what moves on its own then. A watch can be started again
// once stopped.
class ScreenWatch {
public:
    explicit ScreenWatch(const QRect& region);
    ~ScreenWatch();
    // Learns for the given time which pixels change without being asked (with
    // the pixels next to them), and keeps the last picture as the one at rest.
    void learn(int ms);
    // The pixels learned as moving on their own.
    int learnedPixels() const;
    // Waits until the region shows the picture at rest again, the learned pixels
    // left out; false when it did not within the time.
    bool waitForRest(int timeoutMs);
    void start(bool ignoreLearned = false);
    QList<qint64> stop();
    // The changes seen so far (while running).
    QList<qint64> changes() const;
    // Each grab since start: when it was asked for and when its pixels came, and
    // whether they differed from the grab before.
    struct Grab {
        qint64 asked;
        qint64 came;
        bool changed;
    };
    QList<Grab> grabs() const;
    // When near-white pixels (every channel at least 200) first covered at least
    // `lightPixels` of the region outside what was learned; 0 while they have not.
    qint64 firstLight() const;
    void setLightPixels(int count);

private:
    struct State;
    std::unique_ptr<State> m_state;
};

// A figure against its target. The run's exit status is non-zero when one is missed,
// and only then: a trigger the loaded machine did not answer (a press whose frame never
// came) is tried again, counted and reported (`retry`), not failed. With
// ORVANE_BENCH_SUMMARY naming a file, the report also appends each target and each note
// to it, one tab-separated line each (benchmark, met / MISSED / note, figure, Orvane's
// value, the bare window's, their ratio, goal; a field it does not have is empty), for
// scripts/bench.sh's summary.
class Targets {
public:
    // value <= limit (or >= limit when atLeast), printed with the unit; the bare window's
    // figure, when given, is printed beside it with the ratio.
    void check(const QString& what, double value, double limit, const QString& unit, bool atLeast = false,
               std::optional<double> bare = std::nullopt);
    // orvane / bare <= ratio: both figures in the unit, measured in turn in the same run.
    void compare(const QString& what, double orvane, double bare, const QString& unit, double ratio);
    void fail(const QString& what);
    // A figure reported beside the targets, without one of its own.
    void note(const QString& what, const QString& value);
    void note(const QString& what, double orvane, std::optional<double> bare, const QString& unit);
    // Runs `attempt` until it gives a value, `tries` times at most. Each attempt after
    // the first counts as a retry of `what`; nothing when every one came back empty.
    template <class T>
    std::optional<T> retry(const QString& what, int tries, const std::function<std::optional<T>()>& attempt)
    {
        for (int i = 0; i < tries; ++i) {
            if (i > 0) countRetry(what);
            if (std::optional<T> value = attempt()) return value;
        }
        return std::nullopt;
    }
    int retries(const QString& what) const { return m_retries.value(what); }
    // Prints each target with "met" or "MISSED", each retried trigger with its count;
    // returns the exit status.
    int report() const;

private:
    void countRetry(const QString& what);
    struct Entry {
        QString what;
        QString value;
        QString goal;
        enum class State { met, missed, note } state;
        QString bare = {};
        QString ratio = {};
    };
    QList<Entry> m_entries;
    QMap<QString, int> m_retries;
};

// Prints a table row: a figure, the bare window's, the notch's and their ratio.
void printHeader(const char* title);
void printRow(const QString& what, std::optional<double> bare, double orvane, int decimals = 1);

// The bare window: this program run again as `--bare LOG`, a frameless Qt Quick
// window of one black rectangle, 188 x 32 closed and 380 x 174 open, at the notch's
// place, white around it. Commands are lines on its standard input:
//   toggle            opens or closes the rectangle with a 0.55 s ease-out
//   animate FPS       moves a rectangle FPS times a second (0: at the display's rate; "stop" ends it)
//   stop              ends the moving
//   window / close    shows one more window of the settings window's size, or deletes the last one
//   move X Y          moves the window, to keep it clear of the notch's place
// It writes each presented frame's time to LOG.
int runBare(int argc, char** argv);
bool isBareRequest(int argc, char** argv);

class BareWindow {
public:
    explicit BareWindow(const QString& frameLogPath);
    ~BareWindow();
    // Starts it and waits for its first frame; the exec time and first frame's time are kept.
    bool start();
    void send(const QByteArray& command);
    qint64 pid() const;
    qint64 execUs() const { return m_exec; }
    qint64 firstFrameUs() const { return m_firstFrame; }
    FrameLog& frames() { return m_frames; }
    void stop();

private:
    FrameLog m_frames;
    QProcess m_process;
    qint64 m_exec = 0;
    qint64 m_firstFrame = 0;
};

// The simulated screen every benchmark runs on: 1512 x 982 with a camera housing.
extern const QString kScreens;
constexpr double kScreenWidth = 1512;
constexpr double kScreenHeight = 982;
// The notch panel on the display: 624 x 320, top centre.
QRect panelRegion();

// The Orvane program on the simulated platform with the real clock, driven through
// its simulator control; its helper is started by the bus as users get it.
class Orvane {
public:
    // `preferences`: the preferences file's JSON (past onboarding at least).
    explicit Orvane(const QByteArray& preferences = R"({"isFirstLaunch": false})");
    ~Orvane();
    // Starts it and waits until Ping answers; execToPingMs gives how long that took.
    bool start(double* execToPingMs = nullptr);
    // Waits until a notch controller runs and its panel has presented a frame.
    bool waitForNotch(int timeoutMs = 30000);
    QDBusMessage call(const QString& method, const QVariantList& args = {});
    bool ok(const QString& method, const QVariantList& args = {});
    QJsonObject state();
    qint64 pid() const;
    FrameLog& frames() { return m_frames; }
    // The windows shown now.
    int shownWindows();
    void stop();

private:
    QTemporaryDir m_home;
    FrameLog m_frames;
    QProcess m_process;
    std::unique_ptr<QDBusInterface> m_control;
};

// A cover of two colour bands as a PNG in base64, for SetNowPlaying.
QString coverBase64();
// The JSON of SetNowPlaying for a short track (nothing scrolls), playing or paused.
QString nowPlaying(bool playing);

} // namespace Bench
