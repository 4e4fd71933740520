#include "Orvane/Effects/XvfbRelaunch.h"
#include "WaveformScene.h"

#include <QGuiApplication>
#include <QImage>
#include <QTest>

// The bars' pixels, drawn by the scene graph as on screen.
class WaveformPixelsTest : public QObject {
    Q_OBJECT

private slots:
    // A frame is asked for only when the bars would cover other pixels: at the round
    // ends an edge can pass a row's centre and leave every pixel as it was.
    void eachFrameAskedForShowsOtherPixels()
    {
        WaveformScene scene;
        scene.window.setColor(Qt::black);   // the bars are white
        QVERIFY(QTest::qWaitForWindowExposed(&scene.window));
        auto v = scene.view();
        QImage shown = scene.window.grabWindow();
        int asked = 0;
        for (int ms = 1; ms <= 600; ++ms) {
            const int before = v->framesRequested();
            scene.scheduler.advance(0.001);
            v->requestFrameIfMoved();
            if (v->framesRequested() == before) continue;
            ++asked;
            const QImage next = scene.window.grabWindow();
            QVERIFY2(next != shown, qPrintable(QStringLiteral("the frame asked for at %1 ms shows nothing new").arg(ms)));
            shown = next;
        }
        QVERIFY(asked >= 10);
    }
};

// The bars are geometry the offscreen platform's software scene graph does not draw.
int main(int argc, char** argv)
{
    if (const auto code = relaunchUnderXvfb(argc, argv)) return *code;
    QGuiApplication app(argc, argv);
    WaveformPixelsTest test;
    return QTest::qExec(&test, argc, argv);
}
#include "WaveformPixelsTest.moc"
