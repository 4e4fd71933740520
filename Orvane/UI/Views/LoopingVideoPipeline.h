#pragma once

#include <QImage>
#include <QMediaPlayer>
#include <QMutex>
#include <QObject>
#include <QUrl>
#include <QVideoFrame>

class QVideoSink;

// The newest frame of a player as a picture, made on the frame thread and taken
// on the view's thread: a frame that comes before the last was taken replaces
// it, so frames never pile up behind a busy view.
//
// A frame is only kept when it is offered and made a picture in a turn of its
// own. Qt 6.4's renderer gives the sink's thread 300 ms to take each frame and
// fails the stream when that thread began taking it but is not done by then; a
// first frame failed that way leaves its player loading for good, with no error.
// Keeping the frame takes microseconds however slow the picture is to make.
class LoopingVideoFrames : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    // The frame thread (from the sink); take() any thread.
    void offer(const QVideoFrame& frame);
    QImage take();

    // The frame as a picture: frames the media stack hands out in memory,
    // planar, semi-planar or packed Y'CbCr (BT.601 or BT.709, either range),
    // with alpha or not, or RGB; a null picture for any other.
    static QImage toImage(QVideoFrame frame);

signals:
    // A frame is waiting (once until it is taken).
    void arrived();

private:
    void makePicture();

    QMutex m_mutex;
    QVideoFrame m_offered;   // not yet made a picture
    bool m_making = false;   // a turn to make it is queued
    QImage m_latest;
    bool m_waiting = false;
};

// One looping player, silent, and the sink it draws into, for one view. Made on
// the view's thread, it lives on the worker's pipeline thread from then on:
// every call but frames() is made there (through LoopingVideoWorker::post), and
// its signals come from there. Its sink and frames live on the frame thread.
class LoopingVideoPipeline : public QObject {
    Q_OBJECT
public:
    LoopingVideoPipeline();
    ~LoopingVideoPipeline() override;

    // Where its frames arrive; lives as long as the pipeline.
    LoopingVideoFrames* frames() const { return m_frames; }

    // What it reports from now on carries `generation`, so the view can tell
    // reports about an earlier source from those about this one.
    void setSource(const QUrl& source, int generation);
    void play();
    void pause();
    // Stops the player and frees it with its media, then hands the sink and
    // the frames to the frame thread to be freed; nothing draws into them after.
    void close();

signals:
    void statusChanged(int generation, QMediaPlayer::MediaStatus status);
    void playingChanged(int generation, bool playing);
    void positionChanged(int generation, qint64 milliseconds);
    // The source cannot be played (missing, unreadable or not a video).
    void failed(int generation);

private:
    QMediaPlayer& player();

    QMediaPlayer* m_player = nullptr;   // made on the pipeline thread, on first use
    int m_generation = 0;
    QVideoSink* m_sink = nullptr;             // made with the player; lives on the frame thread
    LoopingVideoFrames* m_frames = nullptr;   // lives on the frame thread
};
