#pragma once

#include "Platform/Platform.h"

#include <QHash>
#include <QObject>

#include <functional>
#include <memory>
#include <optional>

class Screens;

// Reads and changes a display's brightness, and reports changes made by anyone.
// Levels are 0...1; a status of 0 means success.
class DisplayBrightness : public QObject {
    Q_OBJECT
public:
    using Done = std::function<void(int status)>;

    virtual bool canChangeBrightness(quint32 displayID) const = 0;
    // The current level; 0 when it cannot be read.
    virtual float brightness(quint32 displayID) const = 0;
    // The system's step for one brightness key; none when the system has none.
    virtual std::optional<float> brightnessIncrement(quint32) const { return std::nullopt; }
    // Moves the level by `delta` as a short animation; `done` runs on the main thread.
    virtual void setBrightnessSmooth(quint32 displayID, float delta, Done done) = 0;
    // Sets the level at once; `done` runs on the main thread.
    virtual void setBrightness(quint32 displayID, float level, Done done) = 0;
    // Whether the desktop answers the brightness keys aimed at the displays this service
    // cannot change, so that such a key is its to handle.
    virtual bool desktopTakesKeysOfOtherDisplays() const { return false; }

    static std::unique_ptr<DisplayBrightness> create(Platform::Mode mode);

signals:
    // A display's brightness changed (hasLevel false: read it again).
    void brightnessChanged(quint32 displayID, bool hasLevel, double level);
};

// Per-display levels in memory, keyed by display UUID so that they survive a
// change of screens. A display not described yet starts at 0.5, changeable when built in.
class SimulatedDisplayBrightness final : public DisplayBrightness {
    Q_OBJECT
public:
    explicit SimulatedDisplayBrightness(Screens& screens);
    bool canChangeBrightness(quint32 displayID) const override;
    float brightness(quint32 displayID) const override;
    std::optional<float> brightnessIncrement(quint32) const override { return increment; }
    void setBrightnessSmooth(quint32 displayID, float delta, Done done) override;
    void setBrightness(quint32 displayID, float level, Done done) override;
    bool desktopTakesKeysOfOtherDisplays() const override { return desktopTakesOtherKeys; }

    // Another program sets a display's level (and whether it can change).
    void setDisplay(const QString& uuid, float level, std::optional<bool> canChange = std::nullopt);

    // Test controls: a failing write answers with this status.
    int smoothStatus = 0;
    int plainStatus = 0;
    std::optional<float> increment;
    bool desktopTakesOtherKeys = false;
    struct Write {
        quint32 displayID;
        bool smooth;
        float value;
    };
    QList<Write> writes;

private:
    struct Entry {
        float level = 0.5f;
        std::optional<bool> canChange;
    };
    QString uuidFor(quint32 displayID) const;
    bool isBuiltIn(quint32 displayID) const;
    Screens& m_screens;
    QHash<QString, Entry> m_entries;   // by upper-case UUID
};
