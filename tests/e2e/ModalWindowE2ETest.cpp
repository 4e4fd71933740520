#include "e2e/AppProcess.h"

#include <QDir>
#include <QImage>
#include <QJsonArray>
#include <QTest>

// The first launch shows the onboarding page in the modal window's frame:
// hidden until revealed, then opaque, centred on the main screen's visible
// frame, with rounded corners over the grey background and a default button.
class ModalWindowE2ETest : public QObject {
    Q_OBJECT

    static QJsonObject window(const QJsonObject& state, const QString& kind)
    {
        for (const auto& w : state.value("windows").toArray())
            if (w.toObject().value("kind").toString() == kind && w.toObject().value("visible").toBool()) return w.toObject();
        return {};
    }

private slots:
    void onboardingInTheNewFrame()
    {
        AppProcess app({QStringLiteral("ORVANE_SIM_SCREENS=[{\"uuid\":\"5B0F7D3E-9C1A-4E2B-8D6F-1A2B3C4D5E6F\",\"name\":\"Main\",\"frame\":[0,0,1440,900],"
                                       "\"builtIn\":true,\"main\":true}]")});
        QVERIFY2(app.start(), qPrintable(app.output()));
        app.advance(0.1);
        const QJsonObject onboarding = window(app.state(), "onboarding");
        QVERIFY2(!onboarding.isEmpty(), "the onboarding window is shown");
        QCOMPARE(onboarding.value("opacity").toDouble(), 1.0);
        const QJsonArray frame = onboarding.value("frame").toArray();
        const double w = frame.at(2).toDouble(), h = frame.at(3).toDouble();
        // Centred on the visible frame: the screen less the 24-point menu bar.
        QVERIFY(std::abs(frame.at(0).toDouble() + w / 2 - 720) <= 1);
        QVERIFY(std::abs(frame.at(1).toDouble() + h / 2 - 438) <= 1);

        const QString shot = QDir(artifactsFolder()).filePath("modal-onboarding.png");
        QFile::remove(shot);
        QVERIFY(app.call("Screenshot", {shot}).toBool());
        const QImage image(shot);
        QVERIFY(!image.isNull());
        // The screen's top row is the picture's top row, at the screen's pixels per point.
        const double ratio = displayScale;
        const int left = int(frame.at(0).toDouble() * ratio), top = int((900 - frame.at(1).toDouble() - h) * ratio);
        const QColor grey(128, 128, 128);
        // The rounded corner leaves the background showing; the middle of the top edge is the frame.
        QCOMPARE(image.pixelColor(left + 1, top + 1), grey);
        QVERIFY(image.pixelColor(left + int(w * ratio / 2), top + 4) != grey);
        // The default button (white in the light appearance) stands in the frame's middle column.
        bool button = false;
        for (int y = top; y < top + int(h * ratio); ++y)
            button |= qGray(image.pixel(left + int(w * ratio / 2), y)) > 240;
        QVERIFY(button);

        // Not closable: the simulator's close fails and the window stays.
        QDBusInterface control("com.pruvelkaston.Orvane.Simulator", "/Simulator", "com.pruvelkaston.Orvane.Simulator");
        QCOMPARE(control.call("CloseWindow", QStringLiteral("onboarding")).type(), QDBusMessage::ErrorMessage);
        QCOMPARE(control.call("CloseWindow", QStringLiteral("about")).type(), QDBusMessage::ErrorMessage);
        QVERIFY(!window(app.state(), "onboarding").isEmpty());
    }
};

QTEST_GUILESS_MAIN(ModalWindowE2ETest)
#include "ModalWindowE2ETest.moc"
