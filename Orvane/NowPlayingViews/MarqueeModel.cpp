#include "Orvane/NowPlayingViews/MarqueeModel.h"

#include "Orvane/Settings/TextFormatting.h"

#include "Orvane/Effects/Motion.h"
#include "Runtime/Scheduler.h"

#include <QFontMetricsF>

#include <cmath>

namespace {
constexpr QChar bulletOperator(0x2219);
}

MarqueeModel::MarqueeModel(QObject* parent) : MarqueeModel(Scheduler::main(), parent) {}

MarqueeModel::MarqueeModel(Scheduler& scheduler, QObject* parent) : QObject(parent), m_scheduler(scheduler)
{
    measure();
}

void MarqueeModel::componentComplete()
{
    m_creating = false;
    m_complete = true;
    measure();
    if (m_viewWidth > 0) setViewWidth(m_viewWidth);
}

double MarqueeModel::symbolPart(const QString& name, double size, double padding) const
{
    // Symbols are square icons at their point size.
    return name.isEmpty() ? 0 : padding + size;
}

void MarqueeModel::measure()
{
    if (m_creating) return;
    // Measured at the text's size with its fraction, as the copies draw it.
    const auto weight = QFont::Weight(std::clamp(m_textWeight, 1, 1000));
    m_font = TextFormatting::layoutFont(m_textSize, weight);
    m_font.setLetterSpacing(QFont::AbsoluteSpacing, m_kerning * TextFormatting::layoutScale);
    const QSizeF text = TextFormatting::size(m_text, m_textSize, weight, m_kerning);
    m_stringWidth = text.width() + symbolPart(m_leadingSymbol, m_leadingSymbolSize, m_leadingSymbolPadding)
        + symbolPart(m_trailingSymbol, m_trailingSymbolSize, m_trailingSymbolPadding);
    m_stringHeight = text.height();
    emit measureChanged();
    emit layoutChanged();
}

double MarqueeModel::textOffset() const
{
    return symbolPart(m_leadingSymbol, m_leadingSymbolSize, m_leadingSymbolPadding);
}

double MarqueeModel::pixelAligned(double x, double scale)
{
    const double s = scale > 0 ? scale : 2.0;
    return std::round(x * s) / s;
}

double MarqueeModel::firstOrigin() const
{
    const double x = m_isCentered && fits() ? (m_viewWidth - m_stringWidth) / 2 : startPadding;
    return pixelAligned(x, m_pixelScale);
}

double MarqueeModel::secondOrigin() const
{
    // Resting at w + 24: the scroll brings it exactly where the first copy rests.
    return pixelAligned(m_stringWidth + contentSpacing, m_pixelScale);
}

double MarqueeModel::scrollOffsetAt(double seconds) const
{
    if (fits()) return 0;
    const double period = cyclePeriod();
    if (period <= 0 || !std::isfinite(seconds)) return 0;
    const double t = std::fmod(std::max(seconds, 0.0), period);
    const double d = scrollDuration();
    if (t < scrollDelay || t >= scrollDelay + d || d <= 0) return 0;
    return -scrollDistance() * (t - scrollDelay) / d;
}

QVariantList MarqueeModel::runsOf(const QString& text)
{
    auto run = [](const QString& s, bool dimmed) {
        return QVariantMap{{QStringLiteral("text"), s}, {QStringLiteral("dimmed"), dimmed}};
    };
    const qsizetype at = text.indexOf(bulletOperator);
    if (at < 0) return {run(text, false)};
    QVariantList runs;
    if (at > 0) runs << run(text.left(at), false);
    runs << run(QString(bulletOperator), true);
    if (at + 1 < text.size()) runs << run(text.mid(at + 1), false);
    return runs;
}

QVariantList MarqueeModel::runs() const { return runsOf(m_text); }

void MarqueeModel::rebuild()
{
    m_fadesSymbolsIn = m_nextBuildFadesSymbols;
    m_nextBuildFadesSymbols = false;
    m_hasSample = false;
    m_built = true;
    m_lastShouldCenter = m_isCentered && fits();
    m_lastShouldOverflow = overflows();
    ++m_buildCount;
    emit rebuilt();
    emit alignmentRequested(Jump);
}

void MarqueeModel::setViewWidth(double width)
{
    const bool changed = width != m_viewWidth;
    m_viewWidth = width;
    if (changed) emit layoutChanged();
    if (!m_complete || width <= 0) return;
    if (!m_built) {
        m_lastLayoutWidth = width;
        rebuild();
        return;
    }
    if (width == m_lastLayoutWidth) {
        updateCentering();
        return;
    }
    m_lastLayoutWidth = width;
    if (overflows() != m_lastShouldOverflow) {
        rebuild();
        return;
    }
    // A fitting text follows the new width: with the spring while one runs, else at once.
    if (fits()) emit alignmentRequested(SpringIfRunning);
    updateCentering();
}

void MarqueeModel::setPixelScale(double scale)
{
    if (scale == m_pixelScale) return;
    m_pixelScale = scale;
    emit layoutChanged();
}

void MarqueeModel::updateCentering()
{
    if (m_built && m_viewWidth > 0 && fits()) {
        if (m_isCentered == m_lastShouldCenter) return;
        m_lastShouldCenter = m_isCentered;
        emit alignmentRequested(Spring);
        return;
    }
    m_lastShouldCenter = m_isCentered && fits();
}

void MarqueeModel::setText(const QString& text)
{
    if (text == m_text) return;
    const double w = m_stringWidth, h = m_stringHeight;
    m_text = text;
    emit textChanged();
    measure();
    // A text of the same size is swapped in place and the loop keeps its phase.
    if (m_built && (m_stringWidth != w || m_stringHeight != h)) {
        m_built = false;
        if (m_complete && m_viewWidth > 0) setViewWidth(m_viewWidth);
    }
}

void MarqueeModel::setLeadingSymbol(const QString& name)
{
    if (name == m_leadingSymbol) return;
    if (!name.isEmpty() && m_built) m_nextBuildFadesSymbols = true;
    m_leadingSymbol = name;
    emit symbolsChanged();
    measure();
    if (m_built) {
        m_built = false;
        if (m_complete && m_viewWidth > 0) setViewWidth(m_viewWidth);
    }
}

void MarqueeModel::setTrailingSymbol(const QString& name)
{
    if (name == m_trailingSymbol) return;
    if (!name.isEmpty() && m_built) m_nextBuildFadesSymbols = true;
    m_trailingSymbol = name;
    emit symbolsChanged();
    measure();
    if (m_built) {
        m_built = false;
        if (m_complete && m_viewWidth > 0) setViewWidth(m_viewWidth);
    }
}

void MarqueeModel::setCentered(bool on)
{
    if (on == m_isCentered) return;
    m_isCentered = on;
    emit isCenteredChanged();
    emit layoutChanged();
    updateCentering();
}

// The inputs taken only at creation.
#define MARQUEE_SETTER(Name, member)                                                                                  \
    void MarqueeModel::Name(double value)                                                                           \
    {                                                                                                               \
        if (value == member) return;                                                                                \
        member = value;                                                                                             \
        measure();                                                                                                  \
    }
MARQUEE_SETTER(setTextSize, m_textSize)
MARQUEE_SETTER(setKerning, m_kerning)
MARQUEE_SETTER(setLeadingSymbolSize, m_leadingSymbolSize)
MARQUEE_SETTER(setLeadingSymbolPadding, m_leadingSymbolPadding)
MARQUEE_SETTER(setTrailingSymbolSize, m_trailingSymbolSize)
MARQUEE_SETTER(setTrailingSymbolPadding, m_trailingSymbolPadding)
MARQUEE_SETTER(setTotalCycleTime, m_totalCycleTime)
#undef MARQUEE_SETTER

void MarqueeModel::setTextWeight(int value)
{
    if (value == m_textWeight) return;
    m_textWeight = value;
    measure();
}

double MarqueeModel::relativeVelocity(double current, double target, double sampleX, double sampleTime, double now,
                                      bool hasSample)
{
    const double v = hasSample && now > sampleTime ? (current - sampleX) / (now - sampleTime) : 0;
    const double distance = target - current;
    if (std::abs(distance) < 0.001) return 0;
    return std::clamp(v / distance, -20.0, 20.0);
}

QVariantMap MarqueeModel::alignmentMotion(double current, double target)
{
    const double now = m_scheduler.now();
    if (std::abs(current - target) < 0.1) return {};
    const double velocity = relativeVelocity(current, target, m_sampleX, m_sampleTime, now, m_hasSample);
    QVariantMap spring = Motion::physicalSpring(1, 360, 38, velocity);
    const double settling = PhysicalSpring::from(spring)->settlingDuration();
    spring.insert(QStringLiteral("cutoff"), std::max(settling, alignmentMinimumDuration));
    m_hasSample = true;
    m_sampleX = target;
    m_sampleTime = now;
    return spring;
}

void MarqueeModel::recordSample(double x)
{
    m_hasSample = true;
    m_sampleX = x;
    m_sampleTime = m_scheduler.now();
}
