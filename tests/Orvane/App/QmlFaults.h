#pragma once

#include <QString>
#include <QStringList>

// The QML warnings that are faults of our own files: an expression that threw, a value
// that could not be assigned, a binding loop, a name or property that does not exist.
// Warnings from Qt's own QML files, and warnings of other kinds, are not.
namespace QmlFaults {
// `text` as the QML engine writes a warning: "<url>:<line>[:<column>]: <description>".
bool isOwnFault(const QString& text);
// The lines of a program's output that are such faults.
QStringList ownFaults(const QString& output);
}
