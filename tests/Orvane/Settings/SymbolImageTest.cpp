#include "Orvane/Settings/SymbolImage.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {
const char* kGlyph = "<svg xmlns='http://www.w3.org/2000/svg' width='16' height='16'>"
                     "<rect x='0' y='0' width='8' height='16' fill='#2e3436'/></svg>";
}

class SymbolImageTest : public QObject {
    Q_OBJECT
    QTemporaryDir m_theme;

private slots:
    void initTestCase()
    {
        QVERIFY(QDir(m_theme.path()).mkpath("status"));
        QFile file(m_theme.filePath("status/audio-volume-medium-symbolic.svg"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(kGlyph);
    }

    void mapResolvesOnlyItsOwnNames()
    {
        const SymbolMap map(R"({"speaker.wave.2.fill":"status/audio-volume-medium",
                                "escape":"../../etc/passwd","absolute":"/etc/passwd"})",
                            m_theme.path());
        QCOMPARE(*map.iconFile("speaker.wave.2.fill"), m_theme.filePath("status/audio-volume-medium-symbolic.svg"));
        QVERIFY(!map.iconFile("escape"));                 // refused when the map is read
        QVERIFY(!map.iconFile("absolute"));
        QVERIFY(!map.iconFile("status/audio-volume-medium"));   // a path is not a name
        QVERIFY(!map.iconFile("Speaker.wave.2.fill"));
    }

    void shippedMapPointsAtInstalledIcons()
    {
        const SymbolMap& map = SymbolMap::shared();
        for (const char* name : {"speaker.wave.2.fill", "sun.max.fill", "play.fill", "display", "macbook", "heart.fill"})
            QVERIFY2(map.contains(name), name);
        if (!QDir(SymbolMap::defaultIconRoot()).exists()) QSKIP("adwaita-icon-theme is not installed");
        for (const QString& name : map.names()) QVERIFY2(QFile::exists(*map.iconFile(name)), qPrintable(name));
    }

    void imagesAreDrawnInTheirColourAndCached()
    {
        const SymbolMap map(R"({"speaker.wave.2.fill":"status/audio-volume-medium"})", m_theme.path());
        const auto image = SymbolImages::symbolImage("speaker.wave.2.fill", 16, QFont::Normal, 2, Qt::red, map);
        QVERIFY(image);
        QCOMPARE(image->size(), QSize(32, 32));
        QCOMPARE(image->pixelColor(4, 16).rgba(), QColor(Qt::red).rgba());   // the glyph's shape, in red
        QCOMPARE(image->pixelColor(28, 16).alpha(), 0);
        const auto again = SymbolImages::symbolImage("speaker.wave.2.fill", 16, QFont::Normal, 2, Qt::red, map);
        QCOMPARE(again->cacheKey(), image->cacheKey());
    }

    void unmappedNamesYieldNothingButTheProviderDrawsTheGlyph()
    {
        const SymbolMap map(R"({})", m_theme.path());
        QVERIFY(!SymbolImages::symbolImage("no.such.symbol", 16, QFont::Normal, 2, Qt::white, map));
        const QImage glyph = SymbolImages::imageOrFallback("no.such.symbol", 16, QFont::Normal, 2, Qt::white, map);
        QCOMPARE(glyph.size(), QSize(32, 32));
        QVERIFY(glyph.pixelColor(16, 16).alpha() > 0);   // the neutral glyph's dot

        SymbolImageProvider provider;
        QSize size;
        const QImage served = provider.requestImage("no.such.symbol?size=10&weight=bold&scale=3", &size, QSize());
        QCOMPARE(size, QSize(30, 30));
        QCOMPARE(served.size(), size);
    }

    void cacheKeyForm()
    {
        QCOMPARE(SymbolImages::cacheKey("play.fill", 16, QFont::Normal, 2, true), "play.fill|16.0|400.0|2|true");
        QCOMPARE(SymbolImages::cacheKey("play.fill", 13.5, QFont::Bold, 1, false), "play.fill|13.5|700.0|1|false");
    }

    void weights_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("weight");
        const QList<QPair<QString, QFont::Weight>> table{
            {"ultraLight", QFont::ExtraLight}, {"thin", QFont::Thin}, {"light", QFont::Light},
            {"regular", QFont::Normal}, {"medium", QFont::Medium}, {"semibold", QFont::DemiBold},
            {"bold", QFont::Bold}, {"heavy", QFont::ExtraBold}, {"black", QFont::Black}, {"Bold", QFont::Normal},
            {"", QFont::Normal}};
        for (const auto& [name, weight] : table) QTest::newRow(qPrintable(name.isEmpty() ? "empty" : name)) << name << int(weight);
    }
    void weights()
    {
        QFETCH(QString, name);
        QFETCH(int, weight);
        QCOMPARE(int(SymbolImages::fontWeight(name)), weight);
    }
};

QTEST_MAIN(SymbolImageTest)
#include "SymbolImageTest.moc"
