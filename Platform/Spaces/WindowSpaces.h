#pragma once

#include "Platform/Platform.h"

#include <QList>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <QWindow>

#include <memory>

class Screens;

// The window server's spaces as the shell sees them: private spaces that keep
// the application's panels above everything, and the layout of the spaces each
// display shows (to tell a full-screen space). Natively the private space is a
// set of window-manager hints and the layout comes from the EWMH root
// properties; the simulated server keeps a settable full-screen state per display.
class WindowSpaces : public QObject {
    Q_OBJECT
public:
    using SpaceID = quint64;

    // Keys of the layout records that managedDisplaySpaces() returns: a list of
    // display records {displayIdentifierKey: uuid, currentSpaceKey: space record},
    // a space record {spaceTypeKey, managedSpaceIDKey or spaceID64Key}.
    static const QString displayIdentifierKey;
    static const QString currentSpaceKey;
    static const QString managedSpaceIDKey;
    static const QString spaceID64Key;
    static const QString spaceTypeKey;
    static constexpr quint32 fullscreenTypeBit = 0x4;
    static bool isFullscreenType(quint32 type) { return (type & fullscreenTypeBit) != 0; }

    virtual SpaceID createSpace(int flags) = 0;
    virtual void setAbsoluteLevel(SpaceID space, int level) = 0;
    virtual void showSpaces(const QList<SpaceID>& spaces) = 0;
    virtual void hideSpaces(const QList<SpaceID>& spaces) = 0;
    virtual void destroySpace(SpaceID space) = 0;
    virtual void addWindowsToSpaces(const QList<QWindow*>& windows, const QList<SpaceID>& spaces) = 0;
    virtual void removeWindowsFromSpaces(const QList<QWindow*>& windows, const QList<SpaceID>& spaces) = 0;
    virtual SpaceID activeSpace() = 0;
    // A QVariantList of QVariantMap display records; an invalid QVariant when
    // the layout cannot be read.
    virtual QVariant managedDisplaySpaces() = 0;
    virtual quint32 spaceType(SpaceID space) = 0;

    static std::unique_ptr<WindowSpaces> create(Platform::Mode mode);

signals:
    // The space a display shows changed (desktop switch, full-screen entered or left).
    void activeSpaceChanged();
};

// In memory. Each simulated screen shows one space, full screen or not; tests
// may also replace the whole layout to reach the fall-back paths.
class SimulatedWindowSpaces final : public WindowSpaces {
    Q_OBJECT
public:
    explicit SimulatedWindowSpaces(const Screens& screens);

    SpaceID createSpace(int flags) override;
    void setAbsoluteLevel(SpaceID space, int level) override;
    void showSpaces(const QList<SpaceID>& spaces) override;
    void hideSpaces(const QList<SpaceID>& spaces) override;
    void destroySpace(SpaceID space) override;
    void addWindowsToSpaces(const QList<QWindow*>& windows, const QList<SpaceID>& spaces) override;
    void removeWindowsFromSpaces(const QList<QWindow*>& windows, const QList<SpaceID>& spaces) override;
    SpaceID activeSpace() override;
    QVariant managedDisplaySpaces() override;
    quint32 spaceType(SpaceID space) override;

    // A full-screen space on the display with this UUID (case ignored); posts
    // activeSpaceChanged when the state changes.
    void setFullscreen(const QString& displayUUID, bool fullscreen);
    bool isFullscreen(const QString& displayUUID) const;
    // The display whose space is active (default: the main screen's).
    void setActiveDisplay(const QString& displayUUID);
    // Replaces the computed layout (nullopt returns to it).
    void setLayoutOverride(std::optional<QVariant> layout) { m_layoutOverride = std::move(layout); }
    void setSpaceType(SpaceID space, quint32 type) { m_spaceTypes[space] = type; }
    void setActiveSpaceOverride(std::optional<SpaceID> space) { m_activeOverride = space; }

    // What the private spaces look like now, and every call made, for tests.
    struct Space {
        int level = 0;
        bool shown = false;
        QList<QPointer<QWindow>> windows;   // weak: a window may go without leaving
    };
    const QMap<SpaceID, Space>& spaces() const { return m_spaces; }
    QStringList calls() const { return m_calls; }
    void clearCalls() { m_calls.clear(); }

private:
    SpaceID spaceOfDisplay(const QString& uuid) const;

    const Screens& m_screens;
    SpaceID m_nextSpace = 1000;
    QMap<SpaceID, Space> m_spaces;
    QStringList m_fullscreenDisplays;   // upper-case UUIDs
    QString m_activeDisplay;
    std::optional<QVariant> m_layoutOverride;
    std::optional<SpaceID> m_activeOverride;
    QMap<SpaceID, quint32> m_spaceTypes;
    QStringList m_calls;
};
