#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QtPlugin>

#include <optional>

// Told the darkest backdrop luminance behind a surface (none: nothing sampled).
class MaterialBackdropObserver {
public:
    virtual ~MaterialBackdropObserver() = default;
    virtual std::optional<float> luminance() const = 0;
    virtual void setLuminance(std::optional<float> luminance) = 0;
};
#define MaterialBackdropObserver_iid "com.pruvelkaston.Orvane.MaterialBackdropObserver"
Q_DECLARE_INTERFACE(MaterialBackdropObserver, MaterialBackdropObserver_iid)

// Merges the samples of any number of backdrop samplers into one value, the
// darkest, and pushes it to its observers when it appears, vanishes or moves by
// at least 0.005, so that flicker of the backdrop does not redraw the outline.
class MaterialLuminanceAggregator final : public QObject {
    Q_OBJECT
public:
    static constexpr float threshold = 0.005f;

    explicit MaterialLuminanceAggregator(QObject* parent = nullptr) : QObject(parent) {}

    // A sample of `sampler` (its identity is the key). Not finite: as remove.
    void update(const QObject* sampler, float luminance);
    void remove(const QObject* sampler);
    void removeAllSamples();

    // The published value: the minimum as it stood when last published.
    std::optional<float> luminance() const { return m_luminance; }
    std::optional<float> sample(const QObject* sampler) const;

    // Observers are held weakly; one that is freed drops out by itself. An observer
    // registers itself: add, then take the current value (the aggregator never
    // adds or removes observers on its own).
    void addObserver(QObject* observer);
    void removeObserver(QObject* observer);
    QList<QObject*> observers() const;

private:
    void publish();

    QHash<const QObject*, float> m_samples;
    QList<QPointer<QObject>> m_observers;
    std::optional<float> m_luminance;
};
