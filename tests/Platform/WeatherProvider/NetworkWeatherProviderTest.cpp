// The HTTPS weather provider: the request it builds, the checks on every
// answer, and the transport's safety against a loopback server with its own
// test certificate.
#include "Platform/WeatherProvider/WeatherProvider.h"
#include "Runtime/Clock.h"
#include "Runtime/Scheduler.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
#include <QTest>
#include <QTimer>
#include <QUrlQuery>

namespace {
const QDateTime now(QDate(2026, 1, 5), QTime(9, 0), QTimeZone::utc());
qint64 at(double hours) { return now.toSecsSinceEpoch() + qint64(hours * 3600); }

QJsonObject answer()
{
    return QJsonObject{
        {"current", QJsonObject{{"time", at(0)}, {"temperature_2m", 21.5}, {"weather_code", 2}}},
        {"hourly", QJsonObject{{"time", QJsonArray{at(-1), at(0), at(1)}},
                               {"precipitation_probability", QJsonArray{10, 20, 30}}}},
        {"daily", QJsonObject{{"time", QJsonArray{at(-9), at(15)}},
                              {"sunrise", QJsonArray{at(-1), at(23)}},
                              {"sunset", QJsonArray{at(7), at(31)}}}},
    };
}

QJsonObject with(QJsonObject root, const QString& section, const QString& key, const QJsonValue& value)
{
    QJsonObject part = root.value(section).toObject();
    part.insert(key, value);
    root.insert(section, part);
    return root;
}

QByteArray bytes(const QJsonObject& object) { return QJsonDocument(object).toJson(QJsonDocument::Compact); }

// A one-page HTTPS server on the loopback interface.
class LoopbackServer : public QObject {
public:
    QSslServer server;
    QByteArray response;
    bool drips = false;    // the response one byte at a time, every 20 ms, never all of it
    qint64 dripped = 0;
    int requests = 0;
    QByteArray lastRequest;

    LoopbackServer()
    {
        QFile certFile(QFINDTESTDATA("Platform/WeatherProvider/test-server.crt"));
        QFile keyFile(QFINDTESTDATA("Platform/WeatherProvider/test-server.key"));
        if (!certFile.open(QIODevice::ReadOnly) || !keyFile.open(QIODevice::ReadOnly)) qFatal("test certificate missing");
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        tls.setLocalCertificate(QSslCertificate(certFile.readAll()));
        tls.setPrivateKey(QSslKey(keyFile.readAll(), QSsl::Rsa));
        server.setSslConfiguration(tls);
        connect(&server, &QTcpServer::pendingConnectionAvailable, this, [this] {
            while (QTcpSocket* socket = server.nextPendingConnection()) {
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                    lastRequest += socket->readAll();
                    if (!lastRequest.contains("\r\n\r\n")) return;
                    ++requests;
                    if (!drips) {
                        socket->write(response);
                        socket->disconnectFromHost();
                        return;
                    }
                    socket->write(response.left(response.indexOf("\r\n\r\n") + 4));
                    auto* drip = new QTimer(socket);
                    connect(drip, &QTimer::timeout, socket, [this, socket] {
                        socket->write(" ");
                        ++dripped;
                    });
                    drip->start(20);
                });
            }
        });
        server.listen(QHostAddress::LocalHost);
    }
    QUrl url() const { return QUrl(QStringLiteral("https://localhost:%1/v1/forecast").arg(server.serverPort())); }
    void serve(const QByteArray& body, const QByteArray& status = "200 OK", const QByteArray& extra = {})
    {
        response = "HTTP/1.1 " + status + "\r\nContent-Type: application/json\r\nContent-Length: "
                   + QByteArray::number(body.size()) + "\r\n" + extra + "Connection: close\r\n\r\n" + body;
    }
    static QSslConfiguration trusting()
    {
        QFile certFile(QFINDTESTDATA("Platform/WeatherProvider/test-server.crt"));
        certFile.open(QIODevice::ReadOnly);
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        tls.setCaCertificates({QSslCertificate(certFile.readAll())});
        return tls;
    }
};

WeatherProvider::Result fetch(NetworkWeatherProvider& provider)
{
    std::optional<WeatherProvider::Result> result;
    provider.weather(QGeoCoordinate(52.52, 13.405), [&](const WeatherProvider::Result& r) { result = r; });
    if (!QTest::qWaitFor([&] { return result.has_value(); }, 20000)) return {std::nullopt, "no answer"};
    return *result;
}
}

class NetworkWeatherProviderTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { Clock::setMain(&m_clock); }
    void cleanupTestCase() { Clock::setMain(nullptr); }

    void requestCarriesTheForecastQuery()
    {
        const QUrl url = NetworkWeatherProvider::requestUrl(QUrl("https://weather.example/v1/forecast?apikey=k"),
                                                            QGeoCoordinate(52.52, 13.405));
        const QUrlQuery query(url);
        QCOMPARE(url.path(), "/v1/forecast");
        QCOMPARE(query.queryItemValue("apikey"), "k");
        QCOMPARE(query.queryItemValue("latitude"), "52.5200");
        QCOMPARE(query.queryItemValue("current"), "temperature_2m,weather_code");
        QCOMPARE(query.queryItemValue("hourly"), "precipitation_probability");
        QCOMPARE(query.queryItemValue("daily"), "sunrise,sunset");
        QCOMPARE(query.queryItemValue("timeformat"), "unixtime");
        QCOMPARE(query.queryItemValue("forecast_days"), "2");
    }

    void goodAnswerParses()
    {
        const auto result = NetworkWeatherProvider::parse(bytes(answer()), now);
        QVERIFY2(result.report, qPrintable(result.error));
        QCOMPARE(result.report->temperatureCelsius, 21.5);
        QCOMPARE(result.report->condition, QStringLiteral("partlyCloudy"));
        QCOMPARE(result.report->hourly.size(), 3);
        QCOMPARE(result.report->hourly.at(2).chance, 0.3);
        QCOMPARE(result.report->daily.size(), 2);
        QCOMPARE(result.report->daily.at(0).sunset, now.addSecs(7 * 3600));
        // A code the table lacks is no condition, not a failure.
        const auto unknown = NetworkWeatherProvider::parse(bytes(with(answer(), "current", "weather_code", 42)), now);
        QVERIFY(unknown.report);
        QCOMPARE(unknown.report->condition, std::nullopt);
    }

    void badAnswersAreFetchErrors_data()
    {
        QTest::addColumn<QByteArray>("body");
        const QJsonObject a = answer();
        QJsonArray many;
        for (int i = 0; i < 401; ++i) many.append(at(0));
        QJsonArray manyChances;
        for (int i = 0; i < 401; ++i) manyChances.append(0);
        QTest::newRow("not JSON") << QByteArray("<html>");
        QTest::newRow("no current") << bytes(QJsonObject{{"hourly", a["hourly"]}, {"daily", a["daily"]}});
        QTest::newRow("temperature as text") << bytes(with(a, "current", "temperature_2m", "21"));
        QTest::newRow("61 °C") << bytes(with(a, "current", "temperature_2m", 61));
        QTest::newRow("-91 °C") << bytes(with(a, "current", "temperature_2m", -91));
        QTest::newRow("a fractional code") << bytes(with(a, "current", "weather_code", 2.5));
        QTest::newRow("a chance of 101") << bytes(with(a, "hourly", "precipitation_probability", QJsonArray{10, 101, 0}));
        QTest::newRow("a missing chance") << bytes(with(a, "hourly", "precipitation_probability", QJsonArray{10, QJsonValue(), 0}));
        QTest::newRow("lists of unequal length") << bytes(with(a, "hourly", "precipitation_probability", QJsonArray{10, 20}));
        QTest::newRow("over 400 hours")
            << bytes(with(with(a, "hourly", "time", many), "hourly", "precipitation_probability", manyChances));
        QTest::newRow("a time four days ahead") << bytes(with(a, "hourly", "time", QJsonArray{at(-1), at(0), at(96)}));
        QTest::newRow("sunrise after sunset") << bytes(with(a, "daily", "sunrise", QJsonArray{at(8), at(23)}));
        QTest::newRow("sunsets missing") << bytes(with(a, "daily", "sunset", QJsonArray{at(7)}));
    }

    void badAnswersAreFetchErrors()
    {
        QFETCH(QByteArray, body);
        const auto result = NetworkWeatherProvider::parse(body, now);
        QVERIFY(!result.report);
        QVERIFY(!result.error.isEmpty());
    }

    void fetchesOverHttps()
    {
        LoopbackServer server;
        server.serve(bytes(answer()));
        NetworkWeatherProvider provider(server.url(), LoopbackServer::trusting());
        const auto result = fetch(provider);
        QVERIFY2(result.report, qPrintable(result.error));
        QCOMPARE(result.report->condition, QStringLiteral("partlyCloudy"));
        QVERIFY(server.lastRequest.startsWith("GET /v1/forecast?latitude=52.5200&longitude=13.4050&"));
    }

    void unsafeTransportsFail()
    {
        LoopbackServer server;
        server.serve(bytes(answer()));
        // The server's certificate is not trusted by default.
        NetworkWeatherProvider untrusted(server.url());
        QVERIFY(!fetch(untrusted).report);

        // An answer larger than 256 KiB.
        server.serve(QByteArray(300 * 1024, ' ') + bytes(answer()));
        NetworkWeatherProvider trusted(server.url(), LoopbackServer::trusting());
        auto result = fetch(trusted);
        QVERIFY(!result.report);
        QVERIFY(result.error.contains("too large"));

        // A redirect down to plain HTTP is not followed.
        server.serve({}, "302 Found", "Location: http://localhost:1/forecast\r\n");
        result = fetch(trusted);
        QVERIFY(!result.report);

        server.serve(bytes(answer()), "500 Internal Server Error");
        QVERIFY(!fetch(trusted).report);

        // A plain-HTTP address is never asked.
        const int asked = server.requests;
        NetworkWeatherProvider plain(QUrl("http://localhost:1/forecast"));
        result = fetch(plain);
        QVERIFY(!result.report);
        QCOMPARE(server.requests, asked);
    }

    // An answer that keeps trickling in is never silent for long, yet the request ends at its deadline.
    void aDrippingAnswerEndsAtTheDeadline()
    {
        LoopbackServer server;
        server.serve(QByteArray(4096, ' '));
        server.drips = true;
        ManualScheduler scheduler;
        scheduler.setDrainPostsOnEventLoop(true);
        Scheduler::setMain(&scheduler);
        NetworkWeatherProvider provider(server.url(), LoopbackServer::trusting());
        std::optional<WeatherProvider::Result> result;
        provider.weather(QGeoCoordinate(52.52, 13.405), [&](const WeatherProvider::Result& r) { result = r; });
        QTRY_VERIFY_WITH_TIMEOUT(server.dripped >= 3, 10000);
        scheduler.advance(NetworkWeatherProvider::deadlineSeconds - 1);
        QVERIFY(!result);
        scheduler.advance(1);
        QTRY_VERIFY(result.has_value());
        QVERIFY(!result->report);
        QVERIFY2(result->error.contains("longer than 30 s"), qPrintable(result->error));
        Scheduler::setMain(nullptr);
    }

private:
    SettableClock m_clock{now};
};

QTEST_GUILESS_MAIN(NetworkWeatherProviderTest)
#include "NetworkWeatherProviderTest.moc"
