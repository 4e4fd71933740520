#include "Orvane/NotchViews/BatteryGlyphShape.h"

#include "Orvane/UI/Styles/RoundedShape.h"

#include <QLinearGradient>
#include <QPainter>

#include <algorithm>

BatteryGlyphShape::BatteryGlyphShape(QQuickItem* parent) : PaintedItem(parent) { setAntialiasing(true); }

void BatteryGlyphShape::paint(QPainter* painter)
{
    const double w = width();
    const double h = height();
    if (w <= 0 || h <= 0) return;
    painter->setRenderHint(QPainter::Antialiasing);

    // The outline: the body takes what the tip and the gap leave.
    const double bodyWidth = std::max(w - m_spacing - m_tipWidth, 0.0);
    QPainterPath outline = RoundedShape::path(QRectF(0, 0, bodyWidth, h),
                                              {m_bodyRadius, m_bodyRadius, m_bodyRadius, m_bodyRadius});
    const QRectF tip(bodyWidth + m_spacing, (h - m_tipHeight) / 2, m_tipWidth, m_tipHeight);
    outline.addPath(RoundedShape::path(tip, {m_tipInnerRadius, m_tipOuterRadius, m_tipOuterRadius, m_tipInnerRadius}));
    painter->setClipPath(outline);

    QColor track = m_fillColor;
    track.setAlphaF(track.alphaF() * 0.3f);
    painter->fillRect(QRectF(0, 0, w, h), track);

    const double charge = std::clamp(m_chargeWidth, 0.0, w);
    if (charge > 0) {
        QLinearGradient gradient(0, 0, charge, 0);
        gradient.setColorAt(0, m_textColor);
        gradient.setColorAt(1, m_fillColor);
        painter->fillRect(QRectF(0, 0, charge, h), gradient);
    }
}
