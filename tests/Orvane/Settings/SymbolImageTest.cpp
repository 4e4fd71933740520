#include "Orvane/Settings/SymbolImage.h"

#include "Orvane/Calendar/CalendarViewRules.h"
#include "Orvane/NotchViews/CalendarActivityMetrics.h"
#include "Orvane/NotchViews/NotchQuickPeekMetrics.h"
#include "Orvane/NotchViews/NotificationContentMetrics.h"
#include "Orvane/NowPlayingViews/MediaPlayerRules.h"
#include "Orvane/Settings/SettingsEnums.h"
#include "Orvane/SettingsWindow/SettingsTab.h"
#include "Orvane/Status/ConnectivityManager.h"
#include "Orvane/Status/FocusManager.h"
#include "Orvane/Status/WeatherManager.h"

#include <QCoreApplication>
#include <QDirIterator>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QTest>

namespace {

// The compiler names this file relative to the build folder, the test's parent.
QString sourceRoot()
{
    QFileInfo self(QStringLiteral(__FILE__));
    if (self.isRelative()) self.setFile(QCoreApplication::applicationDirPath() + QStringLiteral("/../") + self.filePath());
    return self.absoluteDir().filePath(QStringLiteral("../../.."));
}

// Symbol names written in the views and in C++ next to the word "symbol", with
// the file and line each was found on. Views: literal results of symbol
// properties (name, symbol, source, imageName, ...Symbol) and one-line arrays
// of names given as a model; comparisons ("value === \"walk\"") are not names.
QMultiHash<QString, QString> namesInSources()
{
    static const QString name = QStringLiteral("[a-z][a-z0-9]*(?:\\.[a-z0-9]+)*");
    static const QRegularExpression comment(QStringLiteral("//.*$"));
    static const QRegularExpression property(
        QStringLiteral("\\b\"?(?:name|symbol|symbolName|source|imageName|systemImage|[a-z]\\w*Symbol)\"?\\s*:\\s*([^;,{}]*)"));
    static const QRegularExpression result(QStringLiteral("(?<![=!]=\\s)(?<![=!]==\\s)\"(%1)\"").arg(name));
    static const QRegularExpression array(
        QStringLiteral("(?:model:|^\\s*[?:]).*?\\[\\s*(\"%1\"(?:\\s*,\\s*\"%1\")*)\\s*\\]").arg(name));
    static const QRegularExpression quoted(QStringLiteral("\"(%1)\"").arg(name));
    static const QRegularExpression symbolWord(QStringLiteral("symbol"), QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression cppLiteral(
        QStringLiteral("(?<!value\\()(?<!Value\\()(?<!insert\\()(?<!Provider\\()QStringLiteral\\(\"(%1)\"\\)").arg(name));

    QMultiHash<QString, QString> found;
    QDirIterator files(QDir(sourceRoot()).filePath(QStringLiteral("Orvane")), {"*.qml", "*.cpp", "*.h"}, QDir::Files,
                       QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString path = files.next();
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) continue;
        const bool isQml = path.endsWith(QLatin1String(".qml"));
        int lineNumber = 0;
        for (QString line : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'))) {
            ++lineNumber;
            line.remove(comment);
            const QString where = QStringLiteral("%1:%2").arg(QFileInfo(path).fileName()).arg(lineNumber);
            auto add = [&](const QRegularExpression& pattern, const QString& text) {
                for (auto it = pattern.globalMatch(text); it.hasNext();) found.insert(it.next().captured(1), where);
            };
            if (isQml) {
                for (auto it = property.globalMatch(line); it.hasNext();) add(result, it.next().captured(1));
                for (auto it = array.globalMatch(line); it.hasNext();) add(quoted, it.next().captured(1));
            } else if (line.contains(symbolWord) && !line.contains(QLatin1String("QStringList"))) {
                add(cppLiteral, line);
            }
        }
    }
    // Keys and weight names stand beside symbols without being ones.
    for (const QString& word : {QStringLiteral("symbol"), QStringLiteral("regular")}) found.remove(word);
    for (const QString& key : found.uniqueKeys())
        if (SymbolImages::fontWeight(key) != QFont::Normal) found.remove(key);
    return found;
}

QImage drawn(const QString& name, QFont::Weight weight = QFont::Normal)
{
    return SymbolImages::imageOrFallback(name, 24, weight, 2, Qt::white);
}

double coverage(const QImage& image)
{
    double sum = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) sum += image.pixelColor(x, y).alphaF();
    return sum / (image.width() * image.height());
}

}

class SymbolImageTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        if (SymbolMap::packagedFonts().size() < 2)
            QFAIL("the icon fonts are not installed: run scripts/install-deps.sh");
    }

    void mapResolvesOnlyWhatItsFontsHave()
    {
        const SymbolMap map(R"({"speaker.wave.2.fill":"material/volume_up", "lossless":"orvane/format-lossless",
                                "escape":"../../etc/passwd", "absolute":"/etc/passwd", "noSuchGlyph":"material/no_such_glyph",
                                "noSuchSource":"theme/volume_up", "ringed":"material/videocam+disc"})",
                            SymbolMap::packagedFonts());
        QVERIFY(map.contains("speaker.wave.2.fill"));
        QCOMPARE(map.glyph("lossless")->file, ":/Orvane/Resources/symbols/format-lossless.svg");
        QVERIFY(map.glyph("ringed")->onDisc);
        for (const char* refused : {"escape", "absolute", "noSuchGlyph", "noSuchSource", "material/volume_up",
                                    "Speaker.wave.2.fill", "51.circle.fill", "01.circle", "1.circle.fil"})
            QVERIFY2(!map.contains(refused), refused);
        for (const char* numbered : {"0.circle", "1.circle.fill", "50.circle.fill"}) QVERIFY2(map.contains(numbered), numbered);
    }

    void codepointsAreReadFromTheStylesheet()
    {
        const auto codepoints = SymbolMap::readCodepoints(R"($mdi-icons: ( "access-point": F002, "car": F10B, );
                                                             $x: ("volume_up": e050, "bad": zz12);)");
        QCOMPARE(codepoints.value("car"), char32_t(0xF10B));
        QCOMPARE(codepoints.value("volume_up"), char32_t(0xE050));
        QVERIFY(!codepoints.contains("bad"));
    }

    // Every entry of the shipped map draws, and every name the sources and
    // the models use is in it.
    void everySymbolUsedResolves()
    {
        const SymbolMap& map = SymbolMap::shared();
        for (const QString& name : map.names())
            QVERIFY2(SymbolImages::symbolImage(name, 16, QFont::Normal, 2, Qt::white), qPrintable(name));

        const auto inSources = namesInSources();
        QVERIFY(inSources.contains("tortoise.fill") && inSources.contains("car.fill"));   // the scan sees both kinds of file
        for (const QString& name : inSources.uniqueKeys())
            QVERIFY2(map.contains(name), qPrintable(name + " at " + inSources.values(name).join(", ")));

        QStringList fromModels;
        for (const auto& mode : FocusManager::knownFocusModes()) fromModels << mode.symbol;
        using Case = ConnectivityManager::VirtualDevice::Case;
        for (int i = 0; i <= int(Case::speakers); ++i)
            for (bool housing : {false, true})
                for (bool at26 : {false, true}) {
                    const ConnectivityManager::NamingContext context{housing, at26};
                    for (auto state : {std::optional<ConnectivityManager::AirPodsState>{},
                                       std::optional(ConnectivityManager::AirPodsState::leftOnly),
                                       std::optional(ConnectivityManager::AirPodsState::rightOnly)}) {
                        const auto device = ConnectivityManager::VirtualDevice::airPodsCase(Case(i), state);
                        fromModels << device.symbolName(context) << device.stateSymbolName(context);
                    }
                }
        for (const QString& condition : weatherConditions())
            for (bool day : {true, false}) fromModels << WeatherManager::conditionSymbolTable(condition, day);
        fromModels << WeatherManager::conditionSymbolTable("noSuchCondition", true);
        for (int tab = 0; tab <= int(SettingsTab::about); ++tab) fromModels << SettingsTabs::symbol(SettingsTab(tab));
        for (auto type : {DisplayType::builtInDisplay, DisplayType::mainScreen, DisplayType::allDisplays})
            fromModels << symbol(type);
        for (auto app : {MusicApp::music, MusicApp::spotify, MusicApp::system})
            for (bool loved : {false, true}) fromModels << MediaPlayerRules::likeSymbol(app, loved);
        for (bool holiday : {false, true})
            for (bool birthday : {false, true}) fromModels << CalendarViewRules::eventSymbol(holiday, birthday);
        for (bool podcast : {false, true})
            for (bool live : {false, true}) fromModels << NotchQuickPeekMetrics::trackSymbol(podcast, live);
        static const QRegularExpression symbolName(QStringLiteral("^[a-z0-9]+(\\.[a-z0-9]+)*$"));
        for (const QString& name : fromModels)
            if (symbolName.match(name).hasMatch())   // the others name pictures of their own (an asset's id)
                QVERIFY2(map.contains(name), qPrintable(name));
    }

    // Each set a user tells apart draws a different glyph for each of its names.
    void choicesDrawDistinctGlyphs_data()
    {
        QTest::addColumn<QStringList>("names");
        using namespace NotificationContentMetrics;
        using namespace CalendarActivityMetrics;
        QStringList focus;
        for (const auto& mode : FocusManager::knownFocusModes()) focus << mode.symbol;
        QStringList devices;
        using Case = ConnectivityManager::VirtualDevice::Case;
        for (int i = 0; i <= int(Case::speakers); ++i) {
            const auto device = ConnectivityManager::VirtualDevice::plain(Case(i));
            devices << device.symbolName({false, false}) << device.symbolName({true, false});
        }
        devices.removeAll(QString());
        devices.removeDuplicates();
        devices.erase(std::remove_if(devices.begin(), devices.end(), [](const QString& n) { return n != n.toLower(); }),
                      devices.end());
        QStringList tabs;
        for (int tab = 0; tab <= int(SettingsTab::about); ++tab) tabs << SettingsTabs::symbol(SettingsTab(tab));
        tabs.removeAll(QString());

        QTest::newRow("transport") << QStringList{transportSymbol(TransportType::drive), transportSymbol(TransportType::walk),
                                                  transportSymbol(TransportType::transit)};
        QTest::newRow("hud speeds") << QStringList{"tortoise.fill", "hare.fill", "bolt.fill"};
        QTest::newRow("device kinds") << devices;
        QTest::newRow("sound preview devices") << QStringList{"airpodspro", "airpods.gen4", "airpodsmax"};
        QTest::newRow("bud states") << QStringList{"airpods.pro", "airpods.pro.left", "airpods.pro.right",
                                                   "airpods.gen4", "airpods.gen4.left", "airpods.gen4.right"};
        QTest::newRow("focus modes") << focus;
        // The symbols the same modes had on earlier systems, which a Focus may still report.
        QTest::newRow("earlier focus modes")
            << QStringList{"moon.fill", "person.fill", "briefcase.fill", "bed.double.fill", "car.fill", "figure.walk",
                           "book.fill", "figure.mind.and.body", "gamecontroller.fill"};
        QTest::newRow("media controls")
            << QStringList{symbol(ControlType::like), symbol(ControlType::shuffle), symbol(ControlType::repeating),
                           symbol(ControlType::copyLink), "play.fill", "pause.fill", "forward.fill", "backward.fill",
                           "forward.end.fill", "backward.end.fill", "gobackward.15", "goforward.30", "repeat.1"};
        QTest::newRow("players") << QStringList{"music", "player.streaming", "gear"};
        QTest::newRow("displays") << QStringList{symbol(DisplayType::mainScreen), symbol(DisplayType::allDisplays),
                                                 "macbook", "laptopcomputer"};
        QTest::newRow("volume") << QStringList{"speaker.slash.fill", "speaker.fill", "speaker.wave.1.fill",
                                               "speaker.wave.2.fill", "speaker.2.fill"};
        QTest::newRow("peek") << QStringList{peekSymbolName(PeekSymbol::hourglassTopHalf), peekSymbolName(PeekSymbol::hourglass),
                                             peekSymbolName(PeekSymbol::hourglassBottomHalf), peekSymbolName(PeekSymbol::gauge)};
        QTest::newRow("calendar events") << QStringList{CalendarViewRules::eventSymbol(true, false),
                                                        CalendarViewRules::eventSymbol(false, true),
                                                        CalendarViewRules::eventSymbol(false, false)};
        QTest::newRow("permissions") << QStringList{"hand.raised.fill", "hand.raised.slash.fill", "info.circle.fill",
                                                    "accessibility", "eyeglasses", "link"};
        QTest::newRow("settings tabs") << tabs;
        QTest::newRow("changelog") << QStringList{"sparkles", "megaphone.fill", "ladybug.fill"};
        QTest::newRow("filled and outline")
            << QStringList{"heart", "heart.fill", "star", "star.fill", "info.circle", "info.circle.fill", "lock",
                           "lock.fill", "1.circle", "1.circle.fill", "2.circle.fill", "cloud", "cloud.fill"};
    }
    void choicesDrawDistinctGlyphs()
    {
        QFETCH(QStringList, names);
        QVERIFY(names.size() > 1);
        QHash<QByteArray, QString> seen;
        for (const QString& name : names) {
            QVERIFY2(SymbolMap::shared().contains(name), qPrintable(name));
            const QImage image = drawn(name).convertToFormat(QImage::Format_ARGB32_Premultiplied);
            const QByteArray pixels(reinterpret_cast<const char*>(image.constBits()), image.sizeInBytes());
            QVERIFY2(!seen.contains(pixels), qPrintable(name + " draws as " + seen.value(pixels)));
            seen.insert(pixels, name);
        }
    }

    void unknownNamesDrawTheNeutralGlyph()
    {
        QVERIFY(!SymbolImages::symbolImage("no.such.symbol.fill", 16));
        const QImage glyph = SymbolImages::imageOrFallback("no.such.symbol.fill", 16, QFont::Normal, 2, Qt::white);
        QCOMPARE(glyph.size(), QSize(32, 32));
        QVERIFY(glyph.pixelColor(16, 16).alpha() > 0);   // the neutral glyph's dot

        SymbolImageProvider provider;
        QSize size;
        const QImage served = provider.requestImage("no.such.symbol?size=10&weight=bold&scale=3", &size, QSize());
        QCOMPARE(size, QSize(30, 30));
        QImage fallback = SymbolImages::imageOrFallback("no.such.symbol", 10, QFont::Bold, 3, Qt::white);
        fallback.setDevicePixelRatio(1);
        QCOMPARE(served, fallback);
        QVERIFY(!provider.requestImage("", &size, QSize()).isNull());
    }

    void imagesAreDrawnInTheirColourSizeAndWeight()
    {
        const auto red = SymbolImages::symbolImage("stop.fill", 16, QFont::Normal, 2, Qt::red);
        QVERIFY(red);
        QCOMPARE(red->size(), QSize(32, 32));
        QCOMPARE(red->pixelColor(16, 16).rgba(), QColor(Qt::red).rgba());   // the square's middle, in red
        QCOMPARE(red->pixelColor(1, 1).alpha(), 0);
        const auto again = SymbolImages::symbolImage("stop.fill", 16, QFont::Normal, 2, Qt::red);
        QCOMPARE(again->cacheKey(), red->cacheKey());
        QCOMPARE(SymbolImages::symbolImage("stop.fill", 9, QFont::Normal, 3)->size(), QSize(27, 27));

        for (const char* name : {"link", "heart", "1.circle", "2.circle.fill"}) {
            const double light = coverage(drawn(name, QFont::Light));
            const double regular = coverage(drawn(name, QFont::Normal));
            const double bold = coverage(drawn(name, QFont::Bold));
            QVERIFY2(light < regular && regular < bold, name);
        }
    }

    // The numbered circles: a disc with the numeral cut out, or a ring round it.
    void numberedCircles()
    {
        const QImage filled = drawn("1.circle.fill");
        const QImage ring = drawn("1.circle");
        const int side = filled.width();
        QCOMPARE(filled.pixelColor(side / 2, side / 2).alpha(), 0);        // the numeral's stroke, cut out
        QCOMPARE(filled.pixelColor(side / 4, side / 2).alpha(), 255);      // the disc beside it
        QCOMPARE(ring.pixelColor(side / 2, side / 2).alpha(), 255);        // the numeral, drawn
        QCOMPARE(ring.pixelColor(side / 4, side / 2).alpha(), 0);          // the ring's hollow
        QVERIFY(ring.pixelColor(side / 2, side / 12 + 1).alpha() > 128);   // the ring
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

private:
    static QStringList weatherConditions()
    {
        return {"blizzard", "blowingDust", "blowingSnow", "breezy", "clear", "cloudy", "drizzle", "flurries", "foggy",
                "freezingDrizzle", "freezingRain", "frigid", "hail", "haze", "heavyRain", "heavySnow", "hot", "hurricane",
                "isolatedThunderstorms", "mostlyClear", "mostlyCloudy", "partlyCloudy", "rain", "scatteredThunderstorms",
                "sleet", "smoky", "snow", "strongStorms", "sunFlurries", "sunShowers", "thunderstorms", "tropicalStorm",
                "windy", "wintryMix"};
    }
};

QTEST_MAIN(SymbolImageTest)
#include "SymbolImageTest.moc"
