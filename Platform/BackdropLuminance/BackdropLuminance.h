#pragma once

#include "Platform/Platform.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QRectF>

#include <memory>
#include <optional>

// Measures how bright the backdrop behind a region of the screen is. A sampler
// reports a luminance (nominally 0 to 1) now and then at about the requested rate,
// and reports when the region holds protected content whose brightness must not
// be used.
class BackdropSampler : public QObject {
    Q_OBJECT
public:
    struct Configuration {
        QRectF region;              // Qt global coordinates, points
        double updateRate = 0.25;   // seconds between reports
        bool allowsFilteredLuma = false;
        bool operator==(const Configuration&) const = default;
    };

    void configure(const Configuration& configuration);
    Configuration configuration() const { return m_configuration; }
    int configureCount() const { return m_configureCount; }

signals:
    void didChangeLuma(double luminance);
    void didSampleProtectedLuma(bool isProtected);

protected:
    virtual void configurationChanged() {}

private:
    Configuration m_configuration;
    int m_configureCount = 0;
};

class BackdropLuminance {
public:
    virtual ~BackdropLuminance() = default;
    // A new sampler, or nullptr when this desktop offers no way to sample.
    virtual std::unique_ptr<BackdropSampler> makeSampler() = 0;

    static std::unique_ptr<BackdropLuminance> create(Platform::Mode mode);
};

// Samples come from tests: every live sampler reports what the test says.
class SimulatedBackdropLuminance final : public BackdropLuminance {
public:
    // What every sampler sees from now on, also one made later: a luminance, or
    // protected content.
    struct Backdrop {
        double luminance = 0;
        bool isProtected = false;
    };

    SimulatedBackdropLuminance();
    std::unique_ptr<BackdropSampler> makeSampler() override;

    QList<BackdropSampler*> samplers() const;
    void report(double luminance);
    void reportProtected(bool isProtected);
    // Reported by every live sampler now, and by each new one when it is first configured.
    void setBackdrop(const Backdrop& backdrop);
    std::optional<Backdrop> backdrop() const { return *m_backdrop; }
    // Off: no sampler can be made (as on a desktop without any backdrop source).
    void setAvailable(bool available) { m_available = available; }

private:
    QList<QPointer<BackdropSampler>> m_samplers;
    std::shared_ptr<std::optional<Backdrop>> m_backdrop;
    bool m_available = true;
};
