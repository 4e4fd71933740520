// The desktop's wallpaper as GNOME names it, through a stand-in for gsettings that
// answers from a folder of values and reports the lines appended to a file as the
// monitor's changes.
#include "Platform/Wallpaper/Wallpaper.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {
// get SCHEMA KEY: the file SCHEMA.KEY; monitor SCHEMA [KEY]: every line of SCHEMA.monitor, as it grows.
const char* fakeGSettings = R"(#!/bin/sh
dir=$(dirname "$0")
case "$1" in
  get) cat "$dir/$2.$3" ;;
  monitor) touch "$dir/$2.monitor"; exec tail -n +1 -F "$dir/$2.monitor" 2>/dev/null ;;
  *) exit 1 ;;
esac
)";
}

class NativeWallpaperTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

    QString path(const QString& name) const { return m_dir.filePath(name); }
    void write(const QString& name, const QByteArray& text)
    {
        QFile file(path(name));
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text);
    }
    // What the monitor reports next.
    void append(const QString& name, const QByteArray& text)
    {
        QFile file(path(name));
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Append));
        file.write(text);
    }
    void picture(const QString& name, QColor color)
    {
        QImage image(16, 16, QImage::Format_RGB32);
        image.fill(color);
        QVERIFY(image.save(path(name), "PNG"));
    }
    QByteArray uri(const QString& name) const { return "'file://" + path(name).toUtf8() + "'\n"; }

private slots:
    void init()
    {
        QVERIFY(m_dir.isValid());
        qunsetenv("XDG_CURRENT_DESKTOP");
        for (const QString& name : QDir(m_dir.path()).entryList(QDir::Files)) QFile::remove(path(name));
        write("gsettings", fakeGSettings);
        QFile::setPermissions(path("gsettings"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        picture("light.png", Qt::red);
        picture("dark.png", Qt::blue);
        write("org.gnome.desktop.background.picture-uri", uri("light.png"));
        write("org.gnome.desktop.background.picture-uri-dark", uri("dark.png"));
    }

    // The dark style shows its own picture where the desktop names one.
    void theStyleChoosesThePicture_data()
    {
        QTest::addColumn<QByteArray>("style");
        QTest::addColumn<bool>("darkPicture");
        QTest::addColumn<QColor>("shown");
        QTest::newRow("default style") << QByteArray("'default'") << true << QColor(Qt::red);
        QTest::newRow("light style") << QByteArray("'prefer-light'") << true << QColor(Qt::red);
        QTest::newRow("dark style") << QByteArray("'prefer-dark'") << true << QColor(Qt::blue);
        QTest::newRow("dark style, no dark picture") << QByteArray("'prefer-dark'") << false << QColor(Qt::red);
    }
    void theStyleChoosesThePicture()
    {
        QFETCH(QByteArray, style);
        QFETCH(bool, darkPicture);
        QFETCH(QColor, shown);
        write("org.gnome.desktop.interface.color-scheme", style + "\n");
        if (!darkPicture) write("org.gnome.desktop.background.picture-uri-dark", "''\n");
        NativeWallpaper wallpaper(path("gsettings"));
        QSignalSpy changed(&wallpaper, &Wallpaper::changed);
        QTRY_VERIFY(!changed.isEmpty());
        QCOMPARE(wallpaper.picture().pixelColor(4, 4), shown);
    }

    // A change is decoded once: the picture is kept, not read again at every look,
    // and the news comes once the new picture is ready.
    void aChangeIsDecodedOnceAndToldWhenReady()
    {
        write("org.gnome.desktop.interface.color-scheme", "'default'\n");
        NativeWallpaper wallpaper(path("gsettings"));
        QSignalSpy changed(&wallpaper, &Wallpaper::changed);
        QTRY_VERIFY(!changed.isEmpty());
        QCOMPARE(wallpaper.picture().pixelColor(4, 4), QColor(Qt::red));
        QVERIFY(QFile::remove(path("light.png")));
        QCOMPARE(wallpaper.picture().pixelColor(4, 4), QColor(Qt::red));

        changed.clear();
        QColor atNews;
        connect(&wallpaper, &Wallpaper::changed, this, [&] { atNews = wallpaper.picture().pixelColor(4, 4); });
        append("org.gnome.desktop.interface.monitor", "color-scheme: 'prefer-dark'\n");
        QTRY_VERIFY(!changed.isEmpty());
        QCOMPARE(atNews, QColor(Qt::blue));

        // Back to the default style, whose picture changed meanwhile.
        picture("other.png", Qt::green);
        append("org.gnome.desktop.background.monitor", "picture-uri: " + uri("other.png"));
        append("org.gnome.desktop.interface.monitor", "color-scheme: 'default'\n");
        QTRY_COMPARE(wallpaper.picture().pixelColor(4, 4), QColor(Qt::green));
    }
};

QTEST_GUILESS_MAIN(NativeWallpaperTest)
#include "NativeWallpaperTest.moc"
