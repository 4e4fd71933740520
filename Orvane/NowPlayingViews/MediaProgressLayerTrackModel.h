#pragma once

#include <QObject>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

// The rules of the progress track's fill: the stored fraction (non-finite is 0,
// others held in 0...1) and whether a move animates: only a change over 0.0001
// with a positive duration on a track of positive width. A move starts from the
// width on screen; a change too small to animate leaves a running move alone.
class MediaProgressLayerTrackModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(double progress READ progress NOTIFY progressChanged)
public:
    enum class Animation { linear, spring };
    Q_ENUM(Animation)
    // What an update does to the fill.
    struct Move {
        double progress = 0;   // the stored fraction afterwards
        bool animates = false;
        bool stopsRunning = false;   // a jump: the running move is removed
        bool operator==(const Move&) const = default;
    };
    static Move decide(double oldProgress, double newProgress, double duration, double width);
    static double storedProgress(double value);
    // The mask's width motion: linear, or the critically damped spring of a
    // 0.15 s response cut at the duration.
    static QVariantMap motion(Animation animation, double duration);

    explicit MediaProgressLayerTrackModel(QObject* parent = nullptr) : QObject(parent) {}
    double progress() const { return m_progress; }

    // Applies one update; the answer tells the view how to move:
    // {progress, animates, stopsRunning, motion}.
    Q_INVOKABLE QVariantMap update(double progress, double duration, int animation, double width);

signals:
    void progressChanged();

private:
    double m_progress = 0;
};
