/*
 * Checks how a desktop's wallpaper setting is turned into a file path, and how bright the
 * wallpaper is beneath a region of the screen. The functions under test are static and work on
 * strings and images built here, so the user's own desktop settings play no part.
 */
#include "Platform/BackdropLuminance/NativeBackdropLuminance.h"

#include <QTest>

class NativeBackdropLuminanceTest : public QObject {
    Q_OBJECT
private slots:
    void wallpaperNames_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("path");
        // The quotes and the line end are stripped and %20 is decoded to a space.
        QTest::newRow("gsettings uri") << "'file:///usr/share/backgrounds/a%20b.jpg'\n" << "/usr/share/backgrounds/a b.jpg";
        QTest::newRow("plain path") << "'/home/u/w.png'" << "/home/u/w.png";
        QTest::newRow("remote is not fetched") << "'https://example.org/w.jpg'" << "";
        QTest::newRow("empty") << "''" << "";
    }
    void wallpaperNames()
    {
        QFETCH(QString, value);
        QFETCH(QString, path);
        QCOMPARE(NativeBackdropLuminance::wallpaperFromSettingValue(value), path);
    }

    void plasmaConfig()
    {
        // PreviewImage also ends in \"Image=\", so the key has to be matched as a whole.
        const QString config = QStringLiteral(
            "[Containments][1][Wallpaper][org.kde.image][General]\nImage=file:///usr/share/wallpapers/Next/a.png\n"
            "PreviewImage=x\n");
        QCOMPARE(NativeBackdropLuminance::wallpaperFromPlasmaConfig(config), QStringLiteral("/usr/share/wallpapers/Next/a.png"));
        QCOMPARE(NativeBackdropLuminance::wallpaperFromPlasmaConfig(QStringLiteral("[General]\n")), QString());
    }

    // The wallpaper covers the screen; the region reads the part under it.
    void regionUnderTheWallpaper()
    {
        QImage wallpaper(200, 100, QImage::Format_RGB32);
        wallpaper.fill(Qt::black);
        for (int y = 0; y < 10; ++y)
            for (int x = 0; x < 200; ++x) wallpaper.setPixel(x, y, qRgb(255, 255, 255));
        // Screen 2000 × 1000: one wallpaper pixel per 10 points; the top strip is white.
        const auto top = NativeBackdropLuminance::regionLuminance(wallpaper, {2000, 1000}, {800, 0, 400, 100});
        // At 10 points per pixel, the region from x 800 to 1200 and y 0 to 100 covers pixels 80 to
        // 120 and rows 0 to 10, all white.
        QVERIFY(top && std::abs(*top - 1.0) < 1e-6);
        const auto lower = NativeBackdropLuminance::regionLuminance(wallpaper, {2000, 1000}, {800, 500, 400, 100});
        // From y 500 to 600 it covers rows 50 to 60, all black.
        QVERIFY(lower && *lower < 1e-6);
        // No image gives no value, which differs from a luminance of 0 for black.
        QVERIFY(!NativeBackdropLuminance::regionLuminance(QImage(), {2000, 1000}, {0, 0, 10, 10}));
    }
};

QTEST_MAIN(NativeBackdropLuminanceTest)
#include "NativeBackdropLuminanceTest.moc"
