#pragma once

#include "Platform/Spaces/WindowSpaces.h"

#include <QHash>
#include <QPointer>

#include <utility>

// X11: a private space is the set of EWMH hints that keep its windows above
// all others on every desktop, out of the taskbar and never focused; the
// layout says, per screen, whether the active window fills it in full screen.
class NativeWindowSpaces final : public WindowSpaces {
    Q_OBJECT
public:
    explicit NativeWindowSpaces(const Screens& screens);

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

private:
    struct Layout {
        QVariantList records;
        SpaceID active = 0;
        QMap<SpaceID, quint32> types;
    };
    Layout readLayout() const;
    void apply(QWindow* window);
    bool isMember(QWindow* window) const;

    const Screens& m_screens;
    SpaceID m_nextSpace = 0x10000;
    QMap<SpaceID, QList<QPointer<QWindow>>> m_members;
    // Each member window's hints are given again whenever it is shown.
    // Per window: its showing, and its end, which forgets it.
    QHash<QWindow*, std::pair<QMetaObject::Connection, QMetaObject::Connection>> m_shownConnections;
    void forgetShown(QWindow* window);
    quint32 m_watchedActive = 0;
};
