#pragma once

#include "Orvane/Hardware/DisplayTargetPreference.h"
#include "Platform/MediaKeys/KeyEvent.h"
#include "Platform/MediaKeys/Keyboards.h"

#include <QList>

#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <set>

// What the key path needs to know of the world at the moment of a key event.
struct MediaKeyInputs {
    bool trusted = true;
    bool enableVolume = false;
    bool enableBrightness = false;
    bool canControlVolume = false;
    bool isUsingBetterDisplayBrightness = false;
    bool isSystemVolumeFeedbackEnabled = false;
    // Whether the desktop's settings program can show the pane of a key.
    std::function<bool(int keyType)> canOpenSettingsPane;
    // The keyboards of a keyboard type.
    std::function<QList<KeyboardInfo>(int keyboardType)> keyboards;
    // The display of the active space, if any.
    std::function<std::optional<quint32>()> activeSpaceDisplayID;
    // Whether the display a target resolves to exists and can change its brightness.
    std::function<bool(const DisplayTargetPreference&)> canChangeBrightness;
    // Whether a brightness key aimed at a target is ours at all (unset: always); a key
    // that is not passes, whatever its modifiers.
    std::function<bool(const DisplayTargetPreference&)> handlesBrightnessKey;
};

// One thing the key path asks its owner to do, in order.
struct MediaKeyAction {
    enum class Kind {
        stopMonitoring,      // trust is gone: stop once
        openSettingsPane,    // keyType names the pane
        volumeStep,          // delta, isRepeat
        toggleMute,
        brightnessStep,      // target, isFine, isRepeat, up or down by keyType
        releaseEdge,         // a key-up ends a rubber-band stretch
        playVolumeFeedback,
    };
    Kind kind = Kind::stopMonitoring;
    int keyType = -1;
    float delta = 0;
    bool isRepeat = false;
    bool isFine = false;
    DisplayTargetPreference target;

    static MediaKeyAction of(Kind kind, int keyType = -1)
    {
        MediaKeyAction a;
        a.kind = kind;
        a.keyType = keyType;
        return a;
    }
    bool operator==(const MediaKeyAction&) const = default;
};

struct MediaKeyDecision {
    bool swallow = false;
    QList<MediaKeyAction> actions;
};

// How a volume key was pressed: its first and latest key-down, its repeats, and
// whether Shift (without Option) inverts the feedback rule for this press.
struct VolumeKeyPressState {
    double downTimestamp = 0;
    double lastDownTimestamp = 0;
    int repeatCount = 0;
    bool shouldInvertFeedback = false;
    bool operator==(const VolumeKeyPressState&) const = default;
};

struct BrightnessKeyPressState {
    double timestamp = 0;
    DisplayTargetPreference targetPreference;
    bool operator==(const BrightnessKeyPressState&) const = default;
};

// The key path's decisions, free of any device: an event and the world's state go
// in; whether the event is swallowed and what to do come out. It keeps the little
// state that depends on how keys were pressed.
class MediaKeyPath {
public:
    static constexpr float normalStep = 0.0625f;
    static constexpr float fineStep = 0.015625f;
    static constexpr double volumeFeedbackTapMaxDuration = 0.5;
    static constexpr double volumeFeedbackStalePressResetInterval = 1.0;
    static constexpr double keyboardBrightnessMinimumApplyInterval = 0.075;

    MediaKeyDecision handle(const KeyEvent& event, const MediaKeyInputs& inputs);
    // Whether the first key-down of a key with these modifiers would be swallowed,
    // without changing any state: the key sources hold exactly these combinations.
    static bool wouldSwallowFirstDown(KeyEvent::Kind kind, int code, const KeyModifiers& modifiers,
                                      const MediaKeyInputs& inputs);

    static DisplayTargetPreference resolveTargetPreference(const KeyEvent& event, bool unidentifiedKeyboardIsExternal,
                                                           bool control, const MediaKeyInputs& inputs);
    // The target of a key from a built-in or an external keyboard.
    static DisplayTargetPreference targetFor(bool externalKeyboard, bool control, const MediaKeyInputs& inputs);
    // Internal, external, or none when unknown or when both kinds share the type.
    static std::optional<DisplayTargetPreference> keyboardTargetPreference(const QList<KeyboardInfo>& keyboards);
    static bool isInternalKeyboard(const KeyboardInfo& keyboard);

    void resetBrightnessKeyState();
    void clearQueuedRevokedPermissionStop() { hasQueuedRevokedPermissionStop = false; }

    // Press records.
    std::map<int, VolumeKeyPressState> volumeKeyPressState;
    std::optional<BrightnessKeyPressState> lastBrightnessKeyPressState() const;
    std::set<int> activeBrightnessKeys() const;
    bool hasQueuedRevokedPermissionStop = false;

private:
    MediaKeyDecision handleAuxiliary(const KeyEvent& event, const MediaKeyInputs& inputs);
    MediaKeyDecision handleKeyCode(const KeyEvent& event, const MediaKeyInputs& inputs);
    bool perform(int keyType, bool isDown, bool isUp, bool isRepeat, const DisplayTargetPreference& target, bool isFine,
                 bool invertFeedback, double timestamp, const MediaKeyInputs& inputs, QList<MediaKeyAction>& actions);
    void recordVolumeKeyDown(int keyType, bool invertFeedback, double timestamp);
    bool shouldPlayVolumeFeedback(int keyType, double timestamp, const MediaKeyInputs& inputs);
    bool isBrightnessRepeatThrottled(int keyType, double timestamp);
    void trackBrightnessKey(int keyType, bool isDown, bool isRepeat, bool isUp);

    // Guards the brightness records, which the display utility's reports also read.
    mutable std::mutex m_brightnessKeyStateLock;
    std::set<int> m_activeBrightnessKeys;
    std::map<int, double> m_lastKeyboardBrightnessApplyTimestamps;
    std::optional<BrightnessKeyPressState> m_lastBrightnessKeyPressState;
};
