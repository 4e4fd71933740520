#pragma once

#include <QLocale>
#include <QObject>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <optional>

// The numbers of the input controls (value adjuster, sliders, segmented picker,
// drop-down entries), kept as plain functions so that tests reach them as tables
// and the QML controls only draw what they answer.
class ControlRules : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    explicit ControlRules(QObject* parent = nullptr) : QObject(parent) {}

    // Value adjuster.
    // A typed or stepped value held at the bounds the owner asked for.
    Q_INVOKABLE static double clamped(double x, double lower, double upper, bool lowerClamp, bool upperClamp);
    // The nearest lower + k × step (ties to the even k, as the value text rounds);
    // the value itself when the step cannot be used.
    Q_INVOKABLE static double roundedToStep(double x, double lower, double step);
    // The value text: fixed notation with 0 to 15 fraction digits, always a full
    // stop and no grouping, whatever the locale.
    Q_INVOKABLE static QString valueText(double value, int decimalPlaces);
    // The text box's text: the locale's decimal sign, up to 5 fraction digits,
    // no trailing zeros, no grouping.
    static QString boxText(double value, const QLocale& locale);
    Q_INVOKABLE static QString boxText(double value) { return boxText(value, QLocale()); }
    // What a committed text stores: none when the text is no finite number.
    static std::optional<double> typedValue(const QString& text, const QLocale& locale, double lower, double upper,
                                            double step, bool lowerClamp, bool upperClamp);
    // For QML: undefined when nothing is to be committed.
    Q_INVOKABLE static QVariant typedValue(const QString& text, double lower, double upper, double step,
                                           bool lowerClamp, bool upperClamp);
    // One arrow key: a step up or down, then the clamping rule.
    Q_INVOKABLE static double arrowStepped(double value, double step, bool up, double lower, double upper,
                                           bool lowerClamp, bool upperClamp);

    // Sliders and bars.
    // (x − lower) / (upper − lower); 0 for an empty or unusable range or value.
    Q_INVOKABLE static double progress(double x, double lower, double upper);
    // The progress bar's drawn fraction: 0 to 1, 0 when it cannot be computed.
    Q_INVOKABLE static double clampedFraction(double value, double lower, double upper);
    // The glow's opacity: 0.9, or the level (0 to 1, 0 for not-a-number) when progressive.
    Q_INVOKABLE static double glowOpacity(double fraction, bool progressive);
    // The gradient's two colours from a list: first and second, the only one twice, white for none.
    Q_INVOKABLE static QVariantList gradientColors(const QVariantList& colors);

    // Segmented picker.
    Q_INVOKABLE static double segmentCornerRadius(bool atLeast26) { return atLeast26 ? 10 : 9; }
    Q_INVOKABLE static double ringRadius(bool atLeast26) { return 3.5 + segmentCornerRadius(atLeast26) + 0.5; }
    // Whether a segment takes clicks and hovering.
    Q_INVOKABLE static bool segmentHitTestable(bool selected, bool disabled, bool hasDetail)
    {
        return selected ? (disabled && hasDetail) : !(disabled && !hasDetail);
    }
    // The index the selection check moves to, or −1 when the selection stays:
    // nothing when there are no elements or the selection is one of them, else
    // the first enabled element, else the first.
    Q_INVOKABLE static int selectionCheckIndex(const QVariantList& values, const QVariantList& disabled,
                                               const QVariant& selection);
    // The wallpaper background's enlargement and blur.
    Q_INVOKABLE static double wallpaperBlur(double radius) { return radius >= 0 ? radius : 0; }
    Q_INVOKABLE static double wallpaperScale(double scale, double blurRadius, double width, double height);

    // Slider picker.
    // The first index whose option equals the selection; 0 when none does.
    Q_INVOKABLE static int sliderPosition(const QVariantList& options, const QVariant& selection);
    // The option index of a slider position (truncated, kept inside the list); −1 without options.
    Q_INVOKABLE static int optionIndex(double position, int count);

    // Drop-down entries.
    // Groups of options as entries {separator, value}: a separator only between non-empty groups.
    Q_INVOKABLE static QVariantList grouped(const QVariantList& groups);
    // Entries {separator:false, value} for a plain list of options.
    Q_INVOKABLE static QVariantList options(const QVariantList& values);

    // Equality of option values as the controls compare them (a map with a
    // `value` compares by that value).
    Q_INVOKABLE static bool sameValue(const QVariant& a, const QVariant& b);
};
