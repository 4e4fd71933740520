#pragma once

#include <QHash>
#include <QImage>
#include <QList>
#include <QSizeF>
#include <QVariant>

#include <optional>

// A small least-recently-used cache of rendered images, one per owning view.
// It keeps at most eight images and at most 16 MiB of pixels.
class SnapshotManager {
public:
    struct Request {
        quint64 revision = 0;
        QVariant configurationKey;   // hashable: strings, numbers
        QSizeF size;
        double scale = 1;
        bool operator==(const Request& other) const
        {
            return revision == other.revision && configurationKey == other.configurationKey
                && size.width() == other.size.width() && size.height() == other.size.height()
                && scale == other.scale;
        }
    };
    struct Snapshot {
        QImage image;
        QSizeF size;
        double scale = 1;
    };

    static constexpr int maxCachedSnapshotCount = 8;
    static constexpr qint64 maxCachedSnapshotCost = 16'777'216;

    // The entry for the request, or none (a plain miss).
    std::optional<Snapshot> cached(const Request& request) const;
    void markRecentlyUsed(const Request& request);
    void store(const QImage& image, const Request& request, QSizeF size, double scale);
    void remove(const Request& request);

    qint64 cachedSnapshotCost() const { return m_cost; }
    const QList<Request>& cachedSnapshotOrder() const { return m_order; }
    qsizetype count() const { return m_snapshots.size(); }

private:
    QHash<Request, Snapshot> m_snapshots;
    QHash<Request, qint64> m_costs;
    QList<Request> m_order;   // least recently used first
    qint64 m_cost = 0;
};

size_t qHash(const SnapshotManager::Request& request, size_t seed = 0);
