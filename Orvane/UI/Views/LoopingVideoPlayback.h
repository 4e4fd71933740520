#pragma once

#include "Runtime/TaskHandle.h"

#include <QObject>
#include <QPointer>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <optional>
#include <vector>

class LoopingVideoOutput;
struct LoopingVideoClip;

// The playback behind a looping video: its clip repeated forever, silent, and
// `isReady` once the clip is decoded (not while it is read, nor when it cannot
// be). A source that cannot be played leaves `isReady` false and reports
// nothing but `hasFailed`.
//
// The clip is read and decoded whole on a worker thread (LoopingVideoClip) and
// its frames are shown in a LoopingVideoOutput, each for its length on the
// application's clock. Letting it go frees its pictures; nothing waits.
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
    // Playbacks alive now, those of them whose clip is ready, and those playing.
    static int liveCount();
    static int readyCount();
    static int playingCount();
    // Clips made for playbacks and not yet freed: those of the playbacks alive and
    // those let go while release is held.
    static int clipCount();
    // While held, the clips of playbacks let go are kept; released, they are freed.
    // For tests: a view that goes must not depend on when its clip is freed.
    static void setReleaseHeld(bool held);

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
    struct Holder;
    // Clips of playbacks let go while release is held.
    static std::vector<std::unique_ptr<Holder>>& heldClips();
    void loaded(int generation, std::shared_ptr<const LoopingVideoClip> clip, const QString& error);
    void setReady(bool ready);
    void setFailed(bool failed);
    void setPlaying(bool playing);
    void setPosition(qint64 milliseconds);
    // Plays or holds the clip as asked, once it is ready.
    void follow();
    void showFrame(int frame);
    void scheduleNextFrame();

    std::unique_ptr<Holder> m_holder;
    // Deliveries from the decoding thread check it, on this object's thread, before they touch it.
    std::shared_ptr<int> m_alive = std::make_shared<int>(0);
    TaskHandle m_nextFrame;
    QUrl m_source;
    QPointer<QObject> m_videoOutput;
    QPointer<LoopingVideoOutput> m_output;
    bool m_ready = false;
    bool m_failed = false;
    bool m_playing = false;
    bool m_wantsToPlay = false;
    int m_frame = 0;
    qint64 m_position = 0;
    int m_generation = 0;   // of the source last set
};

// The clip lookup for the views: an empty URL when a name has none; and the
// clips made and not yet freed (those shown and those let go while held).
//   LoopingVideoResources.url("airpods")
class LoopingVideoResources : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    explicit LoopingVideoResources(QObject* parent = nullptr) : QObject(parent) {}
    Q_INVOKABLE static QUrl url(const QString& name) { return LoopingVideoPlayback::resourceUrl(name).value_or(QUrl()); }
    // Clips made and not yet freed (LoopingVideoPlayback::clipCount).
    Q_INVOKABLE static int pipelines();
};
