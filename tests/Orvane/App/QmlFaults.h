#pragma once

#include <QString>
#include <QStringList>

// The QML warnings that are faults of our own files: every warning the engine locates in
// one of them (an expression that threw, a binding loop, an image that could not be
// loaded, a property set on an object that lacks it...). Warnings located in Qt's own
// QML files, and lines that name no file, are not.
namespace QmlFaults {
// `text` as the QML engine writes a warning: "<url>[:<line>[:<column>]]: <description>".
bool isOwnFault(const QString& text);
// The lines of a program's output that are such faults.
QStringList ownFaults(const QString& output);
// What fails a scene whose program wrote `output`: empty when it wrote no fault.
QString failureFor(const QString& output);
}
