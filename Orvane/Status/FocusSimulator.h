#pragma once

#include <QJsonObject>
#include <QString>
#include <optional>

// The simulator control's SetFocus, SetDoNotDisturb, PostSystemEvent and
// SetSessionLocked, and its State key "focus".
void installFocusSimulator();

namespace FocusSimulator {
// The Focus daemon's line for a SetFocus argument, or the reason it is refused.
struct Line {
    QString text;
    QString error;
};
Line daemonLine(const QString& json);
}
