#include "Platform/DisplayBrightness/DisplayBrightness.h"

#include "Platform/DisplayBrightness/BacklightBrightness.h"
#include "Platform/Screens/Screens.h"

#include <algorithm>
#include <cmath>

std::unique_ptr<DisplayBrightness> DisplayBrightness::create(Platform::Mode mode)
{
    if (mode == Platform::Mode::simulated)
        return std::make_unique<SimulatedDisplayBrightness>(Platform::current().get<Screens>());
    return std::make_unique<BacklightBrightness>(Platform::current().get<Screens>());
}

SimulatedDisplayBrightness::SimulatedDisplayBrightness(Screens& screens) : m_screens(screens) {}

QString SimulatedDisplayBrightness::uuidFor(quint32 displayID) const
{
    for (const auto& s : m_screens.screens())
        if (s.displayID == displayID) return s.uuid.toUpper();
    return {};
}

bool SimulatedDisplayBrightness::isBuiltIn(quint32 displayID) const
{
    for (const auto& s : m_screens.screens())
        if (s.displayID == displayID) return s.builtIn;
    return false;
}

bool SimulatedDisplayBrightness::canChangeBrightness(quint32 displayID) const
{
    const QString uuid = uuidFor(displayID);
    if (uuid.isEmpty()) return false;
    const auto it = m_entries.constFind(uuid);
    if (it != m_entries.constEnd() && it->canChange) return *it->canChange;
    return isBuiltIn(displayID);
}

float SimulatedDisplayBrightness::brightness(quint32 displayID) const
{
    const QString uuid = uuidFor(displayID);
    if (uuid.isEmpty()) return 0;
    return m_entries.value(uuid).level;
}

void SimulatedDisplayBrightness::setBrightnessSmooth(quint32 displayID, float delta, Done done)
{
    writes.append({displayID, true, delta});
    if (smoothStatus != 0 || !canChangeBrightness(displayID)) {
        if (done) done(smoothStatus != 0 ? smoothStatus : -1);
        return;
    }
    auto& entry = m_entries[uuidFor(displayID)];
    entry.level = std::clamp(entry.level + delta, 0.0f, 1.0f);
    // The display echoes the change as it would for any writer.
    emit brightnessChanged(displayID, true, entry.level);
    if (done) done(0);
}

void SimulatedDisplayBrightness::setBrightness(quint32 displayID, float level, Done done)
{
    writes.append({displayID, false, level});
    if (plainStatus != 0 || !canChangeBrightness(displayID)) {
        if (done) done(plainStatus != 0 ? plainStatus : -1);
        return;
    }
    auto& entry = m_entries[uuidFor(displayID)];
    entry.level = std::clamp(level, 0.0f, 1.0f);
    emit brightnessChanged(displayID, true, entry.level);
    if (done) done(0);
}

void SimulatedDisplayBrightness::setDisplay(const QString& uuid, float level, std::optional<bool> canChange)
{
    auto& entry = m_entries[uuid.toUpper()];
    entry.level = std::isnan(level) ? 0.0f : std::clamp(level, 0.0f, 1.0f);
    if (canChange) entry.canChange = canChange;
    for (const auto& s : m_screens.screens())
        if (s.uuid.compare(uuid, Qt::CaseInsensitive) == 0) emit brightnessChanged(s.displayID, true, entry.level);
}
