#pragma once

#include <QObject>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

// Insertion and removal transitions of views keyed by identity (KeyedTransition).
//
// An effect state is a map of how content looks: {opacity, blur, scaleX, scaleY,
// anchorX, anchorY, offsetX, offsetY} (anchor as a unit point, y from the top),
// optionally with fadeDelay and fadeDuration: opacity and blur then move with
// their own spring (response fadeDuration, damping 1) after fadeDelay, instead of
// the surrounding animation.
//
// A transition is {insertion: {from, to}, removal: {from, to}}. Build one from two
// states with modifier(active, identity), join with combined(), split with
// asymmetric():
//
//   Transitions.combined(Transitions.scale(0.00001), Transitions.blurReplace(true))
//   Transitions.modifier(Transitions.slideBlurScale(0, 8, -12, 0.875, 0.95, 0.5, 0),
//                        Transitions.slideBlurScale(1, 0, 0, 1, 1, 0.5, 0))
class Transitions : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    explicit Transitions(QObject* parent = nullptr) : QObject(parent) {}

    // Effect states (the values of the view modifiers).
    Q_INVOKABLE static QVariantMap neutral();
    Q_INVOKABLE static QVariantMap scaleAndFade(double scale, double opacity);
    // Blurred content is hidden; sharp content is shown.
    Q_INVOKABLE static QVariantMap blur(double radius);
    Q_INVOKABLE static QVariantMap delayedBlurFade(double opacity, double blurRadius, double fadeDelay, double duration);
    Q_INVOKABLE static QVariantMap slideBlurScale(double opacity, double blurRadius, double offset, double scaleX,
                                                  double scaleY, double anchorX = 0.5, double anchorY = 0.5);
    Q_INVOKABLE static QVariantMap verticalOffset(double offset);

    // Transitions.
    Q_INVOKABLE static QVariantMap modifier(const QVariantMap& active, const QVariantMap& identity);
    Q_INVOKABLE static QVariantMap combined(const QVariantMap& first, const QVariantMap& second);
    Q_INVOKABLE static QVariantMap asymmetric(const QVariantMap& insertion, const QVariantMap& removal);
    Q_INVOKABLE static QVariantMap identity();
    Q_INVOKABLE static QVariantMap opacity();
    Q_INVOKABLE static QVariantMap scale(double from, double anchorX = 0.5, double anchorY = 0.5);
    // Replacement with a blur. Our numbers: the absent content is transparent,
    // blurred by 10 points and scaled to 0.7 about its centre. Down-up scales it up
    // as it comes in and down as it goes; up-up scales it up both ways (leaving at 1.3).
    Q_INVOKABLE static QVariantMap blurReplace(bool downUp = true);

    // The two halves of a state combination (used by combined()).
    static QVariantMap combineStates(const QVariantMap& a, const QVariantMap& b);
};
