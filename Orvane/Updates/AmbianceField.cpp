/*
 * Draws a field of glowing dots that drift out from the centre, computed afresh for each frame
 * instead of being moved step by step. dotsAt derives the living dots from the settings, the time
 * since the field was first shown and a seed, so no dot carries state from one frame to the next.
 * follow() decides whether the animation clock runs; the clock calls frame(), which stores the
 * dots and asks for a repaint, and updatePaintNode then turns the stored dots into one coloured
 * triangle mesh.
 */
#include "Orvane/Updates/AmbianceField.h"

#include "Runtime/Scheduler.h"

#include <QAbstractAnimation>
#include <QQuickWindow>
#include <QRandomGenerator>
#include <QSGGeometryNode>
#include <QSGVertexColorMaterial>

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

// Qt's animation timer paces the frames: the installed animation driver (the real
// one, or the virtual one of the simulator) calls updateCurrentTime once a frame.
// The time it reports is not used: the dots follow the scheduler's clock.
class AmbianceFieldClock final : public QAbstractAnimation {
public:
    explicit AmbianceFieldClock(AmbianceField* owner) : m_owner(owner) {}
    // -1 means no set length: the animation runs until stop() is called.
    int duration() const override { return -1; }

protected:
    void updateCurrentTime(int) override { m_owner->frame(); }

private:
    AmbianceField* m_owner;
};

namespace {
// A well-mixed 64-bit hash (the finaliser of splitmix64): each dot's choices come
// from its index and the field's seed alone.
std::uint64_t mixedBits(std::uint64_t x)
{
    // The sums and products are meant to wrap at 64 bits; changing a constant or shift sends the
    // dots of a given seed along other paths.
    x += 0x9E3779B97F4A7C15ull;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    return x ^ (x >> 31);
}

// In [0, 1).
double unitShare(std::uint64_t x) { return double(x >> 11) * 0x1.0p-53; }

// Indices beyond this are no longer whole numbers in a double.
constexpr double kLastExactIndex = 9007199254740992.0;   // 2^53

// The glow of a dot as rings about its centre, radii in shares of the glow's reach:
// white to a little under a quarter, then the glow colour thinning out to nothing.
struct GlowRing {
    double radius;
    bool white;
    double alpha;
};
constexpr std::array<GlowRing, 4> kGlowRings{{{0.22, true, 1.0}, {0.3, false, 0.8}, {0.6, false, 0.25}, {1.0, false, 0.0}}};
constexpr int kSegments = 16;
constexpr int kVerticesPerDot = 1 + int(kGlowRings.size()) * kSegments;
constexpr int kIndicesPerDot = 3 * kSegments + 6 * kSegments * (int(kGlowRings.size()) - 1);
// Indices are 16 bits wide and so reach 65536 vertices; at 65 vertices a dot (a centre and 4 rings
// of 16), one drawing has room for 1008 dots.
static_assert(AmbianceField::maximumDots * kVerticesPerDot <= 65536);

std::uint8_t colourByte(double value) { return std::uint8_t(std::lround(std::clamp(value, 0.0, 1.0) * 255)); }
}

std::vector<AmbianceField::Dot> AmbianceField::dotsAt(const Settings& settings, double time, std::uint64_t seed)
{
    const double rate = settings.birthRate;
    const double life = settings.lifespan;
    const double width = settings.area.width();
    const double height = settings.area.height();
    const bool readable = std::isfinite(rate) && std::isfinite(life) && std::isfinite(time) && std::isfinite(width)
        && std::isfinite(height) && std::isfinite(settings.dotSize);
    if (!readable || rate <= 0 || life <= 0 || time < 0 || width <= 0 || height <= 0) return {};
    // Births strictly after time - life, up to now; the newest that one drawing holds.
    const double newest = std::floor(time * rate);
    // From 2^53 on, ++k would no longer change k and the loop below would never end. The negated
    // test also turns away an infinite product.
    if (!(newest < kLastExactIndex)) return {};
    // With rate 10, life 3 and time 5, newest is 50 and oldest is 21: 30 dots aged 0 to 2.9 s,
    // while dot 20, exactly 3 s old, is gone. When more are alive than maximumDots, the oldest are
    // left out.
    const double oldest = std::max({std::floor((time - life) * rate) + 1, 0.0, newest - (maximumDots - 1)});

    const QPointF centre(width / 2, height / 2);
    const double reach = std::min(width, height) / 2;
    std::vector<Dot> dots;
    dots.reserve(size_t(std::max(0.0, newest - oldest + 1)));
    for (double k = oldest; k <= newest; ++k) {
        Dot dot;
        dot.age = time - k / rate;
        // Rounding must not let a dot out of its life.
        if (!(dot.age >= 0 && dot.age < life)) continue;
        // Hashing the index before mixing in the seed, then chaining the hash, gives three
        // separate draws for angle, speed and size. They are the same in every frame, so a dot
        // keeps its course without being stored.
        const std::uint64_t first = mixedBits(seed ^ mixedBits(std::uint64_t(k)));
        const std::uint64_t second = mixedBits(first);
        const std::uint64_t third = mixedBits(second);
        // Outwards over the right half-turn (y grows downwards).
        const double angle = (unitShare(first) - 0.5) * std::numbers::pi;
        // Speeds are in shares of half the shorter side, so the pattern scales with the item. The
        // draw is spread over -1 to 1 around the mean speed.
        const double startSpeed = (speed + speedVariation * (2 * unitShare(second) - 1)) * reach;
        // Under friction the speed falls as e^(-damping t): the distance is its integral.
        const double distance = startSpeed * (1 - std::exp(-damping * dot.age)) / damping;
        dot.position = centre + QPointF(std::cos(angle), std::sin(angle)) * distance;
        const double lifeFraction = dot.age / life;
        const double birthSize = settings.dotSize * std::max(0.0, 1 + sizeVariation * (2 * unitShare(third) - 1));
        dot.size = birthSize * sizeFactor(lifeFraction);
        dot.opacity = rampOpacity(lifeFraction);
        dots.push_back(dot);
    }
    return dots;
}

double AmbianceField::rampOpacity(double lifeFraction)
{
    // Zero for the first third of life, a rise over the second and a fall over the last: 0.5 gives
    // 0.5, 2/3 gives 1 and 5/6 gives 0.5 again. A NaN fails the first comparison and gives 0.
    if (!(lifeFraction > 1.0 / 3) || lifeFraction >= 1) return 0;
    if (lifeFraction <= 2.0 / 3) return std::min(1.0, (lifeFraction - 1.0 / 3) * 3);
    return std::max(0.0, (1 - lifeFraction) * 3);
}

double AmbianceField::sizeFactor(double lifeFraction)
{
    // Slow at first and quicker towards the end, as the dots leave the centre.
    const double f = std::clamp(lifeFraction, 0.0, 1.0);
    // The square makes the change late: halfway through life only a quarter of the shrinkage to
    // sizeAtDeath has happened.
    return 1 - (1 - sizeAtDeath) * f * f;
}

AmbianceField::AmbianceField(QQuickItem* parent)
    : QQuickItem(parent)
    , m_seed(QRandomGenerator::global()->generate64())
    , m_clock(std::make_unique<AmbianceFieldClock>(this))
{
    setFlag(ItemHasContents);
}

AmbianceField::~AmbianceField() { m_clock->stop(); }

template <typename T> void AmbianceField::assign(T& field, const T& value)
{
    // An equal value stops here, so a binding that sets the same value again causes neither a
    // signal nor a repaint.
    if (field == value) return;
    field = value;
    emit fieldChanged();
    if (m_running) frame();
}

void AmbianceField::setBirthRate(double rate) { assign(m_birthRate, rate); }
void AmbianceField::setLifespan(double seconds) { assign(m_lifespan, seconds); }
void AmbianceField::setDotSize(double size) { assign(m_dotSize, size); }
void AmbianceField::setGlowColor(const QColor& color) { assign(m_glowColor, color); }

AmbianceField::Settings AmbianceField::settings() const
{
    return {m_birthRate, m_lifespan, m_dotSize, size()};
}

void AmbianceField::follow()
{
    const bool shown = isVisible() && m_window && m_window->isVisible();
    // The origin is taken once, at the first showing. After a pause the dots stand where the
    // scheduler's time puts them, as if the field had run on, instead of starting from an empty
    // field.
    if (shown && !m_started) {
        m_started = true;
        m_origin = Scheduler::main().now();
    }
    const bool run = shown && opacity() > 0 && width() > 0 && height() > 0;
    if (run == m_running) return;
    m_running = run;
    if (run) {
        m_clock->start();
        // Brings the dots up to the present at once, as those kept from before a pause are out of
        // date.
        frame();
    } else {
        m_clock->stop();
    }
    emit runningChanged();
}

void AmbianceField::frame()
{
    const size_t before = m_dots.size();
    m_dots = dotsAt(settings(), Scheduler::main().now() - m_origin, m_seed);
    update();
    if (m_dots.size() != before) emit dotCountChanged();
}

void AmbianceField::geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    // A move alone changes nothing, since dots are placed within the item. A new size may start or
    // stop the clock and shifts both centre and reach.
    if (newGeometry.size() == oldGeometry.size()) return;
    follow();
    if (m_running) frame();
}

void AmbianceField::itemChange(ItemChange change, const ItemChangeData& value)
{
    QQuickItem::itemChange(change, value);
    if (change == ItemSceneChange) {
        // Without this the window just left would go on calling follow() for an item it no longer
        // shows. On leaving a scene value.window is null, and follow() then stops the clock.
        QObject::disconnect(m_windowVisibility);
        m_window = value.window;
        if (m_window) m_windowVisibility = connect(m_window, &QWindow::visibleChanged, this, &AmbianceField::follow);
    }
    if (change == ItemSceneChange || change == ItemVisibleHasChanged || change == ItemOpacityHasChanged) follow();
}

QSGNode* AmbianceField::updatePaintNode(QSGNode* oldNode, UpdatePaintNodeData*)
{
    // Only the dots that show: a dot is transparent for the first third of its life.
    std::vector<const Dot*> shown;
    shown.reserve(m_dots.size());
    for (const Dot& dot : m_dots)
        if (dot.opacity > 0 && dot.size > 0) shown.push_back(&dot);
    if (shown.empty()) {
        // The old node must be freed here when null is returned in its place; its geometry and
        // material go with it through the ownership flags set below.
        delete oldNode;
        return nullptr;
    }
    auto* node = static_cast<QSGGeometryNode*>(oldNode);
    if (!node) {
        node = new QSGGeometryNode;
        auto* geometry =
            new QSGGeometry(QSGGeometry::defaultAttributes_ColoredPoint2D(), 0, 0, QSGGeometry::UnsignedShortType);
        geometry->setDrawingMode(QSGGeometry::DrawTriangles);
        node->setGeometry(geometry);
        node->setFlag(QSGNode::OwnsGeometry);
        node->setMaterial(new QSGVertexColorMaterial);
        node->setFlag(QSGNode::OwnsMaterial);
    }
    static const auto directions = [] {
        std::array<QPointF, kSegments> result;
        for (int i = 0; i < kSegments; ++i) {
            const double a = 2 * std::numbers::pi * i / kSegments;
            result[size_t(i)] = QPointF(std::cos(a), std::sin(a));
        }
        return result;
    }();
    const QColor glow = m_glowColor.toRgb();

    QSGGeometry* geometry = node->geometry();
    // Must come before the data pointers are fetched, because allocate may replace the buffers.
    // The sizes have to match exactly what the loop below writes.
    geometry->allocate(int(shown.size()) * kVerticesPerDot, int(shown.size()) * kIndicesPerDot);
    QSGGeometry::ColoredPoint2D* vertex = geometry->vertexDataAsColoredPoint2D();
    quint16* index = geometry->indexDataAsUShort();
    int first = 0;
    for (const Dot* dot : shown) {
        const double opacity = dot->opacity * dotOpacity;
        // A dot of size 10 has a reach of 20: its white core ends 4.4 from the centre and its glow
        // fades out at 20.
        const double reach = dot->size * 2;
        auto put = [&](const QPointF& p, bool white, double alpha) {
            // The vertex colour material expects colours already multiplied by alpha, hence r * a
            // and so on: white at half opacity is stored as 128 in all four bytes.
            const double a = alpha * opacity * (white ? 1 : glow.alphaF());
            const double r = white ? 1 : glow.redF(), g = white ? 1 : glow.greenF(), b = white ? 1 : glow.blueF();
            (vertex++)->set(float(p.x()), float(p.y()), colourByte(r * a), colourByte(g * a), colourByte(b * a), colourByte(a));
        };
        put(dot->position, true, 1);
        for (const GlowRing& ring : kGlowRings)
            for (const QPointF& d : directions) put(dot->position + d * (reach * ring.radius), ring.white, ring.alpha);
        // Skips the centre vertex and whole rings; the remainder joins segment 16 back to segment
        // 0. For the second dot (first = 65), ring 1, segment 3 is vertex 85.
        auto at = [first](int ring, int segment) {
            return quint16(first + 1 + ring * kSegments + (segment % kSegments));
        };
        // The core is a fan of 16 triangles around the centre vertex, 48 indices.
        for (int s = 0; s < kSegments; ++s) {
            *index++ = quint16(first);
            *index++ = at(0, s);
            *index++ = at(0, s + 1);
        }
        // Neighbouring rings are joined by 16 quads of two triangles each: 3 bands of 96 indices,
        // which with the fan make the 336 of kIndicesPerDot.
        for (int ring = 0; ring + 1 < int(kGlowRings.size()); ++ring) {
            for (int s = 0; s < kSegments; ++s) {
                *index++ = at(ring, s);
                *index++ = at(ring + 1, s);
                *index++ = at(ring, s + 1);
                *index++ = at(ring, s + 1);
                *index++ = at(ring + 1, s);
                *index++ = at(ring + 1, s + 1);
            }
        }
        first += kVerticesPerDot;
    }
    // The node is usually the same object as last time, so the renderer has to be told that its
    // vertices were rewritten.
    node->markDirty(QSGNode::DirtyGeometry);
    return node;
}
