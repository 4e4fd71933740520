#pragma once

#include <QColor>

namespace Desktop {

// Paints the display's desktop one colour, for a compositing manager too: it reads
// the desktop from the root window's background pixmap properties, not from the
// root window's own background. The pixmap lives as long as the test program.
bool paint(const QColor& colour);

} // namespace Desktop
