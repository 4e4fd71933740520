#include "Platform/Simulator/WindowTags.h"

#include <QGuiApplication>
#include <QVariant>
#include <QWidget>
#include <QWindow>

namespace WindowTags {
static constexpr const char* property = "orvaneWindowKind";
static constexpr const char* inputProperty = "orvaneInputRegion";

void tag(QWindow* window, const QString& kind)
{
    if (window) window->setProperty(property, kind);
}

void tag(QWidget* widget, const QString& kind)
{
    if (!widget) return;
    widget->setProperty(property, kind);
    widget->winId();   // makes the native window so it can carry the tag
    tag(widget->windowHandle(), kind);
}

QString kind(const QWindow* window) { return window ? window->property(property).toString() : QString(); }

QList<QWindow*> taggedWindows()
{
    QList<QWindow*> result;
    for (QWindow* window : QGuiApplication::allWindows())
        if (!kind(window).isEmpty()) result.append(window);
    return result;
}

void setInputRegion(QWindow* window, const QRegion& region)
{
    if (window) window->setProperty(inputProperty, QVariant::fromValue(region));
}

std::optional<QRegion> inputRegion(const QWindow* window)
{
    const QVariant value = window ? window->property(inputProperty) : QVariant();
    if (!value.isValid()) return std::nullopt;
    return value.value<QRegion>();
}
}
