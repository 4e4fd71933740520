#pragma once

#include "Platform/UserAccounts/UserAccounts.h"

#include <QString>

#include <optional>

// Registers the simulator's SetLoginWindow and SetUserAccounts and the "lock" State key.
void installLockSimulator();

namespace LockSimulator {
struct LoginWindowState {
    std::optional<QString> preferences;
    bool hangs = false;
    bool touchID = false;
};
// Both return none with the reason (naming the field) in *error.
std::optional<LoginWindowState> parseLoginWindow(const QString& json, QString* error);
std::optional<QList<UserRecord>> parseUserAccounts(const QString& json, QString* error);
constexpr qsizetype longestPreferences = 1024 * 1024;
constexpr qsizetype mostAccounts = 10000;
}
