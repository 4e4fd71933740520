#pragma once

#include "Orvane/Effects/PaintedItem.h"

#include <QColor>
#include <QImage>
#include <QtQml/qqmlregistration.h>

class SymbolImageCache;

// A symbol from the player's SymbolImageCache, tinted in `color` and drawn
// centred at `pointSize` points. The image is looked up when a property
// changes (on the main thread); painting only draws what was looked up.
class CachedSymbolImage : public PaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY symbolChanged)
    Q_PROPERTY(double pointSize READ pointSize WRITE setPointSize NOTIFY symbolChanged)
    Q_PROPERTY(QString weight READ weight WRITE setWeight NOTIFY symbolChanged)
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY colorChanged)
    // The cache key of the image shown; empty while there is none.
    Q_PROPERTY(QString cacheKey READ cacheKey NOTIFY symbolChanged)
public:
    explicit CachedSymbolImage(QQuickItem* parent = nullptr);

    QString name() const { return m_name; }
    void setName(const QString& name);
    double pointSize() const { return m_pointSize; }
    void setPointSize(double size);
    QString weight() const { return m_weight; }
    void setWeight(const QString& weight);
    QColor color() const { return m_color; }
    void setColor(const QColor& color);
    QString cacheKey() const { return m_key; }

    // Tests hand their own cache; views use the shared one.
    void setCache(SymbolImageCache* cache);
    QImage shownImage() const { return m_tinted; }

    void paint(QPainter* painter) override;

signals:
    void symbolChanged();
    void colorChanged();

private:
    void resolve();
    void retint();

    SymbolImageCache* m_cache = nullptr;
    QString m_name;
    double m_pointSize = 16;
    QString m_weight = QStringLiteral("regular");
    QColor m_color = Qt::white;
    QString m_key;
    QImage m_template;
    QImage m_tinted;
};
