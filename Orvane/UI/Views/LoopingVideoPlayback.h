#pragma once

#include <QMediaPlayer>
#include <QObject>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include <optional>

// The playback behind a looping video: one player that repeats its file
// forever with no audio output, and `isReady` while the media is loaded or
// buffered (not while it is loading, invalid or absent). A source that cannot
// be played leaves `isReady` false and reports nothing.
//   LoopingVideoPlayback { id: playback; source: url; videoOutput: output }
class LoopingVideoPlayback : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QUrl source READ source WRITE setSource NOTIFY sourceChanged)
    Q_PROPERTY(QObject* videoOutput READ videoOutput WRITE setVideoOutput NOTIFY videoOutputChanged)
    Q_PROPERTY(bool isReady READ isReady NOTIFY isReadyChanged)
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

    QUrl source() const { return m_source; }
    void setSource(const QUrl& source);
    QObject* videoOutput() const { return m_videoOutput; }
    void setVideoOutput(QObject* output);
    bool isReady() const { return m_ready; }
    bool isPlaying() const { return m_player.playbackState() == QMediaPlayer::PlayingState; }
    double position() const { return m_player.position() / 1000.0; }

    Q_INVOKABLE void play();
    Q_INVOKABLE void pause();

signals:
    void sourceChanged();
    void videoOutputChanged();
    void isReadyChanged();
    void playingChanged();
    void positionChanged();

private:
    void setReady(bool ready);

    QMediaPlayer m_player;
    QUrl m_source;
    QObject* m_videoOutput = nullptr;
    bool m_ready = false;
};

// The clip lookup for the views: an empty URL when a name has none.
//   LoopingVideoResources.url("airpods")
class LoopingVideoResources : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    explicit LoopingVideoResources(QObject* parent = nullptr) : QObject(parent) {}
    Q_INVOKABLE static QUrl url(const QString& name) { return LoopingVideoPlayback::resourceUrl(name).value_or(QUrl()); }
};
