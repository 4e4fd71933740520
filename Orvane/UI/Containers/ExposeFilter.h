#pragma once

#include <QQuickWindow>

// Qt answers every expose with a frame drawn at once while the main thread waits.
// A window whose shape or size changes while it stays exposed (the notch growing
// without a compositing manager, onboarding pages resizing their shared window)
// is answered with an expose each time, and the next frame draws the uncovered
// area anyway: while the window stays exposed, an expose only asks for that frame.
// Becoming exposed or hidden still reaches the render loop.
class ExposeFilter {
public:
    // Whether the window's expose event goes on to the render loop; if not, a frame
    // has been asked for.
    bool passes(QQuickWindow& window)
    {
        if (m_exposed && window.isExposed()) {
            window.update();
            return false;
        }
        m_exposed = window.isExposed();
        return true;
    }
    // A new native window is exposed afresh.
    void surfaceCreated() { m_exposed = false; }
    // As last told to the render loop.
    bool exposed() const { return m_exposed; }

private:
    bool m_exposed = false;
};
