#pragma once

#include <QJsonArray>

class QWindow;

// Registers the simulator's RunCommand and the "onboarding" State key.
void installOnboardingSimulator();

// A window's named buttons for the "windows" State entries: each button with an
// object name, its title, whether it takes clicks and its frame in screen points.
QJsonArray windowControls(QWindow* window);
