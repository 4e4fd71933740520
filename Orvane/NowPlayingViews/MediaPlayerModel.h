#pragma once

#include "Orvane/Notch/NotchController.h"
#include "Orvane/NowPlayingViews/MediaPlayerRules.h"
#include "Orvane/Settings/SettingsEnums.h"
#include "Runtime/Observable.h"
#include "Runtime/TaskHandle.h"

#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>

class AudioManager;
class ConnectivityManager;
class FocusManager;
class MediaManager;
class Scheduler;
class SettingsStore;
class SystemVersion;
class VolumeManager;
class XPCManager;

// The state behind one media player view: it reads the now-playing model, the
// volume, Focus, connectivity and audio-capture models, the settings and the
// notch controller of its display, derives what every row draws
// (MediaPlayerRules), and turns presses into the models' commands. The view
// owns one per player; it keeps the strip's pending haptic confirmations and
// the two measured title widths, and nothing else.
class MediaPlayerModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // Inputs, as the player's users pass them.
    Q_PROPERTY(NotchController* notchController READ notchController WRITE setNotchController NOTIFY inputsChanged)
    Q_PROPERTY(bool hasExpand READ hasExpand WRITE setHasExpand NOTIFY inputsChanged)
    Q_PROPERTY(bool hasTranslucency READ hasTranslucency WRITE setHasTranslucency NOTIFY inputsChanged)
    Q_PROPERTY(bool compactMode READ compactMode WRITE setCompactMode NOTIFY inputsChanged)
    Q_PROPERTY(bool allowsArtworkFlip READ allowsArtworkFlip WRITE setAllowsArtworkFlip NOTIFY inputsChanged)
    Q_PROPERTY(QString blendMode READ blendMode WRITE setBlendMode NOTIFY inputsChanged)
    // A number, or undefined/null for none.
    Q_PROPERTY(QVariant fixedProgressSectionWidth READ fixedProgressSectionWidth WRITE setFixedProgressSectionWidth
                   NOTIFY inputsChanged)
    // Whether the strip's still image and its size were handed over.
    Q_PROPERTY(bool hasStripSnapshot READ hasStripSnapshot WRITE setHasStripSnapshot NOTIFY inputsChanged)
    // "light" or "dark" forced on the player by its host; empty follows the system.
    Q_PROPERTY(QString colorScheme READ colorScheme WRITE setColorScheme NOTIFY inputsChanged)
    // The form's name for the simulator: "full", "compact" or "translucent".
    Q_PROPERTY(QString form READ form NOTIFY inputsChanged)
    // The appearance every colour of the player is drawn for: the forced scheme,
    // else the system's. Views read named colours as ColorPalette.colorFor(name, dark).
    Q_PROPERTY(bool dark READ isDark NOTIFY appearanceChanged)
    // "OrvanePrimaryColor" as this player draws it: the notch is always dark;
    // elsewhere the appearance decides.
    Q_PROPERTY(QColor primaryColor READ primaryColor NOTIFY appearanceChanged)

    // What the rows draw.
    Q_PROPERTY(QVariantMap artwork READ artwork NOTIFY artworkChanged)
    Q_PROPERTY(QVariantMap titles READ titles NOTIFY titlesChanged)
    Q_PROPERTY(QVariantMap waveformSlot READ waveformSlot NOTIFY waveformSlotChanged)
    Q_PROPERTY(QVariantMap strip READ strip NOTIFY stripChanged)
    Q_PROPERTY(QVariantMap progress READ progress NOTIFY progressChanged)
    Q_PROPERTY(QVariantMap volume READ volume NOTIFY volumeChanged)
    Q_PROPERTY(bool showsStripSnapshot READ showsStripSnapshot NOTIFY stripChanged)
    Q_PROPERTY(double measuredTitleTextWidth READ measuredTitleTextWidth NOTIFY titlesChanged)
    Q_PROPERTY(double measuredArtistTextWidth READ measuredArtistTextWidth NOTIFY titlesChanged)

public:
    struct Services {
        MediaManager* media = nullptr;
        VolumeManager* volume = nullptr;
        FocusManager* focus = nullptr;
        ConnectivityManager* connectivity = nullptr;
        AudioManager* audio = nullptr;
        XPCManager* xpc = nullptr;
    };
    // What a press asks of the models; each defaults to the model's own operation.
    struct Commands {
        std::function<void()> toggleLoved, toggleShuffle, toggleRepeat, previousTrack, nextTrack, openSourceApp, seek;
        std::function<void(MusicApp)> togglePlayPause;
        // True when the rate was handed to a live helper connection.
        std::function<bool(double)> setPlaybackRate;
        std::function<void(float)> setVolume;
    };

    explicit MediaPlayerModel(QObject* parent = nullptr);
    ~MediaPlayerModel() override;

    // Tests hand their own models and commands; the view leaves the defaults
    // (the application's shared instances, once it made them).
    void setServices(const Services& services);
    void setCommands(const Commands& commands) { m_commands = commands; }
    void setScheduler(Scheduler* scheduler) { m_scheduler = scheduler; }

    NotchController* notchController() const { return m_controller; }
    void setNotchController(NotchController* controller);
    bool hasExpand() const { return m_hasExpand; }
    void setHasExpand(bool value) { setInput(m_hasExpand, value); }
    bool hasTranslucency() const { return m_hasTranslucency; }
    void setHasTranslucency(bool value) { setInput(m_hasTranslucency, value); }
    bool compactMode() const { return m_compactMode; }
    void setCompactMode(bool value) { setInput(m_compactMode, value); }
    bool allowsArtworkFlip() const { return m_allowsArtworkFlip; }
    void setAllowsArtworkFlip(bool value) { setInput(m_allowsArtworkFlip, value); }
    QString blendMode() const { return m_blendMode; }
    void setBlendMode(const QString& value) { setInput(m_blendMode, value); }
    QVariant fixedProgressSectionWidth() const;
    void setFixedProgressSectionWidth(const QVariant& value);
    bool hasStripSnapshot() const { return m_hasStripSnapshot; }
    QString colorScheme() const { return m_colorScheme; }
    void setColorScheme(const QString& value) { setInput(m_colorScheme, value); }
    void setHasStripSnapshot(bool value) { setInput(m_hasStripSnapshot, value); }
    QString form() const;
    bool isDark() const;
    QColor primaryColor() const;

    QVariantMap artwork() const { return m_artwork.value(); }
    QVariantMap titles() const { return m_titles.value(); }
    QVariantMap waveformSlot() const { return m_waveformSlot.value(); }
    QVariantMap strip() const { return m_strip.value(); }
    QVariantMap progress() const { return m_progress.value(); }
    QVariantMap volume() const { return m_volume.value(); }
    bool showsStripSnapshot() const { return m_strip.value().value(QStringLiteral("showsSnapshot")).toBool(); }
    double measuredTitleTextWidth() const { return m_measuredTitleTextWidth; }
    double measuredArtistTextWidth() const { return m_measuredArtistTextWidth; }

    // Presses.
    Q_INVOKABLE void togglePlayPause();
    Q_INVOKABLE void performSkip(bool next);
    Q_INVOKABLE void cyclePlaybackSpeed();
    Q_INVOKABLE void pressExtraControl();
    Q_INVOKABLE void toggleOutput();
    Q_INVOKABLE void openSourceApp();
    // The progress slider's callbacks.
    Q_INVOKABLE void progressValueEdited(double seconds);
    Q_INVOKABLE void progressEditingChanged(bool editing);
    // The volume slider's callbacks: its binding write, its value report and its editing.
    Q_INVOKABLE void volumeValueWritten(double level);
    Q_INVOKABLE void volumeValueChanged(double level);
    Q_INVOKABLE void volumeEditingChanged(bool editing);
    // The strip left the screen: its pending confirmations do nothing more.
    Q_INVOKABLE void cancelPendingTasks();
    // Measures the two title lines again when their texts or badge changed.
    Q_INVOKABLE void measureTitles();
    // The view names its parts, so the simulator can tell where they are.
    Q_INVOKABLE void registerPart(const QString& name, QQuickItem* item);

    // The strip's pending confirmation tasks (for tests of cancellation).
    bool hasPendingHaptic() const;
    // Every player model alive, for the simulator's State.
    static QList<MediaPlayerModel*> instances();
    QHash<QString, QPointer<QQuickItem>> parts() const { return m_parts; }

public slots:
    void recompute();

signals:
    void inputsChanged();
    void appearanceChanged();
    void artworkChanged();
    void titlesChanged();
    void waveformSlotChanged();
    void stripChanged();
    void progressChanged();
    void volumeChanged();

private:
    template <class T>
    void setInput(T& field, const T& value)
    {
        if (field == value) return;
        field = value;
        emit inputsChanged();
        recompute();
    }
    void joinServices();
    void watch(QObject* source);
    bool isAtLeast26() const;
    TaskHandle scheduleControlHaptic(double delay);
    // Steps a phase animator 1, 2, 0 on its fixed pauses; a new press starts over.
    void startPhases(int MediaPlayerModel::*phase, TaskHandle MediaPlayerModel::*task,
                     MediaPlayerRules::PhasePauses pauses);
    Scheduler& scheduler() const;
    SettingsStore& settings() const;
    std::optional<ScreenInfo> screen() const;

    QVariantMap computeArtwork() const;
    QVariantMap computeTitles() const;
    QVariantMap computeWaveformSlot() const;
    QVariantMap computeStrip() const;
    QVariantMap computeProgress() const;
    QVariantMap computeVolume() const;

    QPointer<NotchController> m_controller;
    QList<QMetaObject::Connection> m_controllerConnections;
    bool m_hasExpand = false;
    bool m_hasTranslucency = false;
    bool m_compactMode = false;
    bool m_allowsArtworkFlip = true;
    QString m_blendMode = QStringLiteral("normal");
    std::optional<double> m_fixedProgressSectionWidth;
    bool m_hasStripSnapshot = false;
    QString m_colorScheme;

    Services m_services;
    bool m_servicesJoined = false;
    Commands m_commands;
    Scheduler* m_scheduler = nullptr;

    Observable<QVariantMap> m_artwork{this, &MediaPlayerModel::artworkChanged};
    Observable<QVariantMap> m_titles{this, &MediaPlayerModel::titlesChanged};
    Observable<QVariantMap> m_waveformSlot{this, &MediaPlayerModel::waveformSlotChanged};
    Observable<QVariantMap> m_strip{this, &MediaPlayerModel::stripChanged};
    Observable<QVariantMap> m_progress{this, &MediaPlayerModel::progressChanged};
    Observable<QVariantMap> m_volume{this, &MediaPlayerModel::volumeChanged};

    double m_measuredTitleTextWidth = 0;
    double m_measuredArtistTextWidth = 0;
    QString m_measurementKey;
    mutable bool m_measurePending = false;

    // The strip's view state.
    TaskHandle m_loveDebounce;
    TaskHandle m_controlDebounce;
    TaskHandle m_copyDebounce;
    bool m_loveTrigger = false;
    bool m_copyLinkTrigger = false;
    int m_lovePhase = 0;
    int m_copyLinkPhase = 0;
    TaskHandle m_lovePhaseTask;
    TaskHandle m_copyLinkPhaseTask;

    QHash<QString, QPointer<QQuickItem>> m_parts;
};
