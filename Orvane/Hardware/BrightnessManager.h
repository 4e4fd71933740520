#pragma once

#include "Runtime/Observable.h"

#include <QObject>

#include <optional>

class Screens;
class WindowSpaces;

// Display brightness. So far it only knows which display the brightness keys
// act on; reading and changing the level arrives with the hardware controls.
class BrightnessManager : public QObject {
    Q_OBJECT
    Q_PROPERTY(double currentBrightness READ currentBrightness NOTIFY currentBrightnessChanged)
    Q_PROPERTY(bool shouldShowExternalDisplaySymbol READ shouldShowExternalDisplaySymbol NOTIFY shouldShowExternalDisplaySymbolChanged)
public:
    BrightnessManager(Screens& screens, WindowSpaces& spaces, QObject* parent = nullptr);
    static BrightnessManager& shared();

    double currentBrightness() const { return m_currentBrightness.value(); }
    bool shouldShowExternalDisplaySymbol() const { return m_shouldShowExternalDisplaySymbol.value(); }
    std::optional<quint32> targetDisplayID() const { return m_targetDisplayID; }

    // Resolves the display the keys act on (the given one, else the display of
    // the active space, else the main display) and reads what it can of it.
    void refresh(std::optional<quint32> displayID);
    // The brightness keys may be handled: enabled, and allowed while a Focus is on or the screen is locked.
    bool isAllowed() const;

    // Reports of the display utility of another maker.
    enum class DisplayTargetKind { display, automatic, internalDisplay, externalDisplay };
    // Which display a brightness step aims at (`displayID` for `display`).
    struct DisplayTargetPreference {
        DisplayTargetKind kind = DisplayTargetKind::automatic;
        quint32 displayID = 0;
        bool operator==(const DisplayTargetPreference&) const = default;
    };
    // A brightness level the utility reported (not clamped by the caller), shown as the brightness HUD.
    void handleDisplayUtilityBrightness(std::optional<quint32> displayID, std::optional<QString> displayUUID,
                                        std::optional<DisplayTargetPreference> target, bool recentKeyPress, float level);

signals:
    void currentBrightnessChanged();
    void shouldShowExternalDisplaySymbolChanged();

private:
    Screens& m_screens;
    WindowSpaces& m_spaces;
    std::optional<quint32> m_targetDisplayID;
    Observable<double> m_currentBrightness{this, &BrightnessManager::currentBrightnessChanged, 0.0};
    Observable<bool> m_shouldShowExternalDisplaySymbol{this, &BrightnessManager::shouldShowExternalDisplaySymbolChanged,
                                                       false};
};
