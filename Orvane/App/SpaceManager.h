#pragma once

#include <QList>
#include <QPointer>
#include <QSet>
#include <QWindow>

#include <optional>

class Screens;
class WindowSpaces;
struct ScreenInfo;

// A private window-server space at an absolute level that holds a set of
// windows (the notch's two panels, the lock-screen panel), plus two queries on
// the spaces the displays show. The space lives as long as the object.
class SpaceManager {
public:
    explicit SpaceManager(int level);
    SpaceManager(int level, WindowSpaces& server);
    ~SpaceManager();
    SpaceManager(const SpaceManager&) = delete;
    SpaceManager& operator=(const SpaceManager&) = delete;

    quint64 spaceID() const { return m_spaceID; }

    // The windows in the space that still exist.
    QSet<QWindow*> windows() const;
    // Moves the difference in and out of the space: removals first, then additions.
    void setWindows(const QSet<QWindow*>& windows);

    // Whether the space that the screen shows is a full-screen space.
    static bool isFullscreenSpace(const ScreenInfo& screen);
    static bool isFullscreenSpace(const ScreenInfo& screen, WindowSpaces& server);
    // The display that shows the active space.
    static std::optional<quint32> activeSpaceDisplayID();
    static std::optional<quint32> activeSpaceDisplayID(WindowSpaces& server, const Screens& screens);

private:
    WindowSpaces& m_server;
    quint64 m_spaceID = 0;
    // Weak: a window may be destroyed while it is in the space.
    QList<QPointer<QWindow>> m_windows;
};
