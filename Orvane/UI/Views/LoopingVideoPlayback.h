#pragma once

#include <QMediaPlayer>
#include <QObject>
#include <QPointer>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include <optional>

class LoopingVideoOutput;
class LoopingVideoPipeline;

// The playback behind a looping video: one player that repeats its file
// forever with no audio output, and `isReady` while the media is loaded or
// buffered (not while it is loading, invalid or absent). A source that cannot
// be played leaves `isReady` false and reports nothing but `hasFailed`.
//
// The player lives on a worker thread (LoopingVideoWorker) and its frames are
// drawn by a LoopingVideoOutput: neither starting nor letting go of a player
// waits on its media pipeline here, so a view that goes never holds up the
// interface. What it reports arrives a little after the player changed.
//   LoopingVideoPlayback { id: playback; source: url; videoOutput: output }
class LoopingVideoPlayback : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QUrl source READ source WRITE setSource NOTIFY sourceChanged)
    Q_PROPERTY(QObject* videoOutput READ videoOutput WRITE setVideoOutput NOTIFY videoOutputChanged)
    Q_PROPERTY(bool isReady READ isReady NOTIFY isReadyChanged)
    Q_PROPERTY(bool hasFailed READ hasFailed NOTIFY hasFailedChanged)
    Q_PROPERTY(bool playing READ isPlaying NOTIFY playingChanged)
    Q_PROPERTY(double position READ position NOTIFY positionChanged)
public:
    explicit LoopingVideoPlayback(QObject* parent = nullptr);
    ~LoopingVideoPlayback() override;

    // A name the views accept: letters, digits, ".", "_" and "-", without "..".
    static bool isPlainName(const QString& name);
    // The bundled clip of a name (qrc:/Orvane/Resources/videos/<name>.mp4), or
    // none for a name that is not plain or has no clip.
    static std::optional<QUrl> resourceUrl(const QString& name);
    // Whether a media status counts as ready to play.
    static bool isReadyStatus(QMediaPlayer::MediaStatus status);
    // Playbacks alive now, and those of them whose media is ready.
    static int liveCount();
    static int readyCount();

    QUrl source() const { return m_source; }
    void setSource(const QUrl& source);
    QObject* videoOutput() const { return m_videoOutput; }
    void setVideoOutput(QObject* output);
    bool isReady() const { return m_ready; }
    bool hasFailed() const { return m_failed; }
    bool isPlaying() const { return m_playing; }
    double position() const { return double(m_position) / 1000.0; }

    Q_INVOKABLE void play();
    Q_INVOKABLE void pause();

signals:
    void sourceChanged();
    void videoOutputChanged();
    void isReadyChanged();
    void hasFailedChanged();
    void playingChanged();
    void positionChanged();

private:
    void setReady(bool ready);
    void setFailed(bool failed);
    void showLatestFrame();

    LoopingVideoPipeline* m_pipeline = nullptr;   // lives on the worker's pipeline thread
    QUrl m_source;
    QPointer<QObject> m_videoOutput;
    QPointer<LoopingVideoOutput> m_output;
    bool m_ready = false;
    bool m_failed = false;
    bool m_playing = false;
    qint64 m_position = 0;
    int m_generation = 0;   // of the source last set
};

// The clip lookup for the views: an empty URL when a name has none; and the
// players made and not yet freed (those shown and those being let go).
//   LoopingVideoResources.url("airpods")
class LoopingVideoResources : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    explicit LoopingVideoResources(QObject* parent = nullptr) : QObject(parent) {}
    Q_INVOKABLE static QUrl url(const QString& name) { return LoopingVideoPlayback::resourceUrl(name).value_or(QUrl()); }
    Q_INVOKABLE static int pipelines();
};
