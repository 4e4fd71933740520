// Pointer tracking at the top screen edge and the notch's context menu.
// Not built yet: no monitor is installed and the operations do nothing.
#include "Orvane/Notch/NotchController.h"

void NotchController::installTopEdgeMonitors() {}

void NotchController::removeTopEdgeMonitors() { topEdgePressStarted = false; }

QRectF NotchController::topEdgeRegion() const { return {}; }

QRectF NotchController::contextMenuRegion() const { return {}; }

void NotchController::pressTopEdge() {}

void NotchController::releaseTopEdge() {}

bool NotchController::handleTopEdgeMouseUp(const QPointF&) { return false; }

bool NotchController::handleTopEdgeRightMouseDown(const QPointF&) { return false; }

void NotchController::showContextMenu(const QPointF&) {}

void NotchController::openSettingsFromMenu() {}
