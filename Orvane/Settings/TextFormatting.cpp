#include "Orvane/Settings/TextFormatting.h"

#include <QFontMetricsF>
#include <QTextBoundaryFinder>

#include <algorithm>
#include <cmath>

namespace TextFormatting {
namespace {

QSizeF measured(const QString& text, QFont font, double kerning)
{
    font.setLetterSpacing(QFont::AbsoluteSpacing, kerning);
    return QFontMetricsF(font).size(Qt::TextSingleLine, text);
}

// Durations far beyond any event or timer are held at a bound that every
// integer step below can still represent.
double sanitised(double seconds)
{
    if (!(seconds >= 0)) return 0;   // negative or not a number
    return std::min(seconds, 9.0e15);
}

}

double width(const QString& text, const QFont& font, double kerning) { return measured(text, font, kerning).width(); }

double height(const QString& text, const QFont& font, double kerning) { return measured(text, font, kerning).height(); }

QFont layoutFont(double points, QFont::Weight weight)
{
    QFont font;
    font.setPixelSize(std::max(1, int(std::lround(points * layoutScale))));
    font.setWeight(weight);
    return font;
}

QSizeF size(const QString& text, double points, QFont::Weight weight, double kerning)
{
    return measured(text, layoutFont(points, weight), kerning * layoutScale) / layoutScale;
}

QString removingBracketedText(const QString& text)
{
    QString result;
    int parenDepth = 0;
    int bracketDepth = 0;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype start = 0;
    while (start < text.size()) {
        qsizetype end = finder.toNextBoundary();
        if (end <= start) end = text.size();
        const QStringView character = QStringView(text).mid(start, end - start);
        start = end;
        if (character == u"(") {
            ++parenDepth;
        } else if (character == u"[") {
            ++bracketDepth;
        } else if (character == u")") {
            if (parenDepth > 0) --parenDepth;
            else if (bracketDepth == 0) result += character;
        } else if (character == u"]") {
            if (bracketDepth > 0) --bracketDepth;
            else if (parenDepth == 0) result += character;
        } else if (parenDepth == 0 && bracketDepth == 0) {
            result += character;
        }
    }
    return result;
}

std::optional<QString> firstCharacter(const QString& text)
{
    if (text.isEmpty()) return std::nullopt;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    const qsizetype end = finder.toNextBoundary();
    return text.left(end > 0 ? end : 1);
}

QString minutesDuration(qint64 minutes)
{
    if (minutes < 60) return QString::number(std::max<qint64>(minutes, 0)) + QLatin1Char('m');
    const qint64 hours = minutes / 60;
    const qint64 rest = minutes - hours * 60;
    if (rest == 0) return QString::number(hours) + QLatin1Char('h');
    return QString::number(hours) + QLatin1String("h ") + QString::number(rest) + QLatin1Char('m');
}

QString SignedNumberFormatter::string(double value) const
{
    // Outside the 64-bit range, or not a number, there is no whole number to write.
    if (!std::isfinite(value) || std::fabs(value) >= 9.2e18) return QString();
    const qint64 whole = qint64(std::nearbyint(value));
    return (whole < 0 ? QLatin1String("-") : QLatin1String("+")) + QString::number(whole < 0 ? -whole : whole);
}

const SignedNumberFormatter& signedNumberFormatter()
{
    static const SignedNumberFormatter formatter;   // initialised once, also under concurrent first uses
    return formatter;
}

QString compactDuration(double seconds)
{
    const double s = sanitised(seconds);
    if (s < 60) return QStringLiteral("%1s").arg(qint64(s));
    const qint64 minutes = qint64(s / 60);
    if (minutes < 60) return QStringLiteral("%1m").arg(minutes);
    if (minutes >= 1440) return QStringLiteral("%1d").arg(minutes / 60 / 24);
    const qint64 hours = minutes / 60;
    const qint64 rest = minutes % 60;
    if (rest == 0) return QStringLiteral("%1h").arg(hours);
    return QStringLiteral("%1h %2m").arg(hours).arg(rest);
}

QString roundedDuration(double seconds)
{
    const double s = sanitised(seconds);
    // The unit is chosen before rounding up, so 59.5 s reads 60s, not 1m.
    if (s >= 86400) return QStringLiteral("%1d").arg(qint64(std::ceil(s / 86400)));
    if (s >= 3600) return QStringLiteral("%1h").arg(qint64(std::ceil(s / 3600)));
    if (s >= 60) return QStringLiteral("%1m").arg(qint64(std::ceil(s / 60)));
    return QStringLiteral("%1s").arg(qint64(std::ceil(s)));
}

QString formattedPlaybackTime(UnitsStyle style, double seconds)
{
    const double magnitude = std::fabs(seconds);
    QString text = QStringLiteral("0");
    if (std::isfinite(magnitude) && magnitude < 9.0e15) {
        const qint64 total = qint64(magnitude);   // fractions of a second are dropped
        const qint64 h = total / 3600;
        const qint64 m = magnitude >= 3600 ? (total % 3600) / 60 : total / 60;
        const qint64 s = total % 60;
        auto two = [](qint64 n) { return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')); };
        if (style == UnitsStyle::positional) {
            text = magnitude >= 3600 ? QStringLiteral("%1:%2:%3").arg(two(h), two(m), two(s))
                                     : QStringLiteral("%1:%2").arg(two(m), two(s));
        } else {
            text = magnitude >= 3600 ? QStringLiteral("%1h %2m %3s").arg(h).arg(m).arg(s)
                                     : QStringLiteral("%1m %2s").arg(m).arg(s);
        }
    }
    if (text.startsWith(QLatin1Char('0'))) text.remove(0, 1);
    if (std::signbit(seconds)) text.prepend(QLatin1Char('-'));
    return text;
}


QString shownMenuText(const QString& menuText)
{
    QString text;
    text.reserve(menuText.size());
    for (qsizetype i = 0; i < menuText.size(); ++i) {
        if (menuText[i] == QLatin1Char('&')) {
            if (i + 1 < menuText.size() && menuText[i + 1] == QLatin1Char('&')) text += menuText[++i];
            continue;
        }
        text += menuText[i];
    }
    return text;
}

}

double TextFormattingSingleton::width(const QString& text, const QFont& font, double kerning) const
{
    return TextFormatting::width(text, font, kerning);
}

double TextFormattingSingleton::height(const QString& text, const QFont& font, double kerning) const
{
    return TextFormatting::height(text, font, kerning);
}

QString TextFormattingSingleton::removingBracketedText(const QString& text) const
{
    return TextFormatting::removingBracketedText(text);
}

QString TextFormattingSingleton::firstCharacter(const QString& text) const
{
    return TextFormatting::firstCharacter(text).value_or(QString());
}

QString TextFormattingSingleton::compactDuration(double seconds) const { return TextFormatting::compactDuration(seconds); }

QString TextFormattingSingleton::roundedDuration(double seconds) const { return TextFormatting::roundedDuration(seconds); }

QString TextFormattingSingleton::playbackTime(double seconds) const
{
    return TextFormatting::formattedPlaybackTime(TextFormatting::UnitsStyle::positional, seconds);
}

QString TextFormattingSingleton::minutesDuration(double minutes) const
{
    const double whole = std::isfinite(minutes) ? std::clamp(std::trunc(minutes), -1.0, 9.2e18) : 0.0;
    return TextFormatting::minutesDuration(qint64(whole));
}

QString TextFormattingSingleton::signedNumber(double value) const
{
    return TextFormatting::signedNumberFormatter().string(value);
}
