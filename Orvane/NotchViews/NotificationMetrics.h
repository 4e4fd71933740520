#pragma once

#include "Orvane/Notch/NotchSwipeDirection.h"

#include <QObject>
#include <QPointF>
#include <QtQml/qqmlregistration.h>

// The sizing rules the notification contents share, and the frame's own numbers.
// `uses` is whether the notch is drawn with notch metrics.
class NotificationMetrics : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    explicit NotificationMetrics(QObject* parent = nullptr) : QObject(parent) {}

    Q_INVOKABLE static double contentSize(double x, bool uses) { return uses ? x : x - 4; }
    Q_INVOKABLE static double contentVerticalOffset(bool uses) { return uses ? -0.5 : -1.0; }
    Q_INVOKABLE static double leadingInset(double x, bool uses) { return uses ? x : x + 1; }
    Q_INVOKABLE static double trailingInset(double x, bool uses) { return uses ? x : x - 2.5; }
    Q_INVOKABLE static double contentScale(bool uses) { return uses ? 1.0 : 0.9; }
    Q_INVOKABLE static double trailingColumnWidth() { return 79.5; }

    // Corner radius of a picture tile in a column, from the controller's bottom
    // radius (or half its height on a pill) and the room the column leaves.
    static double tileCornerRadius(bool uses, double currentCornerRadius, double currentHeight, double notchHeight,
                                   double adjustedNotchHeight);

    // The rubber-band widening of a HUD's columns while a media key pushes past its
    // end: (leading factor, trailing factor), at most 1.5 %.
    struct EdgeStretch {
        double leading = 1;
        double trailing = 1;
        bool operator==(const EdgeStretch&) const = default;
    };
    static EdgeStretch mediaKeyEdgeStretch(bool isHud, bool hasNotification, bool isExpanded, double edgeScroll,
                                           double maxScroll, NotchSwipeDirection direction);
};
