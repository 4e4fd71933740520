#pragma once

#include <QList>
#include <QString>

class QWindow;
class QWidget;

// Marks the application's own windows with their kind ("notchPanel",
// "settings", ...) so the simulator's State and Screenshot can find them.
namespace WindowTags {
void tag(QWindow* window, const QString& kind);
void tag(QWidget* widget, const QString& kind);
QString kind(const QWindow* window);
QList<QWindow*> taggedWindows();
}
