#include "Orvane/Effects/Transitions.h"

namespace {
const QString kOpacity = QStringLiteral("opacity");
const QString kBlur = QStringLiteral("blur");
const QString kScaleX = QStringLiteral("scaleX");
const QString kScaleY = QStringLiteral("scaleY");
const QString kAnchorX = QStringLiteral("anchorX");
const QString kAnchorY = QStringLiteral("anchorY");
const QString kOffsetX = QStringLiteral("offsetX");
const QString kOffsetY = QStringLiteral("offsetY");
const QString kFadeDelay = QStringLiteral("fadeDelay");
const QString kFadeDuration = QStringLiteral("fadeDuration");
const QString kInsertion = QStringLiteral("insertion");
const QString kRemoval = QStringLiteral("removal");
const QString kFrom = QStringLiteral("from");
const QString kTo = QStringLiteral("to");

double number(const QVariantMap& map, const QString& key, double fallback)
{
    const auto it = map.constFind(key);
    return it == map.cend() ? fallback : it->toDouble();
}

bool scales(const QVariantMap& state)
{
    return number(state, kScaleX, 1) != 1 || number(state, kScaleY, 1) != 1;
}

QVariantMap side(const QVariantMap& from, const QVariantMap& to)
{
    return {{kFrom, from}, {kTo, to}};
}
}

QVariantMap Transitions::neutral()
{
    return {{kOpacity, 1.0}, {kBlur, 0.0}, {kScaleX, 1.0}, {kScaleY, 1.0}, {kAnchorX, 0.5},
            {kAnchorY, 0.5}, {kOffsetX, 0.0}, {kOffsetY, 0.0}};
}

QVariantMap Transitions::scaleAndFade(double scale, double opacity)
{
    return {{kScaleX, scale}, {kScaleY, scale}, {kOpacity, opacity}};
}

QVariantMap Transitions::blur(double radius)
{
    return {{kBlur, radius}, {kOpacity, radius > 0 ? 0.0 : 1.0}};
}

QVariantMap Transitions::delayedBlurFade(double opacity, double blurRadius, double fadeDelay, double duration)
{
    return {{kOpacity, opacity}, {kBlur, blurRadius}, {kFadeDelay, fadeDelay}, {kFadeDuration, duration}};
}

QVariantMap Transitions::slideBlurScale(double opacity, double blurRadius, double offset, double scaleX,
                                        double scaleY, double anchorX, double anchorY)
{
    return {{kOpacity, opacity}, {kBlur, blurRadius}, {kOffsetY, offset}, {kScaleX, scaleX},
            {kScaleY, scaleY},   {kAnchorX, anchorX}, {kAnchorY, anchorY}};
}

QVariantMap Transitions::verticalOffset(double offset)
{
    return {{kOffsetY, offset}};
}

QVariantMap Transitions::combineStates(const QVariantMap& a, const QVariantMap& b)
{
    QVariantMap out;
    out[kOpacity] = number(a, kOpacity, 1) * number(b, kOpacity, 1);
    out[kBlur] = number(a, kBlur, 0) + number(b, kBlur, 0);
    out[kScaleX] = number(a, kScaleX, 1) * number(b, kScaleX, 1);
    out[kScaleY] = number(a, kScaleY, 1) * number(b, kScaleY, 1);
    out[kOffsetX] = number(a, kOffsetX, 0) + number(b, kOffsetX, 0);
    out[kOffsetY] = number(a, kOffsetY, 0) + number(b, kOffsetY, 0);
    // One anchor per state: the one of the part that scales (the first when both do).
    const QVariantMap& anchorSource = (scales(a) || !scales(b)) ? a : b;
    out[kAnchorX] = number(anchorSource, kAnchorX, 0.5);
    out[kAnchorY] = number(anchorSource, kAnchorY, 0.5);
    for (const QString& key : {kFadeDelay, kFadeDuration}) {
        if (a.contains(key)) out[key] = a[key];
        else if (b.contains(key)) out[key] = b[key];
    }
    return out;
}

QVariantMap Transitions::modifier(const QVariantMap& active, const QVariantMap& identity)
{
    const QVariantMap a = combineStates(active, {});
    const QVariantMap i = combineStates(identity, {});
    // Timings carried by a modifier's own value: the insertion follows the
    // identity value's, the removal the active value's.
    QVariantMap insertionTo = i;
    QVariantMap removalTo = a;
    QVariantMap insertionFrom = a;
    insertionFrom.remove(kFadeDelay);
    insertionFrom.remove(kFadeDuration);
    QVariantMap removalFrom = i;
    removalFrom.remove(kFadeDelay);
    removalFrom.remove(kFadeDuration);
    return {{kInsertion, side(insertionFrom, insertionTo)}, {kRemoval, side(removalFrom, removalTo)}};
}

QVariantMap Transitions::combined(const QVariantMap& first, const QVariantMap& second)
{
    QVariantMap out;
    for (const QString& key : {kInsertion, kRemoval}) {
        const QVariantMap a = first.value(key).toMap();
        const QVariantMap b = second.value(key).toMap();
        QVariantMap from = combineStates(a.value(kFrom).toMap(), b.value(kFrom).toMap());
        QVariantMap to = combineStates(a.value(kTo).toMap(), b.value(kTo).toMap());
        // Both ends of one side scale about the same point, or the content would jump.
        const bool firstScales = scales(a.value(kFrom).toMap()) || scales(a.value(kTo).toMap());
        const QVariantMap anchor = firstScales ? a.value(kFrom).toMap() : b.value(kFrom).toMap();
        for (QVariantMap* state : {&from, &to}) {
            (*state)[kAnchorX] = number(anchor, kAnchorX, 0.5);
            (*state)[kAnchorY] = number(anchor, kAnchorY, 0.5);
        }
        out[key] = side(from, to);
    }
    return out;
}

QVariantMap Transitions::asymmetric(const QVariantMap& insertion, const QVariantMap& removal)
{
    return {{kInsertion, insertion.value(kInsertion)}, {kRemoval, removal.value(kRemoval)}};
}

QVariantMap Transitions::identity()
{
    return modifier(neutral(), neutral());
}

QVariantMap Transitions::opacity()
{
    return modifier({{kOpacity, 0.0}}, {{kOpacity, 1.0}});
}

QVariantMap Transitions::scale(double from, double anchorX, double anchorY)
{
    return modifier({{kScaleX, from}, {kScaleY, from}, {kAnchorX, anchorX}, {kAnchorY, anchorY}},
                    {{kScaleX, 1.0}, {kScaleY, 1.0}, {kAnchorX, anchorX}, {kAnchorY, anchorY}});
}

QVariantMap Transitions::blurReplace(bool downUp)
{
    const QVariantMap hidden{{kOpacity, 0.0}, {kBlur, 10.0}, {kScaleX, 0.7}, {kScaleY, 0.7}};
    const QVariantMap leaving{{kOpacity, 0.0}, {kBlur, 10.0}, {kScaleX, 1.3}, {kScaleY, 1.3}};
    if (downUp) return modifier(hidden, neutral());
    return asymmetric(modifier(hidden, neutral()), modifier(leaving, neutral()));
}
