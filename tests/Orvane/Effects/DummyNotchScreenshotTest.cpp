#include "Orvane/App/StringCatalogue.h"
#include "Platform/SystemVersion/SystemVersion.h"
#include "QuickHarness.h"
#include "XvfbRelaunch.h"

#include <QDir>
#include <QGuiApplication>
#include <QTest>

// Pictures of the notch preview and of the effects, taken on a real X server
// (Xvfb) so that shaders and layer effects render, and kept under the build
// folder's artifacts/ for review by eye.
class DummyNotchScreenshotTest : public QObject {
    Q_OBJECT

    static QString artifacts()
    {
        QDir dir(QCoreApplication::applicationDirPath());
        dir.mkpath(QStringLiteral("../artifacts"));
        return QDir::cleanPath(dir.absoluteFilePath(QStringLiteral("../artifacts")));
    }

    static QImage shoot(QuickHarness& harness)
    {
        harness.window()->show();
        if (!QTest::qWaitForWindowExposed(harness.window())) return {};
        harness.advance(1.5);   // every spring has settled
        QTest::qWait(50);
        return harness.window()->grabWindow();
    }

    static int whitePixels(const QImage& image, const QRect& area)
    {
        int count = 0;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                if (qGray(image.pixel(x, y)) > 200) ++count;
        return count;
    }

private slots:
    void notchPreviewInBothKinds_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<double>("progress");
        QTest::newRow("volume") << "volume" << 0.6;
        QTest::newRow("brightness") << "brightness" << 0.4;
    }
    void notchPreviewInBothKinds()
    {
        QFETCH(QString, kind);
        QFETCH(double, progress);
        QuickHarness harness;
        QQuickItem* root = harness.load(R"(
            import QtQuick
            import Orvane
            Rectangle {
                color: "gray"
                width: 400; height: 150
                property alias kind: notch.kind
                property alias progress: notch.progress
                Column {
                    anchors.horizontalCenter: parent.horizontalCenter
                    y: 10; spacing: 20
                    DummyNotch { id: notch; objectName: "notch"; anchors.horizontalCenter: parent.horizontalCenter
                                 usesNotchPresentation: true; hasNotification: true; showsLabel: true }
                    DummyNotch { objectName: "pill"; anchors.horizontalCenter: parent.horizontalCenter
                                 kind: notch.kind; progress: notch.progress; isMuted: true
                                 usesNotchPresentation: false; hasNotification: true; showsLabel: false }
                    DummyNotch { objectName: "closed"; anchors.horizontalCenter: parent.horizontalCenter
                                 kind: notch.kind; progress: notch.progress; hasNotification: false }
                }
            })", {}, {400, 150});
        QVERIFY(root);
        root->setProperty("kind", kind);
        root->setProperty("progress", progress);
        const QImage image = shoot(harness);
        QVERIFY(!image.isNull());
        QVERIFY(image.save(artifacts() + QStringLiteral("/DummyNotch-%1.png").arg(kind)));

        auto* notch = root->findChild<QQuickItem*>(QStringLiteral("notch"));
        auto* pill = root->findChild<QQuickItem*>(QStringLiteral("pill"));
        auto* closed = root->findChild<QQuickItem*>(QStringLiteral("closed"));
        QCOMPARE(notch->implicitWidth(), 264.0);
        QCOMPARE(pill->implicitWidth(), 252.0);
        QCOMPARE(closed->implicitWidth(), 80.0);
        QCOMPARE(closed->findChild<QQuickItem*>(QStringLiteral("iconGroup"))->opacity(), 0.0);
        QCOMPARE(pill->property("bottomCornerRadius").toDouble(), 16.0);
        QCOMPARE(notch->property("bottomCornerRadius").toDouble(), 11.5);

        // The outline is black and the heads-up row draws white inside it.
        const qreal dpr = image.devicePixelRatio();
        const QPointF centre = notch->mapToScene(QPointF(notch->width() / 2, 2));
        QVERIFY(qGray(image.pixel((centre * dpr).toPoint())) < 20);
        const QRectF row = notch->mapRectToScene(QRectF(0, 0, notch->width(), notch->height()));
        QVERIFY(whitePixels(image, QRectF(row.topLeft() * dpr, row.size() * dpr).toRect()) > 60);
    }

    // The effects that need shaders, mid-flight and at rest, for review by eye.
    void effectsGallery()
    {
        Platform::reset(Platform::Mode::simulated);
        Platform::current().set<SystemVersion>(std::make_unique<FixedSystemVersion>(QVersionNumber(26, 0)));
        QuickHarness harness;
        QQuickItem* root = harness.load(R"(
            import QtQuick
            import Orvane
            Rectangle {
                width: 520; height: 180
                color: "gray"
                Rectangle {
                    id: stripes
                    x: 10; y: 10; width: 160; height: 160
                    gradient: Gradient {
                        orientation: Gradient.Horizontal
                        GradientStop { position: 0.0; color: "red" }
                        GradientStop { position: 0.5; color: "yellow" }
                        GradientStop { position: 1.0; color: "blue" }
                    }
                    Repeater { model: 8; Rectangle { x: index * 20; width: 6; height: 160; color: "black" } }
                }
                ProgressiveBlurEffect {
                    x: 10; y: 10; width: 160; height: 160
                    source: stripes
                    maxBlurRadius: 12
                    maskProvider: BlurMasks.featheredEdges(20, 20, ["bottom", "leading", "trailing"], false)
                }
                Item {
                    x: 190; y: 10; width: 150; height: 160
                    Rectangle { anchors.fill: parent; color: "steelblue"; radius: 20 }
                    ClearGlassEffectView { anchors.fill: parent; anchors.margins: 20; cornerRadius: 16 }
                }
                KeyedTransition {
                    x: 360; y: 10; width: 150; height: 160
                    key: "static"
                    delegate: Text { required property var key; text: "Blur"; font.pixelSize: 40; color: "white" }
                    Component.onCompleted: current.place({ blur: 4 })
                }
            })", {}, {520, 180});
        QVERIFY(root);
        harness.window()->show();
        QVERIFY(QTest::qWaitForWindowExposed(harness.window()));
        QTest::qWait(100);
        const QImage image = harness.window()->grabWindow();
        QVERIFY(!image.isNull());
        QVERIFY(image.save(artifacts() + QStringLiteral("/Effects-gallery.png")));
    }
};

int main(int argc, char** argv)
{
    if (const auto code = relaunchUnderXvfb(argc, argv)) return *code;
    QGuiApplication app(argc, argv);
    StringCatalogue::install();
    DummyNotchScreenshotTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "DummyNotchScreenshotTest.moc"
