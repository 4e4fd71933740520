#include "Orvane/NowPlayingViews/SnapshotManager.h"

size_t qHash(const SnapshotManager::Request& request, size_t seed)
{
    // Equal doubles hash equally once -0 is folded into 0.
    auto bits = [](double v) { return ::qHash(v == 0 ? 0.0 : v); };
    return qHashMulti(seed, request.revision, request.configurationKey.toString(), bits(request.size.width()),
                      bits(request.size.height()), bits(request.scale));
}

std::optional<SnapshotManager::Snapshot> SnapshotManager::cached(const Request& request) const
{
    const auto it = m_snapshots.constFind(request);
    if (it == m_snapshots.cend()) return std::nullopt;
    return *it;
}

void SnapshotManager::markRecentlyUsed(const Request& request)
{
    m_order.removeAll(request);
    m_order.append(request);
}

void SnapshotManager::remove(const Request& request)
{
    m_snapshots.remove(request);
    m_cost -= m_costs.value(request, 0);
    m_costs.remove(request);
    m_order.removeAll(request);
}

void SnapshotManager::store(const QImage& image, const Request& request, QSizeF size, double scale)
{
    if (m_snapshots.contains(request)) remove(request);
    const qint64 cost = qint64(image.bytesPerLine()) * image.height();
    m_snapshots.insert(request, Snapshot{image, size, scale});
    m_costs.insert(request, cost);
    m_order.append(request);
    m_cost += cost;
    while (m_order.size() > maxCachedSnapshotCount || (m_cost > maxCachedSnapshotCost && !m_order.isEmpty()))
        remove(m_order.first());
}
