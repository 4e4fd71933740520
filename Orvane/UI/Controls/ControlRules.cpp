#include "Orvane/UI/Controls/ControlRules.h"

#include "Orvane/UI/Controls/DropdownMenuItem.h"

#include <QColor>
#include <QJSValue>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>

double ControlRules::clamped(double x, double lower, double upper, bool lowerClamp, bool upperClamp)
{
    if (lowerClamp) x = std::max(x, lower);
    if (upperClamp) x = std::min(x, upper);
    return x;
}

double ControlRules::roundedToStep(double x, double lower, double step)
{
    if (!(step > 0) || !std::isfinite(step) || !std::isfinite(lower) || !std::isfinite(x)) return x;
    // nearbyint follows the default rounding mode: ties go to the even k.
    const double k = std::nearbyint((x - lower) / step);
    const double rounded = lower + k * step;
    return std::isfinite(rounded) ? rounded : x;
}

QString ControlRules::valueText(double value, int decimalPlaces)
{
    // No built format string and no C locale: the digits are made here, with a
    // full stop whatever the process's locale says.
    const int precision = std::clamp(decimalPlaces, 0, 15);
    std::array<char, 400> buffer{};
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, std::chars_format::fixed,
                                      precision);
    if (result.ec != std::errc()) return QString();
    return QString::fromLatin1(buffer.data(), int(result.ptr - buffer.data()));
}

QString ControlRules::boxText(double value, const QLocale& locale)
{
    QLocale plain(locale);
    plain.setNumberOptions(QLocale::OmitGroupSeparator);
    QString text = plain.toString(value, 'f', 5);
    const QString decimal = plain.decimalPoint();
    const qsizetype point = text.indexOf(decimal);
    if (point < 0) return text;
    qsizetype end = text.size();
    while (end > point + decimal.size() && text.at(end - 1) == plain.zeroDigit().at(0)) --end;
    if (end == point + decimal.size()) end = point;
    text.truncate(end);
    return text;
}

std::optional<double> ControlRules::typedValue(const QString& text, const QLocale& locale, double lower, double upper,
                                               double step, bool lowerClamp, bool upperClamp)
{
    bool ok = false;
    double x = locale.toDouble(text.trimmed(), &ok);
    if (!ok) {
        // The box may also be given the locale's grouped form.
        QLocale plain(locale);
        plain.setNumberOptions(QLocale::OmitGroupSeparator);
        x = plain.toDouble(text.trimmed(), &ok);
    }
    if (!ok || !std::isfinite(x)) return std::nullopt;
    return clamped(roundedToStep(x, lower, step), lower, upper, lowerClamp, upperClamp);
}

QVariant ControlRules::typedValue(const QString& text, double lower, double upper, double step, bool lowerClamp,
                                  bool upperClamp)
{
    const auto v = typedValue(text, QLocale(), lower, upper, step, lowerClamp, upperClamp);
    return v ? QVariant(*v) : QVariant();
}

double ControlRules::arrowStepped(double value, double step, bool up, double lower, double upper, bool lowerClamp,
                                  bool upperClamp)
{
    return clamped(up ? value + step : value - step, lower, upper, lowerClamp, upperClamp);
}

double ControlRules::progress(double x, double lower, double upper)
{
    const double span = upper - lower;
    if (span == 0 || !std::isfinite(span) || !std::isfinite(x)) return 0;
    const double p = (x - lower) / span;
    return std::isfinite(p) ? p : 0;
}

double ControlRules::clampedFraction(double value, double lower, double upper)
{
    if (!std::isfinite(value) || !std::isfinite(lower) || !std::isfinite(upper) || upper == lower) return 0;
    const double f = (value - lower) / (upper - lower);
    if (!(f > 0)) return 0;
    return f > 1 ? 1 : f;
}

double ControlRules::glowOpacity(double fraction, bool progressive)
{
    if (!progressive) return 0.9;
    double f = fraction > 1 ? 1 : fraction;
    if (!(f > 0)) f = 0;
    return f;
}

QVariantList ControlRules::gradientColors(const QVariantList& colors)
{
    const QVariant white = QColor(Qt::white);
    if (colors.isEmpty()) return {white, white};
    if (colors.size() == 1) return {colors.at(0), colors.at(0)};
    return {colors.at(0), colors.at(1)};
}

int ControlRules::selectionCheckIndex(const QVariantList& values, const QVariantList& disabled,
                                      const QVariant& selection)
{
    if (values.isEmpty()) return -1;
    for (const auto& v : values)
        if (sameValue(v, selection)) return -1;
    for (qsizetype i = 0; i < values.size(); ++i)
        if (!disabled.value(i).toBool()) return int(i);
    return 0;
}

double ControlRules::wallpaperScale(double scale, double blurRadius, double width, double height)
{
    const double s = std::isnan(scale) ? 1 : std::max(scale, 1.0);
    const double r = wallpaperBlur(std::isnan(blurRadius) ? 0 : blurRadius);
    if (!(r > 0)) return s;
    return std::max({s, (width + 2 * r) / std::max(width, 1.0), (height + 2 * r) / std::max(height, 1.0)});
}

int ControlRules::sliderPosition(const QVariantList& options, const QVariant& selection)
{
    for (qsizetype i = 0; i < options.size(); ++i)
        if (sameValue(options.at(i), selection)) return int(i);
    return 0;
}

int ControlRules::optionIndex(double position, int count)
{
    if (count <= 0) return -1;
    if (!std::isfinite(position) || position < 0) return 0;
    return std::min(int(std::trunc(std::min(position, double(count)))), count - 1);
}

QVariantList ControlRules::grouped(const QVariantList& groups)
{
    QList<QVariantList> lists;
    for (const auto& group : groups) lists.append(group.toList());
    return DropdownMenuItem::toList(DropdownMenuItem::grouped(lists));
}

QVariantList ControlRules::options(const QVariantList& values)
{
    return DropdownMenuItem::toList(DropdownMenuItem::options(values));
}

bool ControlRules::sameValue(const QVariant& a, const QVariant& b)
{
    const auto unwrap = [](QVariant v) {
        if (v.typeId() == qMetaTypeId<QJSValue>()) v = v.value<QJSValue>().toVariant();
        if (v.typeId() == QMetaType::QVariantMap) {
            const QVariantMap map = v.toMap();
            if (map.contains(QStringLiteral("value"))) return map.value(QStringLiteral("value"));
        }
        return v;
    };
    const QVariant x = unwrap(a), y = unwrap(b);
    if (!x.isValid() || !y.isValid()) return !x.isValid() && !y.isValid();
    return x == y;
}
