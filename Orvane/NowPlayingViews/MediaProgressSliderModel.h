#pragma once

#include "Orvane/NowPlayingViews/MediaProgressLayerTrackModel.h"

#include <QColor>
#include <QObject>
#include <QQmlParserStatus>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <optional>

class Scheduler;
class SettingsStore;

// The playback progress row's own state: the committed fraction and the scrub
// offset, the times the labels show, the animation handed to the track, and the
// tap seek's window and cooldown. Times come from the scheduler's monotonic
// clock, so a change of the wall clock cannot block taps. Edits leave through
// `valueWritten` (the host's position) and `editingChanged`.
class MediaProgressSliderModel : public QObject, public QQmlParserStatus {
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(double value READ value WRITE setValue NOTIFY valueChanged)
    Q_PROPERTY(double lower READ lower WRITE setLower NOTIFY rangeChanged)
    Q_PROPERTY(double upper READ upper WRITE setUpper NOTIFY rangeChanged)
    Q_PROPERTY(int songChangeToken READ songChangeToken WRITE setSongChangeToken NOTIFY songChangeTokenChanged)
    Q_PROPERTY(QVariantList fillColors READ fillColors WRITE setFillColors NOTIFY colorsChanged)
    Q_PROPERTY(bool disableGradient READ disableGradient WRITE setDisableGradient NOTIFY colorsChanged)
    // The fill while dragging without artwork colours; unset: "OrvanePrimaryColor" in the system appearance.
    Q_PROPERTY(QColor accentColor READ accentColor WRITE setAccentColor NOTIFY colorsChanged)
    Q_PROPERTY(bool isDragging READ isDragging WRITE setDragging NOTIFY isDraggingChanged)
    // Its own notification: the labels' width decides the track's, so a change of it must not
    // reach what the labels show.
    Q_PROPERTY(double measuredTrackWidth READ measuredTrackWidth WRITE setMeasuredTrackWidth
                   NOTIFY measuredTrackWidthChanged)
    Q_PROPERTY(double displayedProgress READ displayedProgress NOTIFY stateChanged)
    Q_PROPERTY(double progressAnimationDuration READ progressAnimationDuration NOTIFY stateChanged)
    Q_PROPERTY(int progressAnimation READ progressAnimationInt NOTIFY stateChanged)
    Q_PROPERTY(double progressDuration READ progressDuration NOTIFY stateChanged)
    Q_PROPERTY(QString elapsedLabelText READ elapsedLabelText NOTIFY stateChanged)
    Q_PROPERTY(QString trailingLabelText READ trailingLabelText NOTIFY stateChanged)
    Q_PROPERTY(bool showRemainingTime READ showRemainingTime NOTIFY stateChanged)
    Q_PROPERTY(bool hasValidRange READ hasValidRange NOTIFY rangeChanged)
    Q_PROPERTY(QColor primaryFillColor READ primaryFillColor NOTIFY colorsChanged)
    Q_PROPERTY(QColor secondaryFillColor READ secondaryFillColor NOTIFY colorsChanged)
public:
    using TrackAnimation = MediaProgressLayerTrackModel::Animation;
    static constexpr double tapCooldown = 0.1;
    static constexpr double tapWindow = 0.35;

    explicit MediaProgressSliderModel(QObject* parent = nullptr);
    MediaProgressSliderModel(Scheduler& scheduler, SettingsStore& settings, QObject* parent = nullptr);

    // The first value and range: the state starts from them; later changes run
    // the change handlers.
    void classBegin() override {}
    void componentComplete() override;
    void start();

    double value() const { return m_value; }
    void setValue(double value);
    double lower() const { return m_lower; }
    void setLower(double lower);
    double upper() const { return m_upper; }
    void setUpper(double upper);
    int songChangeToken() const { return m_songChangeToken; }
    void setSongChangeToken(int token);
    QVariantList fillColors() const { return m_fillColors; }
    void setFillColors(const QVariantList& colors);
    bool disableGradient() const { return m_disableGradient; }
    void setDisableGradient(bool on);
    QColor accentColor() const;
    void setAccentColor(const QColor& color);
    bool isDragging() const { return m_isDragging; }
    // The scrub gesture's state: true only over a valid range.
    void setDragging(bool dragging);
    double measuredTrackWidth() const { return m_measuredTrackWidth; }
    void setMeasuredTrackWidth(double width);

    double displayedProgress() const;
    double progressAnimationDuration() const { return m_progressAnimationDuration; }
    TrackAnimation progressAnimation() const { return m_progressAnimation; }
    int progressAnimationInt() const { return int(m_progressAnimation); }
    double progressDuration() const { return m_progressDuration; }
    double localRealProgress() const { return m_localRealProgress; }
    std::optional<double> locallyRequestedProgress() const { return m_locallyRequestedProgress; }
    bool hasValidRange() const;
    bool showRemainingTime() const;
    QString elapsedLabelText() const;
    QString trailingLabelText() const;
    QColor primaryFillColor() const;
    QColor secondaryFillColor() const;

    double fraction(double value) const;
    double valueForFraction(double fraction) const { return m_lower + fraction * (m_upper - m_lower); }
    double progressDurationFor(double fraction) const;

    Q_INVOKABLE void handleDragChanged(double translationX);
    Q_INVOKABLE void handleDragEnded();
    Q_INVOKABLE void handleTrackTap(double x);
    Q_INVOKABLE void toggleTimeDisplay();
    Q_INVOKABLE void commitPendingDrag();

signals:
    void valueChanged();
    void rangeChanged();
    void songChangeTokenChanged();
    void colorsChanged();
    void isDraggingChanged();
    void measuredTrackWidthChanged();
    // One update of the row: the progress shown, the duration and curve of the move to it,
    // and the labels change together.
    void stateChanged();
    // The position the user chose, for the host's binding.
    void valueWritten(double value);
    void editingChanged(bool editing);

private:
    void handleRangeChange();
    void handleExternalValueChange(double value);
    void handleDraggingChange();
    void writeValue(double value);
    bool isWithinTapCooldown() const;
    void setAnimation(double duration, TrackAnimation animation);
    QColor treated(const QColor& color) const;

    Scheduler& m_scheduler;
    SettingsStore& m_settings;
    bool m_started = false;
    double m_value = 0, m_lower = 0, m_upper = 0;
    int m_songChangeToken = 0;
    QVariantList m_fillColors;
    bool m_disableGradient = false;
    QColor m_accentColor;
    bool m_isDragging = false;

    double m_localRealProgress = 0;
    double m_localTempProgress = 0;
    double m_progressDuration = 0;
    double m_measuredTrackWidth = 1;
    std::optional<double> m_lastDragEnd;
    bool m_shouldSuppressNextExternalAnimation = false;
    double m_progressAnimationDuration = 0;
    TrackAnimation m_progressAnimation = TrackAnimation::linear;
    std::optional<double> m_locallyRequestedProgress;
    double m_interactiveProgressAnimationDeadline = -1e300;
    bool m_writing = false;
};
