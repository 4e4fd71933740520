#pragma once

#include <QColor>
#include <QObject>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

// Our own materials, standing in for the platform's: which path a glass or
// material view takes, and the colours the materials are drawn with. The glass
// path needs system version 26 or later; older systems take the material path.
// Material, blending mode and state keep the platform's raw values (menu 5,
// hudWindow 13; behind-window 0, within-window 1; followsWindow 0, active 1,
// inactive 2) so settings and callers can pass them on unchanged.
class Materials : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    enum Material { Titlebar = 3, Selection = 4, Menu = 5, Popover = 6, Sidebar = 7, HeaderView = 10, Sheet = 11,
                    WindowBackground = 12, HudWindow = 13, FullScreenUI = 15, ToolTip = 17, ContentBackground = 18,
                    UnderWindowBackground = 21, UnderPageBackground = 22 };
    Q_ENUM(Material)

    explicit Materials(QObject* parent = nullptr) : QObject(parent) {}

    Q_INVOKABLE static bool isGlassAvailable();
    // Absent: 18; otherwise clamped to 0...19.
    Q_INVOKABLE static int resolvedVariant(const QVariant& variant);
    Q_INVOKABLE static int resolvedMaterial(const QVariant& material);        // absent: menu
    Q_INVOKABLE static int resolvedBlendingMode(const QVariant& blendingMode); // absent: behind-window
    Q_INVOKABLE static int resolvedState(const QVariant& state);              // absent: active
    // The fill of a material (dark appearance); an inactive window's material is
    // more opaque, an emphasized one a little stronger.
    Q_INVOKABLE static QColor fill(int material, int state, bool emphasized);
    // The same in either appearance: the light one is a pale grey of the same
    // translucency, as light as the dark one is dark.
    Q_INVOKABLE static QColor fillFor(int material, int state, bool emphasized, bool dark);
};
