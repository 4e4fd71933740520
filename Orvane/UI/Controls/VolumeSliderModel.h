#pragma once

#include <QObject>
#include <QQmlParserStatus>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <optional>

class Scheduler;

// The state of the volume slider: committed fill, the drag in progress and its
// rate-limited reports. The owner keeps the value: `value` is bound to it, and
// the model asks for writes through `write`, then reports what the owner holds.
//   VolumeSliderModel { value: owner.level; lower: 0; upper: 1; trackWidth: track.width
//                       onWrite: v => owner.level = v }
class VolumeSliderModel : public QObject, public QQmlParserStatus {
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(double value READ value WRITE setValue NOTIFY valueChanged)
    Q_PROPERTY(double lower READ lower WRITE setLower NOTIFY rangeChanged)
    Q_PROPERTY(double upper READ upper WRITE setUpper NOTIFY rangeChanged)
    // The track's width; 0 while it is not laid out (taps and drags then move nothing).
    Q_PROPERTY(double trackWidth READ trackWidth WRITE setTrackWidth NOTIFY trackWidthChanged)
    Q_PROPERTY(double localRealProgress READ localRealProgress NOTIFY fillChanged)
    Q_PROPERTY(double localTempProgress READ localTempProgress NOTIFY fillChanged)
    // Not clamped: the fill shape clamps it when drawing.
    Q_PROPERTY(double fillProgress READ fillProgress NOTIFY fillChanged)
    // The motion of the last fill change (a spring for taps and outside changes, none while dragging).
    Q_PROPERTY(QVariantMap fillMotion READ fillMotion NOTIFY fillChanged)
    Q_PROPERTY(bool isActive READ isActive NOTIFY isActiveChanged)
    Q_PROPERTY(double shownValue READ shownValue NOTIFY shownValueChanged)
    Q_PROPERTY(bool showsSlash READ showsSlash NOTIFY shownValueChanged)
public:
    static constexpr double dragUpdateInterval = 0.075;
    static constexpr double tapCooldown = 0.1;   // carried, read by nothing
    static constexpr double minimumDragDistance = 2;

    explicit VolumeSliderModel(QObject* parent = nullptr);
    VolumeSliderModel(Scheduler& scheduler, QObject* parent = nullptr);

    double value() const { return m_value; }
    void setValue(double value);
    double lower() const { return m_lower; }
    void setLower(double lower);
    double upper() const { return m_upper; }
    void setUpper(double upper);
    double trackWidth() const { return m_trackWidth; }
    void setTrackWidth(double width);

    double localRealProgress() const { return m_real; }
    double localTempProgress() const { return m_temp; }
    double fillProgress() const { return m_real + m_temp; }
    QVariantMap fillMotion() const { return m_fillMotion; }
    bool isActive() const { return m_isActive; }
    double shownValue() const { return m_isActive ? liveValue() : m_value; }
    bool showsSlash() const { return shownValue() == 0; }

    // The first appearance: the fill starts at the held value's progress.
    Q_INVOKABLE void appear();
    // A tap on an icon: a tenth of the span down (quiet) or up (loud).
    Q_INVOKABLE void step(bool up);
    // A tap on the track at x points from its leading edge.
    Q_INVOKABLE void tapTrack(double x);
    Q_INVOKABLE void beginDrag();
    // The drag's horizontal travel since it began.
    Q_INVOKABLE void changeDrag(double translation);
    Q_INVOKABLE void endDrag();
    // The control leaves the screen: a pending drag is committed.
    Q_INVOKABLE void disappear();

    // The value the fill stands for, held inside the range.
    double liveValue() const;
    double progressOf(double x) const;

    void classBegin() override {}
    void componentComplete() override { appear(); }

signals:
    void valueChanged();
    void rangeChanged();
    void trackWidthChanged();
    void fillChanged();
    void isActiveChanged();
    void shownValueChanged();
    // Asks the owner to store a value.
    void write(double value);
    // Live reports and the start and end of editing, for the owner.
    void reported(double value);
    void editingChanged(bool editing);

private:
    Scheduler& scheduler() const;
    void setFill(double real, double temp, bool animated);
    void setActive(bool active);
    void writeLive();
    void shownMayHaveChanged();

    Scheduler* m_scheduler = nullptr;
    double m_value = 0;
    double m_lower = 0;
    double m_upper = 1;
    double m_trackWidth = 0;
    double m_real = 0;
    double m_temp = 0;
    QVariantMap m_fillMotion;
    bool m_isActive = false;
    bool m_appeared = false;
    std::optional<double> m_lastDragUpdate;
    double m_lastShown = 0;
};
