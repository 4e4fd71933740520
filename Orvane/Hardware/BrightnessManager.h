#pragma once

#include "Orvane/Hardware/DisplayTargetPreference.h"
#include "Runtime/Observable.h"
#include "Runtime/TaskHandle.h"

#include <QHash>
#include <QObject>
#include <QPointer>

#include <functional>
#include <optional>

class DisplayBrightness;
class NotchCoordinator;
class Scheduler;
class Screens;
class SettingsStore;
class WindowSpaces;

// Display brightness: the level of the display a key aims at, changed at once
// from a local target and written to the display shortly after, so that a burst
// of presses makes one smooth change; and the brightness heads-up display on
// the notch of the display that was changed.
class BrightnessManager : public QObject {
    Q_OBJECT
    Q_PROPERTY(double currentBrightness READ currentBrightness NOTIFY currentBrightnessChanged)
    Q_PROPERTY(bool shouldShowExternalDisplaySymbol READ shouldShowExternalDisplaySymbol NOTIFY shouldShowExternalDisplaySymbolChanged)
public:
    using DisplayTargetPreference = ::DisplayTargetPreference;

    static constexpr double brightnessWriteCoalescingDelay = 0.008;
    static constexpr double localBrightnessCallbackSuppressionDuration = 0.45;
    static constexpr float fallbackNormalMediaKeyStep = 0.0625f;
    static constexpr float fineMediaKeyStepScale = 0.25f;
    static constexpr double edgeDuration = 1.0;

    BrightnessManager(Screens& screens, WindowSpaces& spaces, DisplayBrightness& displays, SettingsStore& settings,
                      Scheduler& scheduler, QObject* parent = nullptr);
    BrightnessManager(Screens& screens, WindowSpaces& spaces, QObject* parent = nullptr);
    static BrightnessManager& shared();

    double currentBrightness() const { return m_currentBrightness.value(); }
    bool shouldShowExternalDisplaySymbol() const { return m_shouldShowExternalDisplaySymbol.value(); }
    std::optional<quint32> targetDisplayID() const { return m_observedDisplayID; }
    std::optional<quint32> observedDisplayID() const { return m_observedDisplayID; }

    bool isAllowed() const;
    // Re-reads the target display and follows its changes.
    void refresh(const DisplayTargetPreference& target);
    // No display: the automatic choice.
    void refresh(std::optional<quint32> displayID);
    float mediaKeyStep(const DisplayTargetPreference& target, bool fine) const;
    // One key step; true when it was made at the end of the range and allowEdge is set.
    bool adjustBrightness(const DisplayTargetPreference& target, bool useEdgeDuration, bool allowEdge, float delta);
    void handleExternalBrightnessChange(std::optional<quint32> displayID, std::optional<QString> displayUUID,
                                        std::optional<DisplayTargetPreference> target, bool recentKeyPress, float level);
    std::optional<quint32> resolveTargetDisplay(const DisplayTargetPreference& target) const;
    bool canChangeBrightness(const DisplayTargetPreference& target) const;
    // Whether a brightness key aimed at this target is ours. Where the desktop takes the
    // keys of the displays we cannot change, a key aimed at one of them is left to it.
    bool handlesKeyAimedAt(const DisplayTargetPreference& target) const;
    // Presents the HUD for a change another program made after a key the desktop kept.
    void showHUDForObservedKey(const DisplayTargetPreference& target);

    // Whether the display utility supplies the levels (its reports then replace the display's own).
    std::function<bool()> isUsingDisplayUtility = [] { return false; };
    void setCoordinator(NotchCoordinator* coordinator) { m_coordinator = coordinator; }

    // For tests.
    std::optional<float> localTarget(quint32 displayID) const;
    std::optional<float> actualBrightness(quint32 displayID) const;

signals:
    void currentBrightnessChanged();
    void shouldShowExternalDisplaySymbolChanged();
    // A display reported a change of its level (after the tables were updated).
    void displayChangeNotified(quint32 displayID);

private:
    float brightnessForDisplay(quint32 displayID);
    void updateBrightnessState(float level);
    void scheduleBrightnessWrite(quint32 displayID, float level);
    void writeBrightness(quint32 displayID, float level, quint64 generation);
    void recordWrittenBrightness(quint32 displayID, float level);
    void rereadAfterFailedWrite(quint32 displayID, float level, quint64 generation);
    void registerBrightnessObserver(std::optional<quint32> displayID);
    void handleBrightnessChangeNotification(quint32 displayID, std::optional<float> level);
    bool isCallbackSuppressed(quint32 displayID) const;
    QList<quint32> controllableDisplayIDs() const;
    std::optional<quint32> firstExternalControllableDisplayID() const;
    // The display a target means, whether it can change or not.
    std::optional<quint32> aimedDisplay(const DisplayTargetPreference& target) const;
    bool isBuiltIn(quint32 displayID) const;
    std::optional<QString> displayUUID(quint32 displayID) const;
    void presentHUD(bool useEdgeDuration, bool atEdge, std::optional<QString> displayUUID, bool ignoreClosingWindow,
                    std::optional<double> duration = std::nullopt);
    NotchCoordinator& coordinator() const;

    Screens& m_screens;
    WindowSpaces& m_spaces;
    DisplayBrightness& m_displays;
    SettingsStore& m_settings;
    Scheduler& m_scheduler;
    NotchCoordinator* m_coordinator = nullptr;
    std::optional<quint32> m_observedDisplayID;
    TaskHandle m_brightnessWriteTask;
    quint64 m_writeGeneration = 0;
    QHash<quint32, float> m_actualBrightnessByDisplayID;
    QHash<quint32, float> m_localBrightnessTargetByDisplayID;
    QHash<quint32, double> m_localBrightnessCallbackSuppressionDeadlines;
    Observable<double> m_currentBrightness{this, &BrightnessManager::currentBrightnessChanged, 1.0};
    Observable<bool> m_shouldShowExternalDisplaySymbol{this, &BrightnessManager::shouldShowExternalDisplaySymbolChanged,
                                                       false};
};

// Registers the simulator's SetBrightness and SetDisplayBrightness, and the State key "brightness".
void installBrightnessSimulator();
