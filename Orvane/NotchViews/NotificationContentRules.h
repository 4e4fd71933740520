#pragma once

#include <QColor>
#include <QObject>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

// The battery glyph's rules for QML: its colours, its number and its measures,
// each from the values the glyph is given.
//   NotificationContentRules.batteryColors(level, threshold, lowPower).text
class NotificationContentRules : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    explicit NotificationContentRules(QObject* parent = nullptr) : QObject(parent) {}

    // {text, fill}: the colours themselves (clear for none).
    Q_INVOKABLE static QVariantMap batteryColors(double level, double threshold, bool isLowPowerMode);
    Q_INVOKABLE static QString batteryPercentText(double level);
    // {width, height, bodyRadius, spacing, tipWidth, tipHeight, tipOuterRadius, tipInnerRadius, topPadding}
    Q_INVOKABLE static QVariantMap batteryGlyph(double symbolReduction);
    Q_INVOKABLE static double batteryChargeWidth(double level, double width);
};
