#pragma once

#include "Orvane/Status/FocusManager.h"
#include "Orvane/UI/Controls/DropdownMenuItem.h"

#include <QList>
#include <QString>

#include <optional>

// One choice of the Focus pane's mode picker: any Focus mode, or one mode.
// Its identity is the mode's identifier alone.
struct FocusWaveformOption {
    enum class Kind { mode, any };
    Kind kind = Kind::any;
    FocusManager::FocusMode mode;   // for `mode`

    static FocusWaveformOption any() { return {}; }
    static FocusWaveformOption of(const FocusManager::FocusMode& mode) { return {Kind::mode, mode}; }

    bool operator==(const FocusWaveformOption& other) const
    {
        return kind == other.kind && (kind == Kind::any || mode.identifier == other.mode.identifier);
    }

    // "common.any" resolved, the raw name unchanged, the name key resolved, or empty.
    QString title() const;
    // What the setting stores: none for `any`, else the identifier.
    std::optional<QString> storedIdentifier() const;

    // The stored identifier as an option: the first mode with it, else `any`
    // (an unknown identifier reads as `any` and stays stored).
    static FocusWaveformOption selection(const std::optional<QString>& stored,
                                         const QList<FocusManager::FocusMode>& modes);
    // `any`, then a separator and the modes in list order when there are any.
    static QList<DropdownMenuItem> menu(const QList<FocusManager::FocusMode>& modes);

    // How QML carries an option: "any" or "mode:<identifier>".
    QString token() const;
    static std::optional<QString> identifierOfToken(const QString& token);
};

size_t qHash(const FocusWaveformOption& option, size_t seed = 0);
