#include "Platform/Spaces/WindowSpaces.h"

#include "Platform/Screens/Screens.h"
#include "Platform/Spaces/NativeWindowSpaces.h"

#include <QWindow>

const QString WindowSpaces::displayIdentifierKey = QStringLiteral("Display Identifier");
const QString WindowSpaces::currentSpaceKey = QStringLiteral("Current Space");
const QString WindowSpaces::managedSpaceIDKey = QStringLiteral("ManagedSpaceID");
const QString WindowSpaces::spaceID64Key = QStringLiteral("id64");
const QString WindowSpaces::spaceTypeKey = QStringLiteral("type");

std::unique_ptr<WindowSpaces> WindowSpaces::create(Platform::Mode mode)
{
    auto& screens = Platform::current().get<Screens>();
    if (mode == Platform::Mode::simulated) return std::make_unique<SimulatedWindowSpaces>(screens);
    return std::make_unique<NativeWindowSpaces>(screens);
}

// simulated

namespace {
QString windowName(QWindow* window)
{
    return window ? QStringLiteral("0x%1").arg(quintptr(window), 0, 16) : QStringLiteral("null");
}

QString describe(const QList<QWindow*>& windows)
{
    QStringList names;
    for (auto* w : windows) names.append(windowName(w));
    return names.join(',');
}

QString describe(const QList<WindowSpaces::SpaceID>& spaces)
{
    QStringList names;
    for (auto s : spaces) names.append(QString::number(s));
    return names.join(',');
}
}

SimulatedWindowSpaces::SimulatedWindowSpaces(const Screens& screens) : m_screens(screens) {}

WindowSpaces::SpaceID SimulatedWindowSpaces::createSpace(int flags)
{
    const SpaceID id = ++m_nextSpace;
    m_spaces.insert(id, Space{});
    m_calls.append(QStringLiteral("create %1 -> %2").arg(flags).arg(id));
    return id;
}

void SimulatedWindowSpaces::setAbsoluteLevel(SpaceID space, int level)
{
    if (m_spaces.contains(space)) m_spaces[space].level = level;
    m_calls.append(QStringLiteral("level %1 %2").arg(space).arg(level));
}

void SimulatedWindowSpaces::showSpaces(const QList<SpaceID>& spaces)
{
    for (auto s : spaces)
        if (m_spaces.contains(s)) m_spaces[s].shown = true;
    m_calls.append(QStringLiteral("show %1").arg(describe(spaces)));
}

void SimulatedWindowSpaces::hideSpaces(const QList<SpaceID>& spaces)
{
    for (auto s : spaces)
        if (m_spaces.contains(s)) m_spaces[s].shown = false;
    m_calls.append(QStringLiteral("hide %1").arg(describe(spaces)));
}

void SimulatedWindowSpaces::destroySpace(SpaceID space)
{
    m_spaces.remove(space);
    m_calls.append(QStringLiteral("destroy %1").arg(space));
}

void SimulatedWindowSpaces::addWindowsToSpaces(const QList<QWindow*>& windows, const QList<SpaceID>& spaces)
{
    for (auto s : spaces) {
        if (!m_spaces.contains(s)) continue;
        auto& members = m_spaces[s].windows;
        members.removeIf([](const QPointer<QWindow>& w) { return w.isNull(); });
        for (auto* w : windows)
            if (!members.contains(w)) members.append(w);
    }
    m_calls.append(QStringLiteral("add [%1] to %2").arg(describe(windows), describe(spaces)));
}

void SimulatedWindowSpaces::removeWindowsFromSpaces(const QList<QWindow*>& windows, const QList<SpaceID>& spaces)
{
    for (auto s : spaces) {
        if (!m_spaces.contains(s)) continue;
        auto& members = m_spaces[s].windows;
        members.removeIf([](const QPointer<QWindow>& w) { return w.isNull(); });
        for (auto* w : windows) members.removeAll(w);
    }
    m_calls.append(QStringLiteral("remove [%1] from %2").arg(describe(windows), describe(spaces)));
}

WindowSpaces::SpaceID SimulatedWindowSpaces::spaceOfDisplay(const QString& uuid) const
{
    const auto all = m_screens.screens();
    for (int i = 0; i < all.size(); ++i) {
        if (all[i].uuid.compare(uuid, Qt::CaseInsensitive) != 0) continue;
        // A full-screen space is another space than the desktop it covers.
        return SpaceID(i + 1) + (isFullscreen(uuid) ? 100 : 0);
    }
    return 0;
}

WindowSpaces::SpaceID SimulatedWindowSpaces::activeSpace()
{
    if (m_activeOverride) return *m_activeOverride;
    QString uuid = m_activeDisplay;
    if (uuid.isEmpty() || !m_screens.screen(uuid)) {
        const auto main = m_screens.mainScreen();
        if (!main) return 0;
        uuid = main->uuid;
    }
    return spaceOfDisplay(uuid);
}

QVariant SimulatedWindowSpaces::managedDisplaySpaces()
{
    if (m_layoutOverride) return *m_layoutOverride;
    QVariantList displays;
    for (const auto& screen : m_screens.screens()) {
        const QVariantMap space{
            {managedSpaceIDKey, QVariant::fromValue<qulonglong>(spaceOfDisplay(screen.uuid))},
            {spaceTypeKey, isFullscreen(screen.uuid) ? 4 : 0},
        };
        displays.append(QVariantMap{{displayIdentifierKey, screen.uuid}, {currentSpaceKey, space}});
    }
    return displays;
}

quint32 SimulatedWindowSpaces::spaceType(SpaceID space)
{
    if (m_spaceTypes.contains(space)) return m_spaceTypes.value(space);
    for (const auto& screen : m_screens.screens())
        if (spaceOfDisplay(screen.uuid) == space) return isFullscreen(screen.uuid) ? 4 : 0;
    return 0;
}

void SimulatedWindowSpaces::setFullscreen(const QString& displayUUID, bool fullscreen)
{
    const QString key = displayUUID.toUpper();
    if (fullscreen == m_fullscreenDisplays.contains(key)) return;
    if (fullscreen) m_fullscreenDisplays.append(key);
    else m_fullscreenDisplays.removeAll(key);
    emit activeSpaceChanged();
}

bool SimulatedWindowSpaces::isFullscreen(const QString& displayUUID) const
{
    return m_fullscreenDisplays.contains(displayUUID.toUpper());
}

void SimulatedWindowSpaces::setActiveDisplay(const QString& displayUUID)
{
    if (m_activeDisplay.compare(displayUUID, Qt::CaseInsensitive) == 0) return;
    m_activeDisplay = displayUUID;
    emit activeSpaceChanged();
}
