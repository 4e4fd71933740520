#include "Orvane/NotchViews/CircularProgress.h"

#include "Orvane/NotchViews/NotificationContentMetrics.h"

#include <QPainter>

CircularProgress::CircularProgress(QQuickItem* parent) : PaintedItem(parent)
{
    setAntialiasing(true);
    // The strokes reach past the ring's frame by half their width on each side.
    setImplicitSize(m_size + m_lineWidth, m_size + m_lineWidth);
}

void CircularProgress::changed()
{
    setImplicitSize(m_size + m_lineWidth, m_size + m_lineWidth);
    emit ringChanged();
    update();
}

void CircularProgress::setProgress(double v)
{
    if (m_progress == v) return;
    m_progress = v;
    changed();
}
void CircularProgress::setColor(const QColor& v)
{
    if (m_color == v) return;
    m_color = v;
    changed();
}
void CircularProgress::setSize(double v)
{
    if (m_size == v) return;
    m_size = v;
    changed();
}
void CircularProgress::setLineWidth(double v)
{
    if (m_lineWidth == v) return;
    m_lineWidth = v;
    changed();
}

void CircularProgress::paint(QPainter* painter)
{
    if (m_size <= 0) return;
    painter->setRenderHint(QPainter::Antialiasing);
    // The ring is centred in the item; the item may be larger to hold the strokes.
    const QRectF circle((width() - m_size) / 2, (height() - m_size) / 2, m_size, m_size);

    QColor track = m_color;
    track.setAlphaF(track.alphaF() * 0.3f);
    QPen pen(track, m_lineWidth, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
    pen.setMiterLimit(10);
    painter->setPen(pen);
    painter->setBrush(Qt::NoBrush);
    painter->drawEllipse(circle);

    const auto arc = NotificationContentMetrics::ringArc(m_progress);
    if (arc.spanAngle == 0) return;
    pen.setColor(m_color);
    pen.setCapStyle(Qt::RoundCap);
    painter->setPen(pen);
    if (arc.spanAngle <= -360 * 16) painter->drawEllipse(circle);
    else painter->drawArc(circle, arc.startAngle, arc.spanAngle);
}
