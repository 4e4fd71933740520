#include "Platform/SoundOutput/QtSoundOutput.h"

#include <QAudioOutput>
#include <QFile>
#include <QMediaPlayer>
#include <QSoundEffect>
#include <QTimer>

#include <algorithm>

namespace {
// A media player with its audio output; the pair is one object to the rest.
class MediaSound final : public QObject {
public:
    explicit MediaSound(const QUrl& url)
    {
        player.setAudioOutput(&output);
        player.setSource(url);
    }
    QMediaPlayer player;
    QAudioOutput output;
};

float volumeOf(QObject* o)
{
    if (auto* e = qobject_cast<QSoundEffect*>(o)) return float(e->volume());
    if (auto* m = dynamic_cast<MediaSound*>(o)) return m->output.volume();
    return 0;
}

void setVolumeOf(QObject* o, float v)
{
    if (auto* e = qobject_cast<QSoundEffect*>(o)) e->setVolume(v);
    else if (auto* m = dynamic_cast<MediaSound*>(o)) m->output.setVolume(v);
}

bool exists(const QUrl& url)
{
    if (url.scheme() == QLatin1String("qrc")) return QFile::exists(QLatin1Char(':') + url.path());
    return url.isLocalFile() && QFile::exists(url.toLocalFile());
}
}

QtSoundOutput::QtSoundOutput() { m_clock.start(); }
QtSoundOutput::~QtSoundOutput() = default;

QObject* QtSoundOutput::object(PlayerId player) const
{
    auto* self = const_cast<QtSoundOutput*>(this);
    std::lock_guard lock(self->m_lock);
    return m_players.value(player).data();
}

SoundOutput::PlayerId QtSoundOutput::createPlayer(const QString&, const QUrl& url, bool isShort, QString* error)
{
    if (!exists(url)) {
        if (error) *error = QStringLiteral("The file could not be opened.");
        return 0;
    }
    QObject* made = nullptr;
    PlayerId id = 0;
    {
        std::lock_guard lock(m_lock);
        id = m_next++;
    }
    if (isShort) {
        auto* effect = new QSoundEffect;
        effect->setSource(url);
        if (effect->status() == QSoundEffect::Error) {
            if (error) *error = QStringLiteral("The sound could not be decoded.");
            delete effect;
            return 0;
        }
        QObject::connect(effect, &QSoundEffect::playingChanged, effect, [this, effect, id] {
            if (!effect->isPlaying()) emit finished(id, effect->status() != QSoundEffect::Error);
        });
        made = effect;
    } else {
        auto* media = new MediaSound(url);
        QObject::connect(&media->player, &QMediaPlayer::mediaStatusChanged, media, [this, id](QMediaPlayer::MediaStatus s) {
            if (s == QMediaPlayer::EndOfMedia) emit finished(id, true);
            else if (s == QMediaPlayer::InvalidMedia) emit finished(id, false);
        });
        made = media;
    }
    std::lock_guard lock(m_lock);
    m_players.insert(id, made);
    return id;
}

void QtSoundOutput::setVolume(PlayerId player, float volume)
{
    if (QObject* o = object(player)) setVolumeOf(o, std::clamp(volume, 0.0f, 1.0f));
}

void QtSoundOutput::fadeVolume(PlayerId player, float volume, double seconds)
{
    QObject* o = object(player);
    if (!o) return;
    if (seconds <= 0) {
        setVolumeOf(o, volume);
        return;
    }
    // Twenty steps over the fade, on the player's own thread.
    const float from = volumeOf(o);
    auto* timer = new QTimer(o);
    auto step = std::make_shared<int>(0);
    constexpr int steps = 20;
    timer->setInterval(std::max(1, int(seconds * 1000 / steps)));
    QObject::connect(timer, &QTimer::timeout, o, [o, timer, step, from, volume] {
        *step += 1;
        setVolumeOf(o, from + (volume - from) * float(*step) / steps);
        if (*step >= steps) timer->deleteLater();
    });
    timer->start();
}

void QtSoundOutput::play(PlayerId player, double delay)
{
    QObject* o = object(player);
    if (!o) return;
    auto start = [o] {
        if (auto* e = qobject_cast<QSoundEffect*>(o)) e->play();
        else if (auto* m = dynamic_cast<MediaSound*>(o)) m->player.play();
    };
    if (delay > 0) QTimer::singleShot(int(delay * 1000), o, start);
    else start();
}

void QtSoundOutput::stop(PlayerId player)
{
    QObject* o = object(player);
    if (auto* e = qobject_cast<QSoundEffect*>(o)) e->stop();
    else if (auto* m = dynamic_cast<MediaSound*>(o)) m->player.stop();
}

void QtSoundOutput::rewind(PlayerId player)
{
    // A sound effect always starts from its beginning.
    if (auto* m = dynamic_cast<MediaSound*>(object(player))) m->player.setPosition(0);
}

void QtSoundOutput::release(PlayerId player)
{
    QPointer<QObject> o;
    {
        std::lock_guard lock(m_lock);
        o = m_players.take(player);
    }
    if (o) o->deleteLater();
}

double QtSoundOutput::currentTime() const { return double(m_clock.nsecsElapsed()) / 1e9; }

quint32 QtSoundOutput::createAlert(const QString& name, const QUrl& url, int* status)
{
    QString error;
    const PlayerId id = createPlayer(name, url, url.path().endsWith(QLatin1String(".wav")), &error);
    if (status) *status = id ? 0 : -43;
    return quint32(id);
}

void QtSoundOutput::playAlert(quint32 alert)
{
    rewind(alert);
    play(alert, 0);
}
