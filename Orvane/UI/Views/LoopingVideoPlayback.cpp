#include "Orvane/UI/Views/LoopingVideoPlayback.h"

#include <QFile>
#include <QRegularExpression>

LoopingVideoPlayback::LoopingVideoPlayback(QObject* parent) : QObject(parent)
{
    // No audio output is attached: the clips play silently.
    m_player.setLoops(QMediaPlayer::Infinite);
    connect(&m_player, &QMediaPlayer::mediaStatusChanged, this,
            [this](QMediaPlayer::MediaStatus status) { setReady(isReadyStatus(status)); });
    connect(&m_player, &QMediaPlayer::playbackStateChanged, this, &LoopingVideoPlayback::playingChanged);
    connect(&m_player, &QMediaPlayer::positionChanged, this, &LoopingVideoPlayback::positionChanged);
}

LoopingVideoPlayback::~LoopingVideoPlayback()
{
    m_player.stop();
    m_player.setSource(QUrl());
}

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
    m_player.setSource(source);
    emit sourceChanged();
}

void LoopingVideoPlayback::setVideoOutput(QObject* output)
{
    if (m_videoOutput == output) return;
    m_videoOutput = output;
    m_player.setVideoOutput(output);
    emit videoOutputChanged();
}

void LoopingVideoPlayback::play() { m_player.play(); }

void LoopingVideoPlayback::pause() { m_player.pause(); }

void LoopingVideoPlayback::setReady(bool ready)
{
    if (m_ready == ready) return;
    m_ready = ready;
    emit isReadyChanged();
}
