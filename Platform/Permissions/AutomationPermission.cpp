#include "Platform/Permissions/AutomationPermission.h"

std::unique_ptr<AutomationPermission> AutomationPermission::create(Platform::Mode)
{
    return std::make_unique<AutomationPermission>();
}

int AutomationPermission::determinePermission(const QString& bundleIdentifier, bool)
{
    std::lock_guard lock(m_mutex);
    m_asked.append(bundleIdentifier);
    return m_answers.value(bundleIdentifier, m_default);
}

void AutomationPermission::setAnswer(const QString& bundleIdentifier, int status)
{
    std::lock_guard lock(m_mutex);
    m_answers.insert(bundleIdentifier, status);
}

void AutomationPermission::setDefaultAnswer(int status)
{
    std::lock_guard lock(m_mutex);
    m_default = status;
}

QStringList AutomationPermission::asked() const
{
    std::lock_guard lock(m_mutex);
    return m_asked;
}
