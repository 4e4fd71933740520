#pragma once

#include "Orvane/Effects/PaintedItem.h"

#include <QColor>
#include <QtQml/qqmlregistration.h>

// A ring that draws `progress` (0 to 1) from the top, clockwise, over a track
// of the same colour at 0.3. Both strokes are centred on the circle of
// diameter `size`, so half the line lies outside it.
//   CircularProgress { progress: 0.25; color: "white"; size: 14; lineWidth: 2.5 }
class CircularProgress : public PaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(double progress MEMBER m_progress WRITE setProgress NOTIFY ringChanged)
    Q_PROPERTY(QColor color MEMBER m_color WRITE setColor NOTIFY ringChanged)
    Q_PROPERTY(double size MEMBER m_size WRITE setSize NOTIFY ringChanged)
    Q_PROPERTY(double lineWidth MEMBER m_lineWidth WRITE setLineWidth NOTIFY ringChanged)
public:
    explicit CircularProgress(QQuickItem* parent = nullptr);
    void paint(QPainter* painter) override;

    void setProgress(double v);
    void setColor(const QColor& v);
    void setSize(double v);
    void setLineWidth(double v);

signals:
    void ringChanged();

private:
    void changed();

    double m_progress = 0;
    QColor m_color = Qt::white;
    double m_size = 14;
    double m_lineWidth = 2.5;
};
