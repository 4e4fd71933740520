#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

// Where the expanded view places the media player: the full form while its
// notch shows the now-playing activity and is expanded, expanding or
// collapsing, moved down on a display with a camera housing.
class MediaPlayerPlacement : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    using QObject::QObject;
    Q_INVOKABLE static bool showsPlayer(QObject* controller);
    Q_INVOKABLE static bool screenHasNotch(QObject* controller);
};
