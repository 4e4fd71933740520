#include "Platform/Players/Players.h"

PlayerLink::PlayerLink(const QString& busName, Players& players, QObject* parent)
    : QObject(parent), m_busName(busName), m_players(players)
{
}

void PlayerLink::record(const QString& text)
{
    m_calls.append(text);
    while (m_calls.size() > 20) m_calls.removeFirst();
}

void PlayerLink::call(const QString& method, const QVariantList& arguments)
{
    record(method);
    m_players.send(m_busName, Mpris::playerInterface, method, arguments);
}

void PlayerLink::raise()
{
    record(QStringLiteral("Raise"));
    m_players.send(m_busName, Mpris::rootInterface, QStringLiteral("Raise"), {});
}

void PlayerLink::write(const QString& property, const QVariant& value)
{
    record(property);
    m_players.writeProperty(m_busName, property, value);
}

void PlayerLink::setOwner(const QString& owner, std::optional<qint32> pid)
{
    if (owner == m_owner) return;
    m_owner = owner;
    m_pid = owner.isEmpty() ? std::nullopt : pid;
    m_ready = false;
    m_properties.clear();
    emit ownerChanged();
}

void PlayerLink::setReadProperties(const QString& owner, const QVariantMap& properties)
{
    // An answer from an owner that has left since the read was sent is stale.
    if (owner != m_owner || m_owner.isEmpty()) return;
    m_properties = properties;
    if (!m_ready) {
        m_ready = true;
        emit becameReady();
    }
}

void PlayerLink::applyChanged(const QString& sender, const QVariantMap& changed, const QStringList& invalidated)
{
    // Only the name's current owner speaks for the player; anyone else may forge.
    if (sender.isEmpty() || sender != m_owner || !m_ready) return;
    for (auto it = changed.begin(); it != changed.end(); ++it) m_properties.insert(it.key(), it.value());
    for (const QString& name : invalidated) m_properties.remove(name);
    emit propertiesChanged(changed);
}

PlayerLink& Players::link(const QString& busName)
{
    if (PlayerLink* existing = m_links.value(busName)) return *existing;
    auto* made = new PlayerLink(busName, *this, this);
    m_links.insert(busName, made);
    follow(*made);
    return *made;
}

std::unique_ptr<Players> Players::create(Platform::Mode mode)
{
    if (mode == Platform::Mode::simulated) return std::make_unique<SimulatedPlayers>();
    return std::make_unique<MprisPlayers>();
}
