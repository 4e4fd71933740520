#pragma once

#include "Runtime/Animation.h"

#include <QVariant>

#include <array>
#include <optional>

// One animated value of a view, moving towards its target with the model's
// animation. Values with several components (colours, points, sizes, rects) move
// each component with the same curve. A spring that is retargeted mid-flight
// starts from where it is with the velocity it has, so it never jolts.
class MotionTrack {
public:
    static constexpr int maxComponents = 4;
    using Components = std::array<double, maxComponents>;

    // Splits a value into components; nullopt for a type that cannot move.
    static std::optional<Components> components(const QVariant& value, int* count);
    // Builds a value of `like`'s type from components.
    static QVariant compose(const Components& components, const QVariant& like);

    // How many device pixels one unit of the value spans on screen (a position in
    // points: the screen's scale; an opacity or colour channel: its 255 steps). A
    // spring rests once what motion remains of it is under half of one, which no
    // pixel shows. 0: not known, and a spring rests within a small share of its span.
    void setDevicePixelsPerUnit(double pixels) { m_pixelsPerUnit = pixels > 0 ? pixels : 0; }
    double devicePixelsPerUnit() const { return m_pixelsPerUnit; }

    // Starts moving from `current` to `target`. `delay` seconds pass first.
    void start(const QVariant& current, const QVariant& target, const Animation& animation, double delay = 0);
    // Puts the track at `value`, at rest.
    void snap(const QVariant& value);
    // Advances to `seconds` since start; returns the value there.
    QVariant step(double seconds);

    QVariant value() const;
    QVariant target() const { return m_target; }
    bool isRunning() const { return m_running; }
    // The current velocity of the first component (units per second).
    double velocity() const { return m_velocity[0]; }

private:
    Components currentAt(double t, Components* velocity) const;
    double tolerance(int i) const;

    Animation m_animation;
    double m_delay = 0;
    int m_count = 0;
    QVariant m_target;
    QVariant m_like;
    Components m_from{};     // curves: start values; springs: displacement from target at start
    Components m_startVelocity{};
    Components m_to{};
    Components m_value{};
    Components m_velocity{};
    Components m_span{};
    double m_elapsed = 0;
    double m_pixelsPerUnit = 0;
    bool m_running = false;
};
