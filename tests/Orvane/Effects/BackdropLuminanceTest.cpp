#include "Orvane/Effects/ImageLuminance.h"
#include "Orvane/Effects/MaterialBackdropLumaReader.h"
#include "Orvane/Effects/MaterialLuminanceAggregator.h"
#include "Platform/BackdropLuminance/BackdropLuminance.h"

#include <QPainter>
#include <QTest>

#include <cmath>

class RecordingObserver : public QObject, public MaterialBackdropObserver {
    Q_OBJECT
    Q_INTERFACES(MaterialBackdropObserver)
public:
    std::optional<float> luminance() const override { return m_value; }
    void setLuminance(std::optional<float> value) override
    {
        m_value = value;
        pushes.append(value);
    }
    QList<std::optional<float>> pushes;

private:
    std::optional<float> m_value;
};

class BackdropLuminanceTest : public QObject {
    Q_OBJECT
    QObject a, b;

    static QImage whiteWithGrey(int whitePixels)
    {
        QImage image(20, 20, QImage::Format_RGB32);
        image.fill(QColor(204, 204, 204));   // luminance 0.8
        for (int i = 0; i < whitePixels; ++i) image.setPixel(i % 20, i / 20, qRgb(255, 255, 255));
        return image;
    }

private slots:
    void init() { Platform::reset(Platform::Mode::simulated); }

    void publishesTheDarkestSample()
    {
        MaterialLuminanceAggregator aggregator;
        RecordingObserver observer;
        aggregator.addObserver(&observer);
        aggregator.update(&a, 0.3f);
        aggregator.update(&b, 0.6f);
        QCOMPARE(aggregator.luminance(), std::optional<float>(0.3f));
        QCOMPARE(observer.pushes.size(), 1);
        aggregator.remove(&a);
        QCOMPARE(observer.luminance(), std::optional<float>(0.6f));
        aggregator.remove(&b);
        QCOMPARE(observer.luminance(), std::nullopt);
        QCOMPARE(observer.pushes.size(), 3);
        // Nothing left: removing again or clearing tells nobody anything.
        aggregator.remove(&b);
        aggregator.removeAllSamples();
        QCOMPARE(observer.pushes.size(), 3);
    }

    // Changes below 0.005 against the published value are not pushed; they do not
    // accumulate a drift either, because the comparison is with what was published.
    void thresholdIsAgainstThePublishedValue()
    {
        MaterialLuminanceAggregator aggregator;
        RecordingObserver observer;
        aggregator.addObserver(&observer);
        aggregator.update(&a, 0.3f);
        aggregator.update(&a, 0.302f);
        QCOMPARE(aggregator.sample(&a), std::optional<float>(0.302f));
        QCOMPARE(aggregator.luminance(), std::optional<float>(0.3f));
        aggregator.update(&a, 0.304f);
        QCOMPARE(observer.pushes.size(), 1);
        aggregator.update(&a, 0.306f);
        QCOMPARE(aggregator.luminance(), std::optional<float>(0.306f));
        QCOMPARE(observer.pushes.size(), 2);
    }

    void samplesAreSanitised_data()
    {
        QTest::addColumn<float>("input");
        QTest::addColumn<std::optional<float>>("stored");
        QTest::newRow("NaN removes") << std::numeric_limits<float>::quiet_NaN() << std::optional<float>();
        QTest::newRow("infinity removes") << std::numeric_limits<float>::infinity() << std::optional<float>();
        QTest::newRow("below 0 clamps") << -0.2f << std::optional<float>(0.0f);
        QTest::newRow("above 1 clamps") << 1.7f << std::optional<float>(1.0f);
    }
    void samplesAreSanitised()
    {
        QFETCH(float, input);
        QFETCH(std::optional<float>, stored);
        MaterialLuminanceAggregator aggregator;
        aggregator.update(&a, 0.5f);
        aggregator.update(&a, input);
        QCOMPARE(aggregator.sample(&a), stored);
        QCOMPARE(aggregator.luminance(), stored);
    }

    void onlyObserversAreTold()
    {
        MaterialLuminanceAggregator aggregator;
        QObject bystander;
        auto* observer = new RecordingObserver;
        aggregator.addObserver(&bystander);
        aggregator.addObserver(observer);
        aggregator.update(&a, 0.4f);
        QCOMPARE(observer->luminance(), std::optional<float>(0.4f));
        delete observer;   // a freed observer drops out by itself
        aggregator.update(&a, 0.9f);
        QCOMPARE(aggregator.observers(), QList<QObject*>{&bystander});
    }

    void readerFeedsItsAggregator()
    {
        auto& platform = static_cast<SimulatedBackdropLuminance&>(Platform::current().get<BackdropLuminance>());
        MaterialLuminanceAggregator first, second;
        MaterialBackdropLumaReader reader;
        reader.setAggregator(&first);
        reader.setLumaUpdateRate(0.25);
        reader.componentComplete();
        QCOMPARE(platform.samplers().size(), 1);
        QCOMPARE(platform.samplers().first()->configuration().updateRate, 0.25);

        platform.report(0.42);
        QCOMPARE(first.sample(&reader), std::optional<float>(0.42f));
        platform.reportProtected(false);
        QCOMPARE(first.sample(&reader), std::optional<float>(0.42f));
        platform.reportProtected(true);
        QCOMPARE(first.sample(&reader), std::nullopt);

        // A new rate reconfigures the same sampler.
        platform.report(0.42);
        BackdropSampler* sampler = platform.samplers().first();
        reader.setLumaUpdateRate(0.5);
        QCOMPARE(platform.samplers(), QList<BackdropSampler*>{sampler});
        QCOMPARE(sampler->configuration().updateRate, 0.5);
        QCOMPARE(first.sample(&reader), std::optional<float>(0.42f));

        // A new generation drops the sample first and starts a fresh sampler.
        reader.setResampleGeneration(1);
        QCOMPARE(first.sample(&reader), std::nullopt);
        QCOMPARE(platform.samplers().size(), 1);
        QCOMPARE(platform.samplers().first()->configureCount(), 1);   // a fresh one, configured once

        // Another aggregator: the old one loses the sample, the new one gets the next.
        platform.report(0.2);
        reader.setAggregator(&second);
        QCOMPARE(first.sample(&reader), std::nullopt);
        platform.report(0.25);
        QCOMPARE(second.sample(&reader), std::optional<float>(0.25f));
    }

    void readerWithoutSamplerStaysSilent()
    {
        auto& platform = static_cast<SimulatedBackdropLuminance&>(Platform::current().get<BackdropLuminance>());
        platform.setAvailable(false);
        MaterialLuminanceAggregator aggregator;
        {
            MaterialBackdropLumaReader reader;
            reader.setAggregator(&aggregator);
            reader.componentComplete();
            QVERIFY(!reader.isSampling());
            platform.report(0.5);
            QCOMPARE(aggregator.luminance(), std::nullopt);
        }
        platform.setAvailable(true);
        auto reader = std::make_unique<MaterialBackdropLumaReader>();
        reader->setAggregator(&aggregator);
        reader->componentComplete();
        platform.report(0.5);
        QCOMPARE(aggregator.luminance(), std::optional<float>(0.5f));
        reader.reset();   // a reader that goes away takes its sample with it
        QCOMPARE(aggregator.luminance(), std::nullopt);
    }

    void almostWhiteImages_data()
    {
        QTest::addColumn<QImage>("image");
        QTest::addColumn<int>("side");
        QTest::addColumn<bool>("bright");
        QImage white(64, 48, QImage::Format_RGB32);
        white.fill(Qt::white);
        QTest::newRow("pure white") << white << 20 << true;
        QTest::newRow("85 % white, rest at 0.8") << whiteWithGrey(340) << 20 << true;
        QTest::newRow("84 % white") << whiteWithGrey(336) << 20 << false;
        QImage dark(20, 20, QImage::Format_RGB32);
        dark.fill(Qt::black);
        QTest::newRow("black") << dark << 20 << false;
        QTest::newRow("side 0 samples one pixel") << white << 0 << true;
        QTest::newRow("negative side samples one pixel") << dark << -3 << false;
    }
    void almostWhiteImages()
    {
        QFETCH(QImage, image);
        QFETCH(int, side);
        QFETCH(bool, bright);
        QCOMPARE(averageImageLuminance(image, side, 0.88, 0.92, 0.85), bright);
    }
};

QTEST_MAIN(BackdropLuminanceTest)
#include "BackdropLuminanceTest.moc"
