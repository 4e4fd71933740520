#include "Orvane/UI/Views/LoopingVideoPlayback.h"

#include "Orvane/UI/Views/LoopingVideoOutput.h"
#include "Orvane/UI/Views/LoopingVideoPipeline.h"
#include "Orvane/UI/Views/LoopingVideoWorker.h"

#include <QFile>
#include <QRegularExpression>

#include <utility>

namespace {
// The views' thread only.
int g_live = 0;
int g_ready = 0;
}

LoopingVideoPlayback::LoopingVideoPlayback(QObject* parent) : QObject(parent), m_pipeline(new LoopingVideoPipeline)
{
    // Sent from the pipeline thread: each arrives here as a queued call, and none
    // after this object is gone. A report about an earlier source is stale.
    connect(m_pipeline, &LoopingVideoPipeline::statusChanged, this,
            [this](int generation, QMediaPlayer::MediaStatus status) {
        if (generation == m_generation) setReady(isReadyStatus(status));
    });
    connect(m_pipeline, &LoopingVideoPipeline::failed, this, [this](int generation) {
        if (generation == m_generation) setFailed(true);
    });
    connect(m_pipeline, &LoopingVideoPipeline::playingChanged, this, [this](int generation, bool playing) {
        if (generation != m_generation || m_playing == playing) return;
        m_playing = playing;
        emit playingChanged();
    });
    connect(m_pipeline, &LoopingVideoPipeline::positionChanged, this, [this](int generation, qint64 milliseconds) {
        if (generation != m_generation || m_position == milliseconds) return;
        m_position = milliseconds;
        emit positionChanged();
    });
    connect(m_pipeline->frames(), &LoopingVideoFrames::arrived, this, &LoopingVideoPlayback::showLatestFrame,
            Qt::QueuedConnection);
    ++g_live;
}

LoopingVideoPlayback::~LoopingVideoPlayback()
{
    // The player stops and goes on the worker; the view only lets it go. The
    // output, when it stays, no longer shows a frame of it.
    if (m_output) m_output->setFrame(QImage());
    LoopingVideoWorker::shared().release(std::exchange(m_pipeline, nullptr));
    --g_live;
    if (m_ready) --g_ready;
}

int LoopingVideoPlayback::liveCount() { return g_live; }

int LoopingVideoPlayback::readyCount() { return g_ready; }

int LoopingVideoResources::pipelines() { return LoopingVideoWorker::shared().pipelines(); }

bool LoopingVideoPlayback::isPlainName(const QString& name)
{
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

bool LoopingVideoPlayback::isReadyStatus(QMediaPlayer::MediaStatus status)
{
    switch (status) {
    case QMediaPlayer::LoadedMedia:
    case QMediaPlayer::BufferingMedia:
    case QMediaPlayer::BufferedMedia:
        return true;
    case QMediaPlayer::NoMedia:
    case QMediaPlayer::LoadingMedia:
    case QMediaPlayer::StalledMedia:
    case QMediaPlayer::EndOfMedia:
    case QMediaPlayer::InvalidMedia:
        return false;
    }
    return false;
}

void LoopingVideoPlayback::setSource(const QUrl& source)
{
    if (m_source == source) return;
    m_source = source;
    setReady(false);
    setFailed(false);
    LoopingVideoWorker::shared().post(
        [pipeline = m_pipeline, source, generation = ++m_generation] { pipeline->setSource(source, generation); });
    emit sourceChanged();
}

void LoopingVideoPlayback::setVideoOutput(QObject* output)
{
    if (m_videoOutput == output) return;
    if (m_output) m_output->setFrame(QImage());
    m_videoOutput = output;
    m_output = qobject_cast<LoopingVideoOutput*>(output);
    if (output && !m_output) qCWarning(lcLoopingVideo) << "a looping video draws only into a LoopingVideoOutput, not" << output;
    emit videoOutputChanged();
}

void LoopingVideoPlayback::play()
{
    LoopingVideoWorker::shared().post([pipeline = m_pipeline] { pipeline->play(); });
}

void LoopingVideoPlayback::pause()
{
    LoopingVideoWorker::shared().post([pipeline = m_pipeline] { pipeline->pause(); });
}

void LoopingVideoPlayback::showLatestFrame()
{
    const QImage frame = m_pipeline->frames()->take();
    if (m_output && !frame.isNull()) m_output->setFrame(frame);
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
