#include "Orvane/App/SpaceManager.h"

#include "Platform/Screens/Screens.h"
#include "Platform/Spaces/WindowSpaces.h"

#include <QVariantMap>

namespace {
// A number of the layout, as the width the caller asks for; none when the
// entry is missing or not a number.
std::optional<quint64> number(const QVariantMap& record, const QString& key)
{
    const QVariant value = record.value(key);
    if (!value.isValid()) return std::nullopt;
    switch (value.typeId()) {
    case QMetaType::Int: case QMetaType::UInt: case QMetaType::LongLong: case QMetaType::ULongLong:
    case QMetaType::Double: case QMetaType::Float: case QMetaType::Long: case QMetaType::ULong:
    case QMetaType::Short: case QMetaType::UShort:
        return value.toULongLong();
    default:
        return std::nullopt;
    }
}

std::optional<quint64> spaceIdentifier(const QVariantMap& space)
{
    if (auto managed = number(space, WindowSpaces::managedSpaceIDKey)) return managed;
    return number(space, WindowSpaces::spaceID64Key);
}

// Full screen or not by the record's own type, else by asking for its
// identifier's type; none when the record has neither.
std::optional<bool> isFullscreenRecord(const QVariantMap& space, WindowSpaces& server)
{
    if (auto type = number(space, WindowSpaces::spaceTypeKey)) return WindowSpaces::isFullscreenType(quint32(*type));
    if (auto id = spaceIdentifier(space)) return WindowSpaces::isFullscreenType(server.spaceType(*id));
    return std::nullopt;
}

std::optional<QVariantList> displayRecords(WindowSpaces& server)
{
    const QVariant layout = server.managedDisplaySpaces();
    if (!layout.isValid() || layout.typeId() != QMetaType::QVariantList) return std::nullopt;
    const QVariantList list = layout.toList();
    for (const auto& entry : list)
        if (entry.typeId() != QMetaType::QVariantMap) return std::nullopt;
    return list;
}

std::optional<QVariantMap> currentSpace(const QVariantMap& display)
{
    const QVariant space = display.value(WindowSpaces::currentSpaceKey);
    if (space.typeId() != QMetaType::QVariantMap) return std::nullopt;
    return space.toMap();
}
}

SpaceManager::SpaceManager(int level) : SpaceManager(level, Platform::current().get<WindowSpaces>()) {}

SpaceManager::SpaceManager(int level, WindowSpaces& server) : m_server(server)
{
    m_spaceID = m_server.createSpace(1);
    m_server.setAbsoluteLevel(m_spaceID, level);
    m_server.showSpaces({m_spaceID});
}

SpaceManager::~SpaceManager()
{
    m_server.hideSpaces({m_spaceID});
    m_server.destroySpace(m_spaceID);
}

QSet<QWindow*> SpaceManager::windows() const
{
    QSet<QWindow*> live;
    for (const auto& window : m_windows)
        if (window) live.insert(window);
    return live;
}

void SpaceManager::setWindows(const QSet<QWindow*>& windows)
{
    const QSet<QWindow*> current = this->windows();
    const QSet<QWindow*> removed = current - windows;
    const QSet<QWindow*> added = windows - current;
    m_windows.clear();
    for (QWindow* window : windows) m_windows.append(window);
    m_server.removeWindowsFromSpaces(removed.values(), {m_spaceID});
    m_server.addWindowsToSpaces(added.values(), {m_spaceID});
}

bool SpaceManager::isFullscreenSpace(const ScreenInfo& screen)
{
    return isFullscreenSpace(screen, Platform::current().get<WindowSpaces>());
}

bool SpaceManager::isFullscreenSpace(const ScreenInfo& screen, WindowSpaces& server)
{
    if (const auto records = displayRecords(server)) {
        const QString uuid = screen.uuid.toLower();
        if (!uuid.isEmpty()) {
            for (const auto& entry : *records) {
                const QVariantMap display = entry.toMap();
                if (display.value(WindowSpaces::displayIdentifierKey).toString().toLower() != uuid) continue;
                if (auto space = currentSpace(display))
                    if (auto answer = isFullscreenRecord(*space, server)) return *answer;
                break;
            }
        }
        // The screen is not described: any display showing a full-screen space counts.
        for (const auto& entry : *records) {
            auto space = currentSpace(entry.toMap());
            if (!space) continue;
            if (auto answer = isFullscreenRecord(*space, server); answer && *answer) return true;
        }
    }
    return WindowSpaces::isFullscreenType(server.spaceType(server.activeSpace()));
}

std::optional<quint32> SpaceManager::activeSpaceDisplayID()
{
    return activeSpaceDisplayID(Platform::current().get<WindowSpaces>(), Platform::current().get<Screens>());
}

std::optional<quint32> SpaceManager::activeSpaceDisplayID(WindowSpaces& server, const Screens& screens)
{
    const auto records = displayRecords(server);
    if (!records) return std::nullopt;
    const auto active = server.activeSpace();
    for (const auto& entry : *records) {
        const QVariantMap display = entry.toMap();
        auto space = currentSpace(display);
        if (!space) continue;
        auto id = spaceIdentifier(*space);
        if (!id || *id != active) continue;
        const QVariant uuid = display.value(WindowSpaces::displayIdentifierKey);
        if (uuid.typeId() != QMetaType::QString) return std::nullopt;
        if (auto screen = screens.screen(uuid.toString())) return screen->displayID;
        return std::nullopt;
    }
    return std::nullopt;
}
