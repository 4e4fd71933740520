/*
 * Plays short clips from memory. setSource() clears the old state and queues a decode on the
 * pool's thread, loaded() takes the result back on the application object's thread, and from there
 * a chain of single timers steps through the frames and wraps at the end. Playing takes both a
 * wish to play and a ready clip, which follow() weighs for play(), pause() and loaded(). The
 * shared counters change along with each playback's flags, and its destructor takes back what is
 * still set.
 */
#include "Orvane/UI/Views/LoopingVideoPlayback.h"

#include "Orvane/UI/Views/LoopingVideoClip.h"
#include "Orvane/UI/Views/LoopingVideoOutput.h"
#include "Runtime/Scheduler.h"

#include <QCoreApplication>
#include <QFile>
#include <QRegularExpression>
#include <QThreadPool>

#include <atomic>
#include <utility>

namespace {
// The views' thread only.
int g_live = 0;
int g_ready = 0;
int g_playing = 0;
bool g_releaseHeld = false;
std::atomic<int> g_clips{0};

// One thread decodes the clips, in the order asked, and ends when idle; it is
// waited for with the application object, and made again for a new one.
QThreadPool& decoders()
{
    // The application object owns the pool and deletes it; the pointer then turns null, so the
    // next call makes a new pool instead of using a freed one.
    static QPointer<QThreadPool> pool;
    if (!pool) {
        pool = new QThreadPool(QCoreApplication::instance());
        pool->setObjectName(QStringLiteral("LoopingVideo decoders"));
        pool->setMaxThreadCount(1);
        pool->setExpiryTimeout(5000);
    }
    return *pool;
}
}

// A playback's clip, counted from the playback's start until it is freed.
struct LoopingVideoPlayback::Holder {
    Holder() { ++g_clips; }
    ~Holder() { --g_clips; }
    std::shared_ptr<const LoopingVideoClip> clip;
};

std::vector<std::unique_ptr<LoopingVideoPlayback::Holder>>& LoopingVideoPlayback::heldClips()
{
    static std::vector<std::unique_ptr<Holder>> held;
    return held;
}

LoopingVideoPlayback::LoopingVideoPlayback(QObject* parent) : QObject(parent), m_holder(std::make_unique<Holder>())
{
    ++g_live;
}

LoopingVideoPlayback::~LoopingVideoPlayback()
{
    // The waiting step captures this playback and reads its clip, so it is cancelled before the
    // holder is moved away.
    m_nextFrame.cancel();
    // The output, when it stays, no longer shows a frame of it.
    if (m_output) m_output->setFrame(QImage());
    // While releases are held, the holder outlives its playback in the static list and clipCount()
    // still includes it, until setReleaseHeld(false) clears the list.
    if (g_releaseHeld) heldClips().push_back(std::move(m_holder));
    --g_live;
    if (m_ready) --g_ready;
    if (m_playing) --g_playing;
}

int LoopingVideoPlayback::liveCount() { return g_live; }

int LoopingVideoPlayback::readyCount() { return g_ready; }

int LoopingVideoPlayback::playingCount() { return g_playing; }

int LoopingVideoPlayback::clipCount() { return g_clips.load(); }

void LoopingVideoPlayback::setReleaseHeld(bool held)
{
    g_releaseHeld = held;
    if (!held) heldClips().clear();
}

int LoopingVideoResources::pipelines() { return LoopingVideoPlayback::clipCount(); }

bool LoopingVideoPlayback::isPlainName(const QString& name)
{
    // The name becomes part of a resource path, so a slash is refused, and so are two dots in a
    // row: "intro.v2" passes, "a..b" does not.
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9._-]+$"));
    return plain.match(name).hasMatch() && !name.contains(QLatin1String(".."));
}

std::optional<QUrl> LoopingVideoPlayback::resourceUrl(const QString& name)
{
    if (!isPlainName(name)) return std::nullopt;
    const QString path = QStringLiteral(":/Orvane/Resources/videos/") + name + QStringLiteral(".mp4");
    if (!QFile::exists(path)) return std::nullopt;
    return QUrl(QStringLiteral("qrc") + path);
}

void LoopingVideoPlayback::setSource(const QUrl& source)
{
    if (m_source == source) return;
    m_source = source;
    // Marks results of earlier requests as stale: if a second source is set while the first
    // decodes, the first comes back with 1 against a current 2 and loaded() drops it.
    const int generation = ++m_generation;
    m_nextFrame.cancel();
    m_holder->clip.reset();
    m_frame = 0;
    setPosition(0);
    // The wish to play is kept, so after an earlier play() the new clip starts by itself once
    // loaded. An empty source stays neither ready nor failed.
    setPlaying(false);
    setReady(false);
    setFailed(false);
    if (m_output) m_output->setFrame(QImage());
    if (!source.isEmpty()) {
        // Read and decoded away from the views; the result comes back as a queued
        // call, dropped when this playback or its source is gone by then.
        decoders().start([this, alive = std::weak_ptr<int>(m_alive), source, generation] {
            // A view that went before its turn came (a page passed through) needs nothing.
            if (alive.expired()) return;
            QString error;
            std::optional<LoopingVideoClip> decoded = LoopingVideoClip::load(source, &error);
            auto clip = decoded ? std::make_shared<const LoopingVideoClip>(std::move(*decoded)) : nullptr;
            // At the end of the application the pool is waited for after its object is gone.
            if (QCoreApplication* app = QCoreApplication::instance())
                QMetaObject::invokeMethod(app, [this, alive, generation, clip, error] {
                    // The playback may have gone while this call was queued, so it is touched only
                    // if its token still locks.
                    if (alive.lock()) loaded(generation, clip, error);
                }, Qt::QueuedConnection);
        });
    }
    emit sourceChanged();
}

void LoopingVideoPlayback::loaded(int generation, std::shared_ptr<const LoopingVideoClip> clip, const QString& error)
{
    if (generation != m_generation) return;
    if (!clip || clip->frames.isEmpty()) {
        qCWarning(lcLoopingVideo).noquote() << "a clip cannot be played:" << m_source.toString()
                                            << (error.isEmpty() ? QStringLiteral("it holds no picture") : error);
        setFailed(true);
        return;
    }
    m_holder->clip = std::move(clip);
    // Needs the clip in the holder already. The first picture and position are set before
    // readiness is announced, and follow() comes last because it reads the ready flag.
    showFrame(0);
    setReady(true);
    follow();
}

void LoopingVideoPlayback::setVideoOutput(QObject* output)
{
    if (m_videoOutput == output) return;
    if (m_output) m_output->setFrame(QImage());
    m_videoOutput = output;
    m_output = qobject_cast<LoopingVideoOutput*>(output);
    if (output && !m_output) qCWarning(lcLoopingVideo) << "a looping video draws only into a LoopingVideoOutput, not" << output;
    // A new output gets the current frame at once; with a paused or single-picture clip no later
    // step would fill it.
    if (m_ready) showFrame(m_frame);
    emit videoOutputChanged();
}

void LoopingVideoPlayback::play()
{
    m_wantsToPlay = true;
    follow();
}

void LoopingVideoPlayback::pause()
{
    m_wantsToPlay = false;
    follow();
}

void LoopingVideoPlayback::follow()
{
    const bool playing = m_wantsToPlay && m_ready;
    setPlaying(playing);
    if (!playing) {
        m_nextFrame.cancel();
        return;
    }
    // A step already waiting is left alone, so calling play() twice does not start a second chain.
    // Pausing cancels the step, so a clip paused 30 ms into a 40 ms frame shows it for a full 40
    // ms after resuming.
    if (!m_nextFrame.isValid() || m_nextFrame.isFinished()) scheduleNextFrame();
}

void LoopingVideoPlayback::scheduleNextFrame()
{
    const LoopingVideoClip& clip = *m_holder->clip;
    // A single picture never changes: nothing wakes for it.
    if (clip.frames.size() < 2) return;
    // The scheduler takes seconds, so 40 ms becomes 0.04. Each delay counts from when the step
    // before it ran: a late step holds the clip back and no frame is skipped.
    m_nextFrame = Scheduler::main().after(clip.durationsMs.value(m_frame, 1) / 1000.0, [this] {
        const LoopingVideoClip& clip = *m_holder->clip;
        showFrame(int((m_frame + 1) % clip.frames.size()));
        scheduleNextFrame();
    });
}

void LoopingVideoPlayback::showFrame(int frame)
{
    const LoopingVideoClip& clip = *m_holder->clip;
    m_frame = frame;
    // The position moves in steps, frame start by frame start, and returns to 0 on each loop.
    setPosition(clip.startOf(frame));
    if (m_output) m_output->setFrame(clip.frames.value(frame));
}

void LoopingVideoPlayback::setPlaying(bool playing)
{
    // Returning on an unchanged value also keeps the shared count right, as a repeated call would
    // otherwise count this playback twice.
    if (m_playing == playing) return;
    m_playing = playing;
    g_playing += playing ? 1 : -1;
    emit playingChanged();
}

void LoopingVideoPlayback::setPosition(qint64 milliseconds)
{
    if (m_position == milliseconds) return;
    m_position = milliseconds;
    emit positionChanged();
}

void LoopingVideoPlayback::setReady(bool ready)
{
    if (m_ready == ready) return;
    m_ready = ready;
    g_ready += ready ? 1 : -1;
    emit isReadyChanged();
}

void LoopingVideoPlayback::setFailed(bool failed)
{
    if (m_failed == failed) return;
    m_failed = failed;
    emit hasFailedChanged();
}
