#include "Platform/Screens/BuiltInDisplay.h"

#include "Platform/Screens/DisplayIdentity.h"
#include "Platform/Screens/Screens.h"

std::unique_ptr<BuiltInDisplay> BuiltInDisplay::create(Platform::Mode mode)
{
    if (mode == Platform::Mode::simulated)
        return std::make_unique<SimulatedBuiltInDisplay>(Platform::current().get<Screens>());
    return std::make_unique<NativeBuiltInDisplay>();
}

NativeBuiltInDisplay::NativeBuiltInDisplay(QString backlightRoot, QString drmRoot)
    : m_backlightRoot(std::move(backlightRoot))
    , m_drmRoot(std::move(drmRoot))
{
}

bool NativeBuiltInDisplay::isPresent() const { return DisplayIdentity::hasBuiltInPanel(m_backlightRoot, m_drmRoot); }

SimulatedBuiltInDisplay::SimulatedBuiltInDisplay(const Screens& screens) : m_screens(screens) {}

bool SimulatedBuiltInDisplay::isPresent() const
{
    if (m_present) return *m_present;
    for (const auto& screen : m_screens.screens())
        if (screen.builtIn) return true;
    return false;
}
