#pragma once

#include "Orvane/Effects/PaintedItem.h"

#include <QColor>
#include <QPainterPath>
#include <QtQml/qqmlregistration.h>

// The calendar with a clock badge, drawn in two layers as a palette symbol: the
// badge (a clock) in `badgeColor`, and the calendar, with room cut out round
// the badge, in `calendarColor`. The icon theme draws symbols in one colour
// only, so this one is ours. The item is 1.4 `pointSize` square; the glyph's
// centre is the item's, and the badge's centre lies 5.75 and 2.75 points (at
// 14 points) right of and below it.
class CalendarBadgeGlyph : public PaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(double pointSize MEMBER m_pointSize WRITE setPointSize NOTIFY glyphChanged)
    Q_PROPERTY(QColor badgeColor MEMBER m_badgeColor WRITE setBadgeColor NOTIFY glyphChanged)
    Q_PROPERTY(QColor calendarColor MEMBER m_calendarColor WRITE setCalendarColor NOTIFY glyphChanged)
public:
    explicit CalendarBadgeGlyph(QQuickItem* parent = nullptr);
    void paint(QPainter* painter) override;

    // The two layers in a square of side `size` (item coordinates).
    static QPainterPath calendarLayer(double size);
    static QPainterPath badgeLayer(double size);

    void setPointSize(double v);
    void setBadgeColor(const QColor& v);
    void setCalendarColor(const QColor& v);

signals:
    void glyphChanged();

private:
    void changed();

    double m_pointSize = 14;
    QColor m_badgeColor = Qt::white;
    QColor m_calendarColor = Qt::white;
};
