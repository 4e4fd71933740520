#pragma once

#include "Platform/Platform.h"

#include <QImage>
#include <QObject>
#include <QString>

#include <memory>
#include <mutex>

class QFileSystemWatcher;
class QProcess;

// The desktop's wallpaper picture and its changes.
class Wallpaper : public QObject {
    Q_OBJECT
public:
    // A picture larger than this, once decoded, is not read.
    static constexpr int allocationLimitMB = 256;

    static std::unique_ptr<Wallpaper> create(Platform::Mode mode);

    // The picture now shown; null when there is none or it cannot be read.
    virtual QImage picture() const = 0;
    // Reads a local picture file under the allocation limit; null on any failure.
    static QImage readPicture(const QString& path);

signals:
    // The desktop shows another picture.
    void changed();
};

// The picture SetWallpaper gives. Its changes reach the application through the
// wallpaper agent's log line, as on the system it stands in for, so this
// service does not signal them itself.
class SimulatedWallpaper final : public Wallpaper {
    Q_OBJECT
public:
    QImage picture() const override { return m_picture; }
    void setPicture(const QImage& picture) { m_picture = picture; }

private:
    QImage m_picture;
};

// The file the desktop names: GNOME-family desktops through GSettings (the dark
// style's own picture while the dark style is chosen; watched with `gsettings
// monitor`), Plasma through its configuration file. Only local files are read, on a
// worker thread and once per change of the file shown; changed() follows the new
// picture. Without either desktop it logs once and has no picture.
class NativeWallpaper final : public Wallpaper {
    Q_OBJECT
public:
    // gsettings: the program to ask (empty: the one on the path).
    explicit NativeWallpaper(const QString& gsettings = {});
    ~NativeWallpaper() override;
    // The picture decoded last: cheap, and safe from any thread.
    QImage picture() const override;

private:
    void watchGnome();
    void watchPlasma();
    void ask(const QString& schema, const QString& key);
    void monitor(const QString& schema, const QStringList& keys);
    // A GSettings key's value, from an answer or the monitor.
    void apply(const QString& key, const QString& value);
    // Decodes the file the desktop shows now, when it is another than the one shown.
    void show(const QString& file);

    QString m_gsettings;
    QString m_lightPath;
    QString m_darkPath;
    bool m_darkStyle = false;
    int m_unanswered = 0;
    QString m_shown;
    quint64 m_generation = 0;
    mutable std::mutex m_pictureLock;
    QImage m_picture;
    QList<QProcess*> m_monitors;
    QFileSystemWatcher* m_watcher = nullptr;
};
