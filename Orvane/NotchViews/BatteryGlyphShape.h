#pragma once

#include "Orvane/Effects/PaintedItem.h"

#include <QColor>
#include <QtQml/qqmlregistration.h>

// The battery outline (body and tip) of the battery glyph, showing the track in
// the fill colour at 0.3 and the charge, a gradient from the text colour to the
// fill colour, from the left up to `chargeWidth`. The measures come from the
// glyph's rules; the item fills its own size.
class BatteryGlyphShape : public PaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(double chargeWidth MEMBER m_chargeWidth WRITE setChargeWidth NOTIFY shapeChanged)
    Q_PROPERTY(QColor textColor MEMBER m_textColor WRITE setTextColor NOTIFY shapeChanged)
    Q_PROPERTY(QColor fillColor MEMBER m_fillColor WRITE setFillColor NOTIFY shapeChanged)
    Q_PROPERTY(double bodyRadius MEMBER m_bodyRadius WRITE setBodyRadius NOTIFY shapeChanged)
    Q_PROPERTY(double spacing MEMBER m_spacing WRITE setSpacing NOTIFY shapeChanged)
    Q_PROPERTY(double tipWidth MEMBER m_tipWidth WRITE setTipWidth NOTIFY shapeChanged)
    Q_PROPERTY(double tipHeight MEMBER m_tipHeight WRITE setTipHeight NOTIFY shapeChanged)
    Q_PROPERTY(double tipOuterRadius MEMBER m_tipOuterRadius WRITE setTipOuterRadius NOTIFY shapeChanged)
    Q_PROPERTY(double tipInnerRadius MEMBER m_tipInnerRadius WRITE setTipInnerRadius NOTIFY shapeChanged)
public:
    explicit BatteryGlyphShape(QQuickItem* parent = nullptr);
    void paint(QPainter* painter) override;

    void setChargeWidth(double v) { assign(m_chargeWidth, v); }
    void setTextColor(const QColor& v) { assign(m_textColor, v); }
    void setFillColor(const QColor& v) { assign(m_fillColor, v); }
    void setBodyRadius(double v) { assign(m_bodyRadius, v); }
    void setSpacing(double v) { assign(m_spacing, v); }
    void setTipWidth(double v) { assign(m_tipWidth, v); }
    void setTipHeight(double v) { assign(m_tipHeight, v); }
    void setTipOuterRadius(double v) { assign(m_tipOuterRadius, v); }
    void setTipInnerRadius(double v) { assign(m_tipInnerRadius, v); }

signals:
    void shapeChanged();

private:
    template <typename T> void assign(T& field, const T& value)
    {
        if (field == value) return;
        field = value;
        emit shapeChanged();
        update();
    }

    double m_chargeWidth = 0;
    QColor m_textColor = Qt::transparent;
    QColor m_fillColor = Qt::transparent;
    double m_bodyRadius = 5;
    double m_spacing = 1.25;
    double m_tipWidth = 1.75;
    double m_tipHeight = 5;
    double m_tipOuterRadius = 2;
    double m_tipInnerRadius = 0.5;
};
