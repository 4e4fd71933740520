#pragma once

#include <QFont>
#include <QObject>
#include <QQmlParserStatus>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <algorithm>

class Scheduler;

// The numbers of the one-line marquee: its measured size, whether it fits, where
// its copies stand, how its loop scrolls, the edge fade and when the drawn copies
// must be rebuilt rather than re-tinted or given the new string in place.
class MarqueeModel : public QObject, public QQmlParserStatus {
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged)
    Q_PROPERTY(double textSize READ textSize WRITE setTextSize NOTIFY measureChanged)
    Q_PROPERTY(int textWeight READ textWeight WRITE setTextWeight NOTIFY measureChanged)
    Q_PROPERTY(double kerning READ kerning WRITE setKerning NOTIFY measureChanged)
    Q_PROPERTY(bool isCentered READ isCentered WRITE setCentered NOTIFY isCenteredChanged)
    Q_PROPERTY(QString leadingSymbol READ leadingSymbol WRITE setLeadingSymbol NOTIFY symbolsChanged)
    Q_PROPERTY(double leadingSymbolSize READ leadingSymbolSize WRITE setLeadingSymbolSize NOTIFY measureChanged)
    Q_PROPERTY(double leadingSymbolPadding READ leadingSymbolPadding WRITE setLeadingSymbolPadding NOTIFY measureChanged)
    Q_PROPERTY(QString trailingSymbol READ trailingSymbol WRITE setTrailingSymbol NOTIFY symbolsChanged)
    Q_PROPERTY(double trailingSymbolSize READ trailingSymbolSize WRITE setTrailingSymbolSize NOTIFY measureChanged)
    Q_PROPERTY(double trailingSymbolPadding READ trailingSymbolPadding WRITE setTrailingSymbolPadding NOTIFY measureChanged)
    Q_PROPERTY(double totalCycleTime READ totalCycleTime WRITE setTotalCycleTime NOTIFY measureChanged)
    Q_PROPERTY(double viewWidth READ viewWidth WRITE setViewWidth NOTIFY layoutChanged)
    Q_PROPERTY(double pixelScale READ pixelScale WRITE setPixelScale NOTIFY layoutChanged)
    // The font the text is laid out in, at TextFormatting's layout scale.
    Q_PROPERTY(QFont font READ font NOTIFY measureChanged)
    Q_PROPERTY(double stringWidth READ stringWidth NOTIFY measureChanged)
    Q_PROPERTY(double stringHeight READ stringHeight NOTIFY measureChanged)
    Q_PROPERTY(double textOffset READ textOffset NOTIFY measureChanged)
    Q_PROPERTY(bool fits READ fits NOTIFY layoutChanged)
    Q_PROPERTY(bool overflows READ overflows NOTIFY layoutChanged)
    Q_PROPERTY(double firstOrigin READ firstOrigin NOTIFY layoutChanged)
    Q_PROPERTY(double secondOrigin READ secondOrigin NOTIFY layoutChanged)
    Q_PROPERTY(double scrollDistance READ scrollDistance NOTIFY layoutChanged)
    Q_PROPERTY(double scrollDuration READ scrollDuration NOTIFY layoutChanged)
    Q_PROPERTY(double cyclePeriod READ cyclePeriod NOTIFY layoutChanged)
    Q_PROPERTY(double pauseBeforeScroll READ pauseBeforeScroll CONSTANT)
    Q_PROPERTY(int buildCount READ buildCount NOTIFY rebuilt)
    Q_PROPERTY(bool fadesSymbolsIn READ fadesSymbolsIn NOTIFY rebuilt)
    Q_PROPERTY(QVariantList runs READ runs NOTIFY textChanged)
public:
    static constexpr double startPadding = 4.5;
    static constexpr double contentSpacing = 24.0;
    static constexpr double pointsPerSecond = 30.0;
    static constexpr double scrollDelay = 1.25;
    static constexpr double alignmentMinimumDuration = 0.24;
    // How the copies reach their origins.
    enum AlignmentMode { Jump, Spring, SpringIfRunning };
    Q_ENUM(AlignmentMode)

    explicit MarqueeModel(QObject* parent = nullptr);
    MarqueeModel(Scheduler& scheduler, QObject* parent = nullptr);

    void classBegin() override { m_creating = true; }
    void componentComplete() override;

    QString text() const { return m_text; }
    void setText(const QString& text);
    double textSize() const { return m_textSize; }
    void setTextSize(double value);
    int textWeight() const { return m_textWeight; }
    void setTextWeight(int value);
    double kerning() const { return m_kerning; }
    void setKerning(double value);
    bool isCentered() const { return m_isCentered; }
    void setCentered(bool on);
    QString leadingSymbol() const { return m_leadingSymbol; }
    void setLeadingSymbol(const QString& name);
    double leadingSymbolSize() const { return m_leadingSymbolSize; }
    void setLeadingSymbolSize(double value);
    double leadingSymbolPadding() const { return m_leadingSymbolPadding; }
    void setLeadingSymbolPadding(double value);
    QString trailingSymbol() const { return m_trailingSymbol; }
    void setTrailingSymbol(const QString& name);
    double trailingSymbolSize() const { return m_trailingSymbolSize; }
    void setTrailingSymbolSize(double value);
    double trailingSymbolPadding() const { return m_trailingSymbolPadding; }
    void setTrailingSymbolPadding(double value);
    double totalCycleTime() const { return m_totalCycleTime; }
    void setTotalCycleTime(double value);
    double viewWidth() const { return m_viewWidth; }
    void setViewWidth(double width);
    double pixelScale() const { return m_pixelScale; }
    void setPixelScale(double scale);

    QFont font() const { return m_font; }
    double stringWidth() const { return m_stringWidth; }
    double stringHeight() const { return m_stringHeight; }
    // Where the text starts inside a copy (after the leading symbol).
    double textOffset() const;
    bool fits() const { return m_stringWidth + startPadding <= m_viewWidth; }
    bool overflows() const { return !fits(); }
    double firstOrigin() const;
    double secondOrigin() const;
    double scrollDistance() const { return m_stringWidth + contentSpacing; }
    double scrollDuration() const { return m_stringWidth / pointsPerSecond; }
    double pauseBeforeScroll() const { return scrollDelay; }
    double cyclePeriod() const { return std::max(scrollDuration(), m_totalCycleTime) + scrollDelay; }
    // The copies' horizontal shift `seconds` into the loop: still for the pause,
    // then left by the scroll distance, then back where they started.
    Q_INVOKABLE double scrollOffsetAt(double seconds) const;
    int buildCount() const { return m_buildCount; }
    bool fadesSymbolsIn() const { return m_fadesSymbolsIn; }
    // The text split at its first U+2219: [{text, dimmed}], the dot dimmed.
    QVariantList runs() const;
    static QVariantList runsOf(const QString& text);

    // The alignment spring from `current` to `target`, its relative initial
    // velocity taken from the last sample and clamped to ±20; none (jump) when
    // the distance is below 0.1. Records the new sample.
    Q_INVOKABLE QVariantMap alignmentMotion(double current, double target);
    Q_INVOKABLE void recordSample(double x);
    static double relativeVelocity(double current, double target, double sampleX, double sampleTime, double now,
                                   bool hasSample);
    static double pixelAligned(double x, double scale);

signals:
    void textChanged();
    void measureChanged();
    void isCenteredChanged();
    void symbolsChanged();
    void layoutChanged();
    // The copies are made again: the loop restarts.
    void rebuilt();
    // The copies move to their origins (an AlignmentMode).
    void alignmentRequested(int mode);

private:
    void measure();
    void rebuild();
    void updateCentering();
    double symbolPart(const QString& name, double size, double padding) const;

    Scheduler& m_scheduler;
    bool m_complete = false;
    // Made from QML and not complete yet: its properties come one at a time, and the
    // text (up to a few hundred characters) is measured once they are all set.
    bool m_creating = false;
    QString m_text;
    double m_textSize = 13;
    int m_textWeight = QFont::Normal;
    double m_kerning = 0;
    bool m_isCentered = true;
    QString m_leadingSymbol, m_trailingSymbol;
    double m_leadingSymbolSize = 0, m_leadingSymbolPadding = 0;
    double m_trailingSymbolSize = 0, m_trailingSymbolPadding = 0;
    double m_totalCycleTime = 0;
    double m_viewWidth = 0;
    double m_pixelScale = 2;
    QFont m_font;
    double m_stringWidth = 0, m_stringHeight = 0;
    bool m_built = false;
    bool m_lastShouldCenter = false;
    bool m_lastShouldOverflow = false;
    double m_lastLayoutWidth = 0;
    int m_buildCount = 0;
    bool m_fadesSymbolsIn = false;
    bool m_nextBuildFadesSymbols = false;
    bool m_hasSample = false;
    double m_sampleX = 0, m_sampleTime = 0;
};
