#pragma once

#include <QColor>
#include <QPointF>
#include <QPointer>
#include <QQuickItem>
#include <QSizeF>
#include <QtQml/qqmlregistration.h>

#include <cstdint>
#include <memory>
#include <vector>

class AmbianceFieldClock;

// A slow field of glowing dots: born at the centre at an even rate, each drifts
// outwards in a direction of the right half-turn, slowing under friction,
// shrinking to half its birth size and fading in and out over its lifespan.
//
//   AmbianceField { width: 480; height: 480; birthRate: 8.5; lifespan: 3.5 }
//
// Every dot is a function of its birth time and the present time alone, so the
// field has no state to step: only dots born within the last lifespan exist,
// however far time moved since the last frame (a stalled or suspended process, a
// virtual clock's jump). They are drawn as coloured triangles with one shared
// material, with no texture to sample.
//
// Time is the main scheduler's monotonic clock, counted from when the field was
// first shown. While the field is hidden, transparent or in a hidden window it asks
// for no frames, and it shows again as if it had run on underneath.
class AmbianceField : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(double birthRate MEMBER m_birthRate WRITE setBirthRate NOTIFY fieldChanged)
    Q_PROPERTY(double lifespan MEMBER m_lifespan WRITE setLifespan NOTIFY fieldChanged)
    Q_PROPERTY(double dotSize MEMBER m_dotSize WRITE setDotSize NOTIFY fieldChanged)
    Q_PROPERTY(QColor glowColor MEMBER m_glowColor WRITE setGlowColor NOTIFY fieldChanged)
    // Whether the field asks for frames: only while it can be seen.
    Q_PROPERTY(bool running READ isRunning NOTIFY runningChanged)
    // How many dots the latest frame holds.
    Q_PROPERTY(int dotCount READ dotCount NOTIFY dotCountChanged)
public:
    // What the field is made of; the area is the item's size.
    struct Settings {
        double birthRate = 8.5;   // dots per second
        double lifespan = 3.5;    // seconds
        double dotSize = 3.5;     // the white dot's width at birth before its variation
        QSizeF area;
    };
    // One dot at one moment.
    struct Dot {
        double age = 0;        // seconds since its birth, below the lifespan
        QPointF position;      // its centre in the area
        double size = 0;       // the white dot's width; its glow reaches twice as far from the centre
        double opacity = 0;    // of the ramp, 0 to 1
    };

    // Friction takes this share of a dot's speed per second.
    static constexpr double damping = 0.5;
    // The drift speed as a share of half the area's shorter side per second, and how far it varies either way.
    static constexpr double speed = 0.15;
    static constexpr double speedVariation = 0.05;
    // The size at birth varies by this share of the dot size either way.
    static constexpr double sizeVariation = 1.0;
    // The share of its birth size a dot keeps at its death.
    static constexpr double sizeAtDeath = 0.5;
    // Every dot's opacity at the top of its ramp.
    static constexpr double dotOpacity = 0.75;
    // One drawing holds at most this many dots (the newest): its triangles are indexed in 16 bits.
    static constexpr int maximumDots = 1000;

    // The dots alive `time` seconds after the field began: those born at k / birthRate
    // (k = 0, 1, ...) within the last lifespan, oldest first. `seed` picks each dot's
    // direction, speed and size, so two fields differ. None for a negative or
    // unreadable time, or settings that make no field.
    static std::vector<Dot> dotsAt(const Settings& settings, double time, std::uint64_t seed);
    // The opacity ramp over a life from 0 to 1: four evenly spaced stops 0, 0, 1, 0,
    // so a dot is transparent at birth and death and opaque at two thirds of its life.
    static double rampOpacity(double lifeFraction);
    // The share of its birth size a dot has at that point of its life.
    static double sizeFactor(double lifeFraction);

    explicit AmbianceField(QQuickItem* parent = nullptr);
    ~AmbianceField() override;

    void setBirthRate(double rate);
    void setLifespan(double seconds);
    void setDotSize(double size);
    void setGlowColor(const QColor& color);
    bool isRunning() const { return m_running; }
    int dotCount() const { return int(m_dots.size()); }

signals:
    void fieldChanged();
    void runningChanged();
    void dotCountChanged();

protected:
    QSGNode* updatePaintNode(QSGNode* oldNode, UpdatePaintNodeData* data) override;
    void geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) override;
    void itemChange(ItemChange change, const ItemChangeData& value) override;

private:
    friend class AmbianceFieldClock;
    template <typename T> void assign(T& field, const T& value);
    Settings settings() const;
    // Starts or stops the frames as the field comes into sight or leaves it.
    void follow();
    // Places the dots at the scheduler's present time and asks for a drawing.
    void frame();

    double m_birthRate = 8.5;
    double m_lifespan = 3.5;
    double m_dotSize = 3.5;
    QColor m_glowColor = QColor(0xF0, 0x9B, 0xFA);
    std::uint64_t m_seed;
    std::unique_ptr<AmbianceFieldClock> m_clock;
    QPointer<QQuickWindow> m_window;
    QMetaObject::Connection m_windowVisibility;
    bool m_started = false;
    double m_origin = 0;   // the scheduler's time when the field was first shown
    bool m_running = false;
    // Placed on this thread, read by the drawing while this thread waits for it.
    std::vector<Dot> m_dots;
};
