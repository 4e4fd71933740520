#include "Platform/BackdropLuminance/BackdropLuminance.h"

#include "Platform/BackdropLuminance/NativeBackdropLuminance.h"

void BackdropSampler::configure(const Configuration& configuration)
{
    ++m_configureCount;
    const bool changed = !(configuration == m_configuration);
    m_configuration = configuration;
    if (changed || m_configureCount == 1) configurationChanged();
}

std::unique_ptr<BackdropLuminance> BackdropLuminance::create(Platform::Mode mode)
{
    if (mode == Platform::Mode::simulated) return std::make_unique<SimulatedBackdropLuminance>();
    return std::make_unique<NativeBackdropLuminance>();
}

namespace {
// Reports the simulated backdrop, when one is set, as soon as it knows its region.
class SimulatedSampler final : public BackdropSampler {
public:
    explicit SimulatedSampler(std::shared_ptr<std::optional<SimulatedBackdropLuminance::Backdrop>> backdrop)
        : m_backdrop(std::move(backdrop))
    {
    }

protected:
    void configurationChanged() override
    {
        if (!*m_backdrop) return;
        const auto& backdrop = **m_backdrop;
        if (backdrop.isProtected) emit didSampleProtectedLuma(true);
        else emit didChangeLuma(backdrop.luminance);
    }

private:
    std::shared_ptr<std::optional<SimulatedBackdropLuminance::Backdrop>> m_backdrop;
};
}

SimulatedBackdropLuminance::SimulatedBackdropLuminance()
    : m_backdrop(std::make_shared<std::optional<Backdrop>>())
{
}

void SimulatedBackdropLuminance::setBackdrop(const Backdrop& backdrop)
{
    *m_backdrop = backdrop;
    if (backdrop.isProtected) reportProtected(true);
    else report(backdrop.luminance);
}

std::unique_ptr<BackdropSampler> SimulatedBackdropLuminance::makeSampler()
{
    if (!m_available) return nullptr;
    auto sampler = std::make_unique<SimulatedSampler>(m_backdrop);
    m_samplers.removeAll(nullptr);
    m_samplers.append(sampler.get());
    return sampler;
}

QList<BackdropSampler*> SimulatedBackdropLuminance::samplers() const
{
    QList<BackdropSampler*> live;
    for (const auto& sampler : m_samplers)
        if (sampler) live.append(sampler.data());
    return live;
}

void SimulatedBackdropLuminance::report(double luminance)
{
    for (BackdropSampler* sampler : samplers()) emit sampler->didChangeLuma(luminance);
}

void SimulatedBackdropLuminance::reportProtected(bool isProtected)
{
    for (BackdropSampler* sampler : samplers()) emit sampler->didSampleProtectedLuma(isProtected);
}
