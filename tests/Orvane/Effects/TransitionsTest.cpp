/*
 * Checks transition values as plain variant maps, without drawing anything. A transition holds an
 * insertion and a removal side, each with a "from" and a "to" state, and a state is a map of named
 * numbers such as opacity, blur or anchorY. The cases build states with the factories, join some
 * of them through modifier, combined or combineStates, and then compare single entries or the
 * whole map with the neutral state.
 */
#include "Orvane/Effects/Transitions.h"

#include <QTest>

class TransitionsTest : public QObject {
    Q_OBJECT

    static QVariantMap state(const QVariantMap& transition, const char* side, const char* end)
    {
        return transition.value(QLatin1String(side)).toMap().value(QLatin1String(end)).toMap();
    }

private slots:
    // A modifier's own timing: the insertion takes the identity value's, the
    // removal the active value's.
    void delayedFadeTimings()
    {
        // The first argument is the active state, the second the identity. Insertion runs from the
        // first (opacity 0, blur 8) to the second, removal back to the first.
        const QVariantMap t = Transitions::modifier(Transitions::delayedBlurFade(0, 8, 0, 0.3),
                                                    Transitions::delayedBlurFade(1, 0, 0.15, 0.4));
        QCOMPARE(state(t, "insertion", "to").value("fadeDelay").toDouble(), 0.15);
        QCOMPARE(state(t, "insertion", "to").value("fadeDuration").toDouble(), 0.4);
        QCOMPARE(state(t, "removal", "to").value("fadeDelay").toDouble(), 0.0);
        QCOMPARE(state(t, "removal", "to").value("fadeDuration").toDouble(), 0.3);
        QCOMPARE(state(t, "insertion", "from").value("opacity").toDouble(), 0.0);
        QCOMPARE(state(t, "insertion", "from").value("blur").toDouble(), 8.0);
    }

    void neutralValuesLeaveContentAlone_data()
    {
        QTest::addColumn<QVariantMap>("value");
        QTest::newRow("scale and fade") << Transitions::scaleAndFade(1, 1);
        QTest::newRow("blur 0") << Transitions::blur(0);
        QTest::newRow("slide, blur and scale at rest") << Transitions::slideBlurScale(1, 0, 0, 1, 1, 0.5, 0);
        QTest::newRow("no offset") << Transitions::verticalOffset(0);
    }
    void neutralValuesLeaveContentAlone()
    {
        QFETCH(QVariantMap, value);
        QVariantMap combined = Transitions::combineStates(value, {});
        // At scale 1 an anchor moves nothing, and slideBlurScale brings its own, so anchors stay
        // out of the comparison.
        combined.remove("anchorX");
        combined.remove("anchorY");
        QVariantMap neutral = Transitions::neutral();
        neutral.remove("anchorX");
        neutral.remove("anchorY");
        QCOMPARE(combined, neutral);
    }

    void blurHidesWhileBlurred()
    {
        QCOMPARE(Transitions::blur(4).value("opacity").toDouble(), 0.0);
        QCOMPARE(Transitions::blur(0).value("opacity").toDouble(), 1.0);
    }

    // Combining joins the effects, and both ends of a side scale about one anchor.
    void combinedKeepsOneAnchor()
    {
        const QVariantMap t = Transitions::combined(Transitions::blurReplace(true), Transitions::scale(0.5, 0.5, 0));
        const QVariantMap from = state(t, "insertion", "from");
        // Scales multiply: 0.7 from blurReplace times 0.5 gives 0.35, while the blur of 10 passes
        // through unchanged.
        QCOMPARE(from.value("scaleX").toDouble(), 0.7 * 0.5);
        QCOMPARE(from.value("blur").toDouble(), 10.0);
        QCOMPARE(from.value("anchorY").toDouble(), state(t, "insertion", "to").value("anchorY").toDouble());
        const QVariantMap slide = Transitions::modifier(Transitions::slideBlurScale(0, 8, -12, 0.875, 0.95, 0.5, 0),
                                                        Transitions::slideBlurScale(1, 0, 0, 1, 1, 0.5, 0));
        QCOMPARE(state(slide, "insertion", "from").value("offsetY").toDouble(), -12.0);
        QCOMPARE(state(slide, "insertion", "from").value("anchorY").toDouble(), 0.0);
    }
};

QTEST_MAIN(TransitionsTest)
#include "TransitionsTest.moc"
