#pragma once

#include <QString>
#include <QStringList>

// Text that comes from another program, a file or the network. No view shows
// more than a few hundred characters of one text or more than a few dozen items
// of one list, so whatever is longer is cut where it enters each program: a
// title of megabytes costs what a title of a line costs. Text placed on screen
// also loses the bidirectional controls, which would let it reorder itself (a
// name written backwards with U+202E), and a menu entry doubles its "&" so it
// reads as itself rather than marking a shortcut letter.
namespace OutsideText {

// Characters kept of one text.
inline constexpr qsizetype maximumLength = 500;
// Items kept of one list.
inline constexpr qsizetype maximumCount = 50;

// The text cut to maximumLength, never between the halves of a surrogate pair.
QString cut(const QString& text);
// The first maximumCount items, each cut.
QStringList cut(const QStringList& texts);

// Whether the character is one of the bidirectional controls (U+061C, U+200E,
// U+200F, U+202A to U+202E, U+2066 to U+2069).
bool isBidiControl(QChar c);
// The text as a view may show it: cut, without bidirectional controls. Showing
// it again changes nothing.
QString shown(const QString& text);
QStringList shown(const QStringList& texts);
// The text as a menu entry's: shown, with "&" doubled.
QString menuEntry(const QString& text);

}
