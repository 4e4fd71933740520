#include "Orvane/Effects/GatedToggleBinding.h"
#include "Orvane/Effects/Materials.h"
#include "Orvane/Effects/TriangleShape.h"
#include "Platform/SystemVersion/SystemVersion.h"
#include "QuickHarness.h"

#include <QTest>

#include <cmath>

class Flags : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool enabled MEMBER enabled NOTIFY enabledChanged)
public:
    bool enabled = true;
signals:
    void enabledChanged();
};

class EffectViewsTest : public QObject {
    Q_OBJECT

    static void useSystemVersion(int major)
    {
        Platform::reset(Platform::Mode::simulated);
        Platform::current().set<SystemVersion>(std::make_unique<FixedSystemVersion>(QVersionNumber(major, 0)));
    }

private slots:
    void shakeOffset_data()
    {
        QTest::addColumn<double>("position");
        QTest::addColumn<double>("offset");
        QTest::newRow("at rest before") << 0.0 << 0.0;
        QTest::newRow("first swing right") << 1.0 / 6 << 3.0;
        QTest::newRow("swing left") << 0.5 << -3.0;
        QTest::newRow("at rest after") << 1.0 << 0.0;
    }
    void shakeOffset()
    {
        QFETCH(double, position);
        QFETCH(double, offset);
        QuickHarness harness;
        QQuickItem* root = harness.load("import QtQuick\nimport Orvane\nItem { property alias shake: s.position\n"
                                        "property alias shakeX: s.x; property alias shakeY: s.y\n"
                                        "transform: ShakeEffect { id: s } }");
        QVERIFY(root);
        root->setProperty("shake", position);
        QVERIFY(std::abs(root->property("shakeX").toDouble() - offset) < 1e-9);
        QCOMPARE(root->property("shakeY").toDouble(), 0.0);
    }

    void triangleCorners()
    {
        const QPainterPath sharp = TriangleShape::path({20, 10}, 0);
        QCOMPARE(sharp.elementCount(), 4);
        QCOMPARE(QPointF(sharp.elementAt(0)), QPointF(10, 10));   // starts mid-bottom
        QCOMPARE(QPointF(sharp.elementAt(1)), QPointF(20, 10));
        QCOMPARE(QPointF(sharp.elementAt(2)), QPointF(10, 0));    // apex at the top centre
        QCOMPARE(QPointF(sharp.elementAt(3)), QPointF(0, 10));
        // Rounded corners stay inside the sharp triangle and cut its apex.
        const QPainterPath rounded = TriangleShape::path({20, 10}, 2);
        QVERIFY(rounded.boundingRect().top() > 0.5);
        QVERIFY(sharp.boundingRect().contains(rounded.boundingRect()));
    }

    void glassVariants_data()
    {
        QTest::addColumn<QVariant>("variant");
        QTest::addColumn<int>("resolved");
        QTest::newRow("absent") << QVariant() << 18;
        QTest::newRow("below") << QVariant(-3) << 0;
        QTest::newRow("above") << QVariant(25) << 19;
        QTest::newRow("inside") << QVariant(7) << 7;
    }
    void glassVariants()
    {
        QFETCH(QVariant, variant);
        QFETCH(int, resolved);
        QCOMPARE(Materials::resolvedVariant(variant), resolved);
    }

    // The path is chosen when the view is made: glass from system 26 on, unless frosted.
    void glassOrMaterial_data()
    {
        QTest::addColumn<int>("system");
        QTest::addColumn<QByteArray>("view");
        QTest::addColumn<bool>("glass");
        QTest::newRow("glass on 26") << 26 << QByteArray("GlassEffectView { cornerRadius: 12 }") << true;
        QTest::newRow("frosted on 26") << 26 << QByteArray("GlassEffectView { frosted: true; cornerRadius: 12 }") << false;
        QTest::newRow("material on 15") << 15 << QByteArray("GlassEffectView { cornerRadius: 12 }") << false;
        QTest::newRow("clear glass on 26") << 26 << QByteArray("ClearGlassEffectView { cornerRadius: 12 }") << true;
        QTest::newRow("clear glass falls back on 15") << 15 << QByteArray("ClearGlassEffectView { cornerRadius: 12 }") << false;
    }
    void glassOrMaterial()
    {
        QFETCH(int, system);
        QFETCH(QByteArray, view);
        QFETCH(bool, glass);
        useSystemVersion(system);
        QuickHarness harness;
        QQuickItem* root = harness.load("import QtQuick\nimport Orvane\n" + view);
        QVERIFY(root);
        QCOMPARE(root->property("usesGlass").toBool(), glass);
        if (!glass) {
            // The material container: rounded and clipping, with the resolved material.
            auto* loader = root->childItems().first();
            auto* material = loader->childItems().first();
            QCOMPARE(material->property("radius").toDouble(), 12.0);
            QVERIFY(material->clip());
            const int expected = view.startsWith("Clear") ? Materials::HudWindow : Materials::Menu;
            QCOMPARE(material->property("material").toInt(), expected);
            QCOMPARE(material->property("materialState").toInt(), 1);
        }
        useSystemVersion(15);
    }

    void clearGlassBorder()
    {
        QuickHarness harness;
        QQuickItem* root = harness.load("import QtQuick\nimport Orvane\n"
                                        "ClearGlassBorderEffectView { width: 100; height: 40; cornerRadius: 10; showsOuterBorder: true }");
        QVERIFY(root);
        auto* outer = root->findChild<QQuickItem*>("outerBorder");
        QCOMPARE(QRectF(outer->position(), outer->size()), QRectF(-1, -1, 102, 42));
        QCOMPARE(outer->property("radius").toDouble(), 11.0);
        root->setProperty("showsOuterBorder", false);
        QVERIFY(!outer->isVisible());
    }

    void gatedBinding()
    {
        Flags flags;
        GatedToggleBinding gate;
        gate.setTarget(&flags);
        gate.setPropertyName("enabled");
        QVERIFY(!gate.value());   // condition false: reads false though the setting is on
        gate.setValue(false);
        QVERIFY(flags.enabled);   // and cannot change it
        gate.setCondition(true);
        QVERIFY(gate.value());
        gate.setValue(false);
        QVERIFY(!flags.enabled);
    }

    // A press on the excluded view does not drag the window; one beside it does.
    void dragExclusion()
    {
        QuickHarness harness;
        QQuickItem* root = harness.load(R"(
            import QtQuick
            import Orvane
            Item {
                width: 300; height: 100
                property int drags: 0
                WindowBackgroundDragArea { anchors.fill: parent; onDragStarted: parent.drags++ }
                Item {
                    x: 0; y: 0; width: 100; height: 100
                    WindowBackgroundDragExclusion { anchors.fill: parent; z: -1 }
                    Rectangle { anchors.fill: parent; color: "red" }
                }
            })", {}, {300, 100});
        QVERIFY(root);
        harness.window()->show();
        QVERIFY(QTest::qWaitForWindowExposed(harness.window()));
        QTest::mouseClick(harness.window(), Qt::LeftButton, {}, {50, 50});
        QCOMPARE(root->property("drags").toInt(), 0);
        QTest::mouseClick(harness.window(), Qt::LeftButton, {}, {200, 50});
        QCOMPARE(root->property("drags").toInt(), 1);
    }

    void hostingFillsWithoutInsets()
    {
        QuickHarness harness;
        QQuickItem* root = harness.load(R"(
            import QtQuick
            import Orvane
            HostingViewSuppressingSafeArea { width: 200; height: 120; Rectangle { objectName: "content" } })");
        QVERIFY(root);
        auto* content = root->findChild<QQuickItem*>("content");
        QCOMPARE(QRectF(content->position(), content->size()), QRectF(0, 0, 200, 120));
        QMetaObject::invokeMethod(root, "setAdditionalSafeAreaInsets", Q_ARG(double, 28), Q_ARG(double, 0),
                                  Q_ARG(double, 0), Q_ARG(double, 0));
        QCOMPARE(root->property("safeAreaRect").toRectF(), QRectF(0, 0, 200, 120));
    }

    // Digits roll: the old digit stays while it leaves, the width stays put.
    void numericTextRolls()
    {
        QuickHarness harness;
        QQuickItem* root = harness.load(R"(
            import QtQuick
            import Orvane
            NumericText { text: "19"; font.pixelSize: 12; animation: Motion.spring(0.5, 1.0) })");
        QVERIFY(root);
        const double width = root->implicitWidth();
        root->setProperty("text", "20");
        QCOMPARE(root->implicitWidth(), width);   // monospaced digits
        const std::function<int(QQuickItem*)> leaving = [&](QQuickItem* item) {
            int count = item->property("leavingCount").isValid() ? item->property("leavingCount").toInt() : 0;
            for (QQuickItem* child : item->childItems()) count += leaving(child);
            return count;
        };
        QCOMPARE(leaving(root), 2);   // both digits changed
        harness.advance(2);
        QCOMPARE(leaving(root), 0);
        root->setProperty("text", "21");
        QCOMPARE(leaving(root), 1);   // only the last one
    }
};

QTEST_MAIN(EffectViewsTest)
#include "EffectViewsTest.moc"
