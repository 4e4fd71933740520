#pragma once

#include <QImage>
#include <QObject>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

class Wallpaper;

// The Lock Screen pane's picture of the desktop wallpaper: taken when the pane
// is built and again at each wallpaper change while it is shown. The picture is
// read and scaled down off the main thread and handed to the views as an
// inline image address (empty while there is none).
class PaneWallpaper : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QUrl source READ source NOTIFY sourceChanged)
public:
    // Segments are small: a picture wider than this is scaled down.
    static constexpr int longestSide = 480;

    explicit PaneWallpaper(QObject* parent = nullptr);
    PaneWallpaper(Wallpaper& wallpaper, QObject* changes, QObject* parent = nullptr);

    QUrl source() const { return m_source; }
    int captures() const { return m_captures; }
    void capture();
    // The inline address of a picture, scaled to `longestSide`; empty for a null picture.
    static QUrl encoded(const QImage& picture);

signals:
    void sourceChanged();

private:
    Wallpaper& m_wallpaper;
    QUrl m_source;
    quint64 m_generation = 0;
    int m_captures = 0;
};
