#include "Orvane/Status/WeatherManager.h"

#include <QJsonDocument>
#include <QTest>

class WeatherRecordsTest : public QObject {
    Q_OBJECT
    using W = WeatherManager;

private slots:
    void datesCountFromTheReferenceDate()
    {
        QCOMPARE(W::referenceSeconds(QDateTime(QDate(2001, 1, 1), QTime(0, 0), Qt::UTC)), 0.0);
        QCOMPARE(W::referenceSeconds(QDateTime(QDate(2001, 1, 2), QTime(0, 0, 1, 500), Qt::UTC)), 86401.5);
        QCOMPARE(W::dateFromReferenceSeconds(-1), QDateTime(QDate(2000, 12, 31), QTime(23, 59, 59), Qt::UTC));
    }

    void fullRecordIsWrittenSortedAndCompact()
    {
        W::CachedWeather cached;
        cached.weather = {21.5, QStringLiteral("mostlyClear")};
        cached.daylight = W::Daylight{W::dateFromReferenceSeconds(100), W::dateFromReferenceSeconds(200),
                                      W::dateFromReferenceSeconds(86500), std::nullopt};
        cached.precipitationChance = 40;
        cached.isRaining = false;
        cached.lastFetchDate = W::dateFromReferenceSeconds(1000.25);
        cached.lastFetchLocation = {48.1, 11.5, 519};
        const auto text = W::encodeText(cached);
        QVERIFY(text);
        QCOMPARE(*text, QStringLiteral(
                            R"({"altitude":519,"daylight":{"nextSunrise":86500,"sunrise":100,"sunset":200},)"
                            R"("isRaining":false,"lastFetchDate":1000.25,"latitude":48.1,"longitude":11.5,)"
                            R"("precipitationChance":40,"weather":{"condition":"mostlyClear","temperatureCelsius":21.5}})"));

        // Altitude is not read back; everything else survives the round trip.
        auto expected = cached;
        expected.lastFetchLocation.altitude = 0;
        QCOMPARE(W::decodeText(*text), std::optional(expected));
    }

    void decodingNeedsEveryRequiredKeyOfTheRightKind_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("decodes");
        QTest::newRow("minimal") << R"({"weather":{},"lastFetchDate":5,"latitude":1,"longitude":2})" << true;
        QTest::newRow("older layout without daylight")
            << R"({"weather":{"temperatureCelsius":3},"isRaining":true,"lastFetchDate":5,"latitude":1,"longitude":2})"
            << true;
        QTest::newRow("missing weather") << R"({"lastFetchDate":5,"latitude":1,"longitude":2})" << false;
        QTest::newRow("missing date") << R"({"weather":{},"latitude":1,"longitude":2})" << false;
        QTest::newRow("missing longitude") << R"({"weather":{},"lastFetchDate":5,"latitude":1})" << false;
        QTest::newRow("latitude as text") << R"({"weather":{},"lastFetchDate":5,"latitude":"1","longitude":2})"
                                          << false;
        QTest::newRow("fractional chance")
            << R"({"weather":{},"precipitationChance":0.5,"lastFetchDate":5,"latitude":1,"longitude":2})" << false;
        QTest::newRow("raining as text")
            << R"({"weather":{},"isRaining":"yes","lastFetchDate":5,"latitude":1,"longitude":2})" << false;
        QTest::newRow("daylight without sunset")
            << R"({"weather":{},"daylight":{"sunrise":1},"lastFetchDate":5,"latitude":1,"longitude":2})" << false;
        QTest::newRow("unknown condition")
            << R"({"weather":{"condition":"sunny"},"lastFetchDate":5,"latitude":1,"longitude":2})" << false;
        QTest::newRow("not an object") << R"([1,2])" << false;
        QTest::newRow("not JSON") << R"({"weather":)" << false;
    }
    void decodingNeedsEveryRequiredKeyOfTheRightKind()
    {
        QFETCH(QString, text);
        QFETCH(bool, decodes);
        QCOMPARE(W::decodeText(text).has_value(), decodes);
    }

    void numbersJsonCannotHoldFailTheEncoding()
    {
        W::CachedWeather cached;
        cached.lastFetchDate = W::dateFromReferenceSeconds(0);
        QVERIFY(W::encodeText(cached));
        cached.weather.temperatureCelsius = qInf();
        QString error;
        QVERIFY(!W::encodeText(cached, &error));
        QVERIFY(error.contains("temperatureCelsius"));
        cached.weather.temperatureCelsius = 1;
        cached.lastFetchLocation.latitude = qQNaN();
        QVERIFY(!W::encodeText(cached));
    }
};

QTEST_MAIN(WeatherRecordsTest)
#include "WeatherRecordsTest.moc"
