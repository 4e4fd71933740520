#pragma once

#include "Platform/Platform.h"

#include <QImage>
#include <QObject>
#include <QString>

#include <memory>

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

// The file the desktop names: GNOME-family desktops through GSettings
// (watched with `gsettings monitor`), Plasma through its configuration file.
// Only local files are read. Without either it logs once and has no picture.
class NativeWallpaper final : public Wallpaper {
    Q_OBJECT
public:
    NativeWallpaper();
    ~NativeWallpaper() override;
    QImage picture() const override;

private:
    void watch();
    void askPath();
    QString currentFile() const;

    QString m_path;
    QString m_lightPath;
    QString m_darkPath;
    bool m_announce = false;

    QProcess* m_monitor = nullptr;
    QFileSystemWatcher* m_watcher = nullptr;
};
