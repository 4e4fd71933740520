#pragma once

#include <QList>
#include <QRegion>
#include <QString>

#include <optional>

class QWindow;
class QWidget;

// Marks the application's own windows with their kind ("notchPanel",
// "settings", ...) so the simulator's State and Screenshot can find them.
namespace WindowTags {
void tag(QWindow* window, const QString& kind);
void tag(QWidget* widget, const QString& kind);
QString kind(const QWindow* window);
QList<QWindow*> taggedWindows();
// Where a window takes the pointer, in its own coordinates, when it says so itself
// (a window shaped through the window system rather than Qt's mask).
void setInputRegion(QWindow* window, const QRegion& region);
std::optional<QRegion> inputRegion(const QWindow* window);
}
