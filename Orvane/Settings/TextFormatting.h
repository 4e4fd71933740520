#pragma once

#include <QFont>
#include <QObject>
#include <QSizeF>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <optional>

// Small text functions shared by the views and services. All are pure.
namespace TextFormatting {

// Single-line size of a text in a font with extra spacing after each character.
double width(const QString& text, const QFont& font, double kerning = 0);
double height(const QString& text, const QFont& font, double kerning = 0);

// Qt's font engines lay text out in whole pixels: a size with a fraction (13.5)
// is laid out at this many times its size and scaled back, here and in the
// views' PointText, so that a fraction of a point is kept.
inline constexpr double layoutScale = 2;
// The font that lays text of `points` out at layoutScale times its size.
QFont layoutFont(double points, QFont::Weight weight = QFont::Normal);
// Single-line size of a text at `points`, its fraction kept, with extra spacing
// after each character.
QSizeF size(const QString& text, double points, QFont::Weight weight = QFont::Normal, double kerning = 0);

// The text with every "(...)" and "[...]" part removed, nested ones included.
// Blanks around a removed part stay; an unclosed bracket removes the rest.
QString removingBracketedText(const QString& text);
// The first user-perceived character, or nullopt for an empty text.
std::optional<QString> firstCharacter(const QString& text);

// "45s", "59m", "1h 30m", "2d": whole units, truncated.
QString compactDuration(double seconds);
// One unit, rounded up: "60s", "2m", "2h", "2d".
QString roundedDuration(double seconds);

// A menu entry's text as the menu shows it: "&&" reads as "&", a lone "&" as nothing.
// (An outside name becomes an entry's text through OutsideText::menuEntry.)
QString shownMenuText(const QString& menuText);

// "0m", "45m", "1h", "1h 30m", "24h": whole hours and minutes, never days; a
// negative count writes "0m".
QString minutesDuration(qint64 minutes);

// Writes whole numbers with an explicit sign: 3 as "+3", -2 as "-2", 0 as "+0";
// no grouping; a fraction is rounded to the nearest whole number, halves to even
// (2.7 as "+3", 2.5 as "+2").
class SignedNumberFormatter {
public:
    QString string(double value) const;
};
// The one shared formatter, made on first use.
const SignedNumberFormatter& signedNumberFormatter();

enum class UnitsStyle { positional, abbreviated };
// Elapsed or remaining playback time: "1:05", "-1:05", "1:02:05", "0:00".
QString formattedPlaybackTime(UnitsStyle style, double seconds);

}

// The same functions for QML.
class TextFormattingSingleton : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(TextFormatting)
    QML_SINGLETON
    Q_PROPERTY(double layoutScale READ layoutScale CONSTANT)
public:
    using QObject::QObject;
    double layoutScale() const { return TextFormatting::layoutScale; }
    Q_INVOKABLE double width(const QString& text, const QFont& font, double kerning = 0) const;
    Q_INVOKABLE double height(const QString& text, const QFont& font, double kerning = 0) const;
    Q_INVOKABLE QString removingBracketedText(const QString& text) const;
    Q_INVOKABLE QString firstCharacter(const QString& text) const;   // empty for an empty text
    Q_INVOKABLE QString compactDuration(double seconds) const;
    Q_INVOKABLE QString roundedDuration(double seconds) const;
    Q_INVOKABLE QString playbackTime(double seconds) const;   // positional
    Q_INVOKABLE QString minutesDuration(double minutes) const;
    Q_INVOKABLE QString signedNumber(double value) const;
};
