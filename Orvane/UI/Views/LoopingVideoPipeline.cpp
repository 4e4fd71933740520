#include "Orvane/UI/Views/LoopingVideoPipeline.h"

#include "Orvane/UI/Views/LoopingVideoWorker.h"

#include <QMutexLocker>
#include <QVideoFrameFormat>
#include <QVideoSink>

#include <algorithm>
#include <mutex>
#include <utility>

namespace {
// Y'CbCr to RGB in 1/1024 steps: the luma scale and the chroma weights of one
// colour space and range.
struct Coefficients {
    int luma;     // per Y' step
    int lumaFloor;
    int rv, gu, gv, bu;
};

Coefficients coefficients(const QVideoFrameFormat& format)
{
    const bool full = format.colorRange() == QVideoFrameFormat::ColorRange_Full;
    // BT.709 for HD colour spaces, BT.601 otherwise (also when the stream says nothing).
    const bool hd = format.colorSpace() == QVideoFrameFormat::ColorSpace_BT709
                    || format.colorSpace() == QVideoFrameFormat::ColorSpace_BT2020;
    if (full) return hd ? Coefficients{1024, 0, 1613, 192, 479, 1900} : Coefficients{1024, 0, 1436, 352, 731, 1815};
    return hd ? Coefficients{1192, 16, 1836, 218, 546, 2163} : Coefficients{1192, 16, 1634, 401, 833, 2066};
}

inline QRgb rgb(int y, int u, int v, const Coefficients& c)
{
    const int l = (y - c.lumaFloor) * c.luma;
    u -= 128;
    v -= 128;
    const auto channel = [](int value) { return std::clamp((value + 512) >> 10, 0, 255); };
    return qRgb(channel(l + c.rv * v), channel(l - c.gu * u - c.gv * v), channel(l + c.bu * u));
}
}

QImage LoopingVideoFrames::toImage(QVideoFrame frame)
{
    if (!frame.isValid() || !frame.map(QVideoFrame::ReadOnly)) return {};
    const int width = frame.width(), height = frame.height();
    const QVideoFrameFormat::PixelFormat format = frame.pixelFormat();
    const Coefficients c = coefficients(frame.surfaceFormat());
    QImage image;
    if (const QImage::Format imageFormat = QVideoFrameFormat::imageFormatFromPixelFormat(format);
        imageFormat != QImage::Format_Invalid) {
        image = QImage(frame.bits(0), width, height, frame.bytesPerLine(0), imageFormat).copy();
    } else {
        switch (format) {
        case QVideoFrameFormat::Format_YUV420P:
        case QVideoFrameFormat::Format_YV12:
        case QVideoFrameFormat::Format_YUV422P: {
            // Three planes; YV12 has V before U; 4:2:0 halves the chroma's rows, 4:2:2 does not.
            const int uPlane = format == QVideoFrameFormat::Format_YV12 ? 2 : 1;
            const int vPlane = 3 - uPlane;
            const int rowShift = format == QVideoFrameFormat::Format_YUV422P ? 0 : 1;
            image = QImage(width, height, QImage::Format_RGB32);
            for (int row = 0; row < height; ++row) {
                const uchar* y = frame.bits(0) + row * frame.bytesPerLine(0);
                const uchar* u = frame.bits(uPlane) + (row >> rowShift) * frame.bytesPerLine(uPlane);
                const uchar* v = frame.bits(vPlane) + (row >> rowShift) * frame.bytesPerLine(vPlane);
                auto* out = reinterpret_cast<QRgb*>(image.scanLine(row));
                for (int x = 0; x < width; ++x) out[x] = rgb(y[x], u[x >> 1], v[x >> 1], c);
            }
            break;
        }
        case QVideoFrameFormat::Format_NV12:
        case QVideoFrameFormat::Format_NV21: {
            // Luma, then one plane of interleaved chroma at half the rows and columns.
            const int uFirst = format == QVideoFrameFormat::Format_NV12 ? 0 : 1;
            image = QImage(width, height, QImage::Format_RGB32);
            for (int row = 0; row < height; ++row) {
                const uchar* y = frame.bits(0) + row * frame.bytesPerLine(0);
                const uchar* uv = frame.bits(1) + (row >> 1) * frame.bytesPerLine(1);
                auto* out = reinterpret_cast<QRgb*>(image.scanLine(row));
                for (int x = 0; x < width; ++x) {
                    const uchar* pair = uv + (x >> 1) * 2;
                    out[x] = rgb(y[x], pair[uFirst], pair[1 - uFirst], c);
                }
            }
            break;
        }
        case QVideoFrameFormat::Format_YUYV:
        case QVideoFrameFormat::Format_UYVY: {
            // Two pixels in four bytes: Y0 U Y1 V, or U Y0 V Y1.
            const bool yFirst = format == QVideoFrameFormat::Format_YUYV;
            image = QImage(width, height, QImage::Format_RGB32);
            for (int row = 0; row < height; ++row) {
                const uchar* line = frame.bits(0) + row * frame.bytesPerLine(0);
                auto* out = reinterpret_cast<QRgb*>(image.scanLine(row));
                for (int x = 0; x < width; ++x) {
                    const uchar* quad = line + (x >> 1) * 4;
                    const int y = yFirst ? quad[(x & 1) * 2] : quad[1 + (x & 1) * 2];
                    const int u = yFirst ? quad[1] : quad[0];
                    const int v = yFirst ? quad[3] : quad[2];
                    out[x] = rgb(y, u, v, c);
                }
            }
            break;
        }
        case QVideoFrameFormat::Format_AYUV:
        case QVideoFrameFormat::Format_AYUV_Premultiplied: {
            // A, Y', Cb, Cr for each pixel.
            image = QImage(width, height, format == QVideoFrameFormat::Format_AYUV
                                              ? QImage::Format_ARGB32 : QImage::Format_ARGB32_Premultiplied);
            for (int row = 0; row < height; ++row) {
                const uchar* line = frame.bits(0) + row * frame.bytesPerLine(0);
                auto* out = reinterpret_cast<QRgb*>(image.scanLine(row));
                for (int x = 0; x < width; ++x) {
                    const uchar* p = line + x * 4;
                    const QRgb colour = rgb(p[1], p[2], p[3], c);
                    out[x] = qRgba(qRed(colour), qGreen(colour), qBlue(colour), p[0]);
                }
            }
            break;
        }
        default:
            break;
        }
    }
    frame.unmap();
    return image;
}

void LoopingVideoFrames::offer(const QVideoFrame& frame)
{
    // An empty frame (the player flushed) keeps the last picture: the view
    // shows it until the next one, or until the player goes.
    if (!frame.isValid()) return;
    {
        QMutexLocker lock(&m_mutex);
        m_offered = frame;
        if (m_making) return;
        m_making = true;
    }
    QMetaObject::invokeMethod(this, &LoopingVideoFrames::makePicture, Qt::QueuedConnection);
}

void LoopingVideoFrames::makePicture()
{
    QVideoFrame frame;
    {
        QMutexLocker lock(&m_mutex);
        frame = std::exchange(m_offered, QVideoFrame());
        m_making = false;
    }
    QImage picture = toImage(frame);
    if (picture.isNull()) {
        if (frame.isValid()) {
            static std::once_flag logged;
            std::call_once(logged, [&frame] {
                qCWarning(lcLoopingVideo) << "a clip's frames come in a format not drawn:" << frame.pixelFormat();
            });
        }
        return;
    }
    {
        QMutexLocker lock(&m_mutex);
        m_latest = std::move(picture);
        if (m_waiting) return;
        m_waiting = true;
    }
    emit arrived();
}

QImage LoopingVideoFrames::take()
{
    QMutexLocker lock(&m_mutex);
    m_waiting = false;
    return std::exchange(m_latest, QImage());
}

LoopingVideoPipeline::LoopingVideoPipeline()
{
    // Nothing of the media stack is touched here: its first use loads and
    // starts it, which takes a while, and that happens on the pipeline thread.
    auto& worker = LoopingVideoWorker::shared();
    worker.opened();
    m_frames = new LoopingVideoFrames;
    m_frames->moveToThread(worker.frameThread());
    moveToThread(worker.pipelineThread());
}

LoopingVideoPipeline::~LoopingVideoPipeline() { close(); }

QMediaPlayer& LoopingVideoPipeline::player()
{
    if (m_player) return *m_player;
    // The media stack's renderer takes each frame on its sink's thread and holds
    // the pipeline until it has: the frame thread never waits on a pipeline, so
    // neither a stop nor a frame ever waits on a busy thread.
    m_sink = new QVideoSink;
    m_sink->moveToThread(LoopingVideoWorker::shared().frameThread());
    connect(m_sink, &QVideoSink::videoFrameChanged, m_frames, &LoopingVideoFrames::offer, Qt::DirectConnection);
    // No audio output is attached: the clips play silently.
    m_player = new QMediaPlayer(this);
    m_player->setLoops(QMediaPlayer::Infinite);
    m_player->setVideoSink(m_sink);
    connect(m_player, &QMediaPlayer::mediaStatusChanged, this, [this](QMediaPlayer::MediaStatus status) {
        emit statusChanged(m_generation, status);
        if (status == QMediaPlayer::InvalidMedia) emit failed(m_generation);
    });
    connect(m_player, &QMediaPlayer::errorOccurred, this, [this](QMediaPlayer::Error error, const QString& text) {
        if (error == QMediaPlayer::NoError) return;
        qCWarning(lcLoopingVideo) << "a clip cannot be played:" << m_player->source().toString() << text;
        emit failed(m_generation);
    });
    connect(m_player, &QMediaPlayer::playbackStateChanged, this, [this](QMediaPlayer::PlaybackState state) {
        emit playingChanged(m_generation, state == QMediaPlayer::PlayingState);
    });
    connect(m_player, &QMediaPlayer::positionChanged, this,
            [this](qint64 milliseconds) { emit positionChanged(m_generation, milliseconds); });
    return *m_player;
}

void LoopingVideoPipeline::setSource(const QUrl& source, int generation)
{
    m_generation = generation;
    player().setSource(source);
}

void LoopingVideoPipeline::play() { player().play(); }

void LoopingVideoPipeline::pause() { player().pause(); }

void LoopingVideoPipeline::close()
{
    auto& worker = LoopingVideoWorker::shared();
    if (m_player) {
        m_player->disconnect(this);
        // Stopped with its media first, and the last frame it handed over taken
        // and made a picture, so nothing reads the sink's link to the pipeline
        // while the player lets go of it.
        m_player->setSource(QUrl());
        worker.drainFrameThread();
        delete m_player;
        m_player = nullptr;
    }
    if (m_sink) worker.freeOnFrameThread(std::exchange(m_sink, nullptr));
    if (m_frames) worker.freeOnFrameThread(std::exchange(m_frames, nullptr));
}
