// AirPlay speaker routes: the routing process's log lines become a table of the
// speakers seen in the last seconds, grouped by output context, which tells a
// single HomePod from a pair or a group.
#include "Orvane/Status/ConnectivityManager.h"
#include "Orvane/Status/ConnectivityManagerPatterns.h"

#include "Runtime/Scheduler.h"

#include <algorithm>

using HomePodRoute = ConnectivityManager::HomePodRoute;
using VirtualDevice = ConnectivityManager::VirtualDevice;
using Case = VirtualDevice::Case;

namespace {
std::optional<QString> capture(const QRegularExpression& pattern, const QString& line)
{
    const auto match = pattern.match(line);
    if (!match.hasMatch() || match.capturedStart(1) < 0) return std::nullopt;
    return match.captured(1);
}

QString folded(const QString& text) { return text.trimmed().toLower(); }
}

std::optional<HomePodRoute> ConnectivityManager::parseRouteLine(const QString& text) const
{
    const QString line = text.left(ConnectivityManager::Patterns::longestLine);
    const auto& p = *m_patterns;
    if (const auto type = capture(p.type, line);
        type && !type->isEmpty() && type->compare(QLatin1String("AirPlay"), Qt::CaseInsensitive) != 0)
        return std::nullopt;
    const QString subtype = capture(p.subtype, line).value_or(QString());
    const auto model = capture(p.model, line);
    const bool isHomePod = subtype.contains(QLatin1String("homepod"), Qt::CaseInsensitive)
        || (model && model->startsWith(QLatin1String("AudioAccessory")));
    if (!isHomePod) return std::nullopt;
    auto identifier = capture(p.primaryUID, line);
    if (!identifier) identifier = capture(p.uniqueIdentifier, line);
    if (!identifier || identifier->isEmpty()) return std::nullopt;

    HomePodRoute route;
    route.uid = *identifier;
    route.name = capture(p.name, line).value_or(QStringLiteral("AirPlay"));
    auto group = capture(p.group, line);
    if (!group) group = capture(p.airPlayGroup, line);
    route.groupID = group.value_or(route.uid);
    route.subtype = subtype;
    route.modelID = model;
    if (const auto size = capture(p.clusterSize, line)) {
        bool ok = false;
        const int value = size->toInt(&ok);
        if (ok) route.configuredClusterSize = value;
    }
    route.observedAt = scheduler().now();
    return route;
}

void ConnectivityManager::pruneHomePodRoutes(double now)
{
    const double cutoff = now - homePodRouteFreshnessInterval;
    for (auto group = m_routes.begin(); group != m_routes.end();) {
        std::erase_if(group->second, [cutoff](const auto& entry) { return entry.second.observedAt < cutoff; });
        group = group->second.empty() ? m_routes.erase(group) : std::next(group);
    }
    if (m_lastUpdatedGroup && !m_routes.contains(*m_lastUpdatedGroup))
        m_lastUpdatedGroup = m_routes.empty() ? std::nullopt : std::optional<QString>(m_routes.begin()->first);
}

void ConnectivityManager::moveRoute(const QString& uid, const QString& groupID)
{
    for (auto group = m_routes.begin(); group != m_routes.end();) {
        if (group->first == groupID || !group->second.contains(uid)) {
            ++group;
            continue;
        }
        group->second.erase(uid);
        if (group->second.empty()) {
            if (m_lastUpdatedGroup == group->first) m_lastUpdatedGroup = groupID;
            group = m_routes.erase(group);
        } else {
            ++group;
        }
    }
}

void ConnectivityManager::updateRouteTable(const HomePodRoute& route, bool added)
{
    pruneHomePodRoutes(route.observedAt);
    auto group = m_routes.contains(route.groupID) ? m_routes[route.groupID] : std::map<QString, HomePodRoute>{};
    if (!added) {
        if (!group.erase(route.uid)) {
            const QString name = folded(route.name);
            const auto byName = std::find_if(group.begin(), group.end(),
                                             [&](const auto& entry) { return folded(entry.second.name) == name; });
            if (byName != group.end()) group.erase(byName);
        }
    } else {
        moveRoute(route.uid, route.groupID);
        group[route.uid] = route;
        m_lastUpdatedGroup = route.groupID;
    }
    if (group.empty()) {
        m_routes.erase(route.groupID);
        if (m_lastUpdatedGroup == route.groupID)
            m_lastUpdatedGroup = m_routes.empty() ? std::nullopt : std::optional<QString>(m_routes.begin()->first);
    } else {
        m_routes[route.groupID] = group;
    }
}

QList<HomePodRoute> ConnectivityManager::routesForDevice(const AudioOutputDevice& device)
{
    pruneHomePodRoutes(scheduler().now());
    const auto all = [](const std::map<QString, HomePodRoute>& group) {
        QList<HomePodRoute> routes;
        for (const auto& entry : group) routes.append(entry.second);
        return routes;
    };
    const QString name = folded(device.name);
    if (!name.isEmpty() && name != QLatin1String("airplay")) {
        for (const auto& group : m_routes)
            for (const auto& entry : group.second)
                if (folded(entry.second.name) == name) return all(group.second);
    }
    if (m_lastUpdatedGroup && m_routes.contains(*m_lastUpdatedGroup)) return all(m_routes.at(*m_lastUpdatedGroup));
    const std::map<QString, HomePodRoute>* best = nullptr;
    double bestNewest = 0;
    for (const auto& group : m_routes) {
        double newest = 0;
        for (const auto& entry : group.second) newest = std::max(newest, entry.second.observedAt);
        if (!best || newest > bestNewest || (newest == bestNewest && group.second.size() > best->size())) {
            best = &group.second;
            bestNewest = newest;
        }
    }
    return best ? all(*best) : QList<HomePodRoute>{};
}

std::optional<VirtualDevice> ConnectivityManager::homePodDevice(const AudioOutputDevice& device)
{
    // A group holds one record per uid already; keep the later one should two arrive.
    std::map<QString, HomePodRoute> unique;
    for (const auto& route : routesForDevice(device)) {
        auto it = unique.find(route.uid);
        if (it == unique.end() || it->second.observedAt < route.observedAt) unique[route.uid] = route;
    }
    if (unique.empty()) return std::nullopt;
    const int count = int(unique.size());
    std::optional<int> largestCluster;
    for (const auto& entry : unique)
        if (entry.second.configuredClusterSize)
            largestCluster = std::max(largestCluster.value_or(*entry.second.configuredClusterSize),
                                      *entry.second.configuredClusterSize);
    const int size = largestCluster ? std::max(count, *largestCluster) : count;

    if (count == 1 && size < 2) {
        const auto& route = unique.begin()->second;
        if (route.modelID) {
            const auto kind = deviceForModelID(*route.modelID).kind;
            if (kind == Case::homePod || kind == Case::homePodMini || kind == Case::homePod2)
                return VirtualDevice::plain(kind);
        }
        if (route.subtype.contains(QLatin1String("homepod"), Qt::CaseInsensitive)) return VirtualDevice::plain(Case::homePod);
        return std::nullopt;
    }
    const auto family = [](const HomePodRoute& route) {
        const QString model = route.modelID.value_or(QString());
        if (model == QLatin1String("AudioAccessory1,2") || model == QLatin1String("AudioAccessory5,1"))
            return HomePodFamily::homePodMini;
        if (model == QLatin1String("AudioAccessory1,3") || model == QLatin1String("AudioAccessory6,1"))
            return HomePodFamily::homePod2;
        return HomePodFamily::homePod;
    };
    if (size == 2) {
        const auto every = [&](HomePodFamily f) {
            return std::all_of(unique.begin(), unique.end(), [&](const auto& e) { return family(e.second) == f; });
        };
        if (every(HomePodFamily::homePodMini)) return VirtualDevice::plain(Case::homePodMiniPair);
        if (every(HomePodFamily::homePod2)) return VirtualDevice::plain(Case::homePod2Pair);
        if (every(HomePodFamily::homePod)) return VirtualDevice::plain(Case::homePodPair);
    }
    return VirtualDevice::plain(Case::homePodGroup);
}
