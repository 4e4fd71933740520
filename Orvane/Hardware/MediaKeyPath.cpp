#include "Orvane/Hardware/MediaKeyPath.h"

#include <QStringList>

namespace {
bool isBrightnessType(int keyType) { return keyType == KeyTypes::brightnessUp || keyType == KeyTypes::brightnessDown; }
bool isVolumeType(int keyType) { return keyType == KeyTypes::soundUp || keyType == KeyTypes::soundDown; }
bool isHandledType(int keyType) { return isVolumeType(keyType) || isBrightnessType(keyType) || keyType == KeyTypes::mute; }

std::optional<int> brightnessTypeForKeyCode(int code)
{
    if (code == KeyTypes::brightnessUpKeyCode || code == KeyTypes::fallbackBrightnessUpKeyCode) return KeyTypes::brightnessUp;
    if (code == KeyTypes::brightnessDownKeyCode || code == KeyTypes::fallbackBrightnessDownKeyCode)
        return KeyTypes::brightnessDown;
    return std::nullopt;
}

bool canOpenPane(const MediaKeyInputs& inputs, int keyType)
{
    return isHandledType(keyType) && (!inputs.canOpenSettingsPane || inputs.canOpenSettingsPane(keyType));
}

bool handlesBrightnessKey(const MediaKeyInputs& inputs, const DisplayTargetPreference& target)
{
    return !inputs.handlesBrightnessKey || inputs.handlesBrightnessKey(target);
}
}

// Keyboard identity

bool MediaKeyPath::isInternalKeyboard(const KeyboardInfo& keyboard)
{
    if (keyboard.builtIn.value_or(false)) return true;
    static const QStringList transports = {"builtin", "built-in", "fifo", "i2c", "spi", "spmi", "spu", "virtual"};
    if (transports.contains(keyboard.transport.toLower())) return true;
    static const QStringList fragments = {"internal keyboard", "keyboard / trackpad", "keyboard/trackpad",
                                          "virtualhidkeyboard", "virtual hid keyboard"};
    const QString product = keyboard.product.toLower();
    for (const QString& f : fragments)
        if (product.contains(f)) return true;
    return false;
}

std::optional<DisplayTargetPreference> MediaKeyPath::keyboardTargetPreference(const QList<KeyboardInfo>& keyboards)
{
    bool internal = false, external = false;
    for (const auto& k : keyboards) (isInternalKeyboard(k) ? internal : external) = true;
    if (internal && external) return std::nullopt;
    if (internal) return DisplayTargetPreference::internalDisplay();
    if (external) return DisplayTargetPreference::externalDisplay();
    return std::nullopt;
}

DisplayTargetPreference MediaKeyPath::resolveTargetPreference(const KeyEvent& event, bool unidentifiedKeyboardIsExternal,
                                                              bool control, const MediaKeyInputs& inputs)
{
    std::optional<DisplayTargetPreference> kind;
    if (event.keyboardType >= 1 && inputs.keyboards) kind = keyboardTargetPreference(inputs.keyboards(event.keyboardType));
    const bool external = kind ? kind->kind == DisplayTargetPreference::Kind::externalDisplay
                               : unidentifiedKeyboardIsExternal;
    return targetFor(external, control, inputs);
}

DisplayTargetPreference MediaKeyPath::targetFor(bool external, bool control, const MediaKeyInputs& inputs)
{
    if (!external) return control ? DisplayTargetPreference::externalDisplay() : DisplayTargetPreference::internalDisplay();
    if (control) return DisplayTargetPreference::internalDisplay();
    const auto active = inputs.activeSpaceDisplayID ? inputs.activeSpaceDisplayID() : std::nullopt;
    return active ? DisplayTargetPreference::display(*active) : DisplayTargetPreference::externalDisplay();
}

// Press records

std::optional<BrightnessKeyPressState> MediaKeyPath::lastBrightnessKeyPressState() const
{
    std::lock_guard lock(m_brightnessKeyStateLock);
    return m_lastBrightnessKeyPressState;
}

std::set<int> MediaKeyPath::activeBrightnessKeys() const
{
    std::lock_guard lock(m_brightnessKeyStateLock);
    return m_activeBrightnessKeys;
}

void MediaKeyPath::resetBrightnessKeyState()
{
    std::lock_guard lock(m_brightnessKeyStateLock);
    m_activeBrightnessKeys.clear();
    m_lastBrightnessKeyPressState.reset();
    m_lastKeyboardBrightnessApplyTimestamps.clear();
}

void MediaKeyPath::trackBrightnessKey(int keyType, bool isDown, bool isRepeat, bool isUp)
{
    if (!isBrightnessType(keyType)) return;
    std::lock_guard lock(m_brightnessKeyStateLock);
    if (isDown && !isRepeat) m_activeBrightnessKeys.insert(keyType);
    else if (isUp) m_activeBrightnessKeys.erase(keyType);
}

void MediaKeyPath::recordVolumeKeyDown(int keyType, bool invertFeedback, double timestamp)
{
    auto it = volumeKeyPressState.find(keyType);
    if (it != volumeKeyPressState.end() && timestamp - it->second.lastDownTimestamp <= volumeFeedbackStalePressResetInterval) {
        it->second.repeatCount += 1;
        it->second.lastDownTimestamp = timestamp;
        return;
    }
    volumeKeyPressState[keyType] = VolumeKeyPressState{timestamp, timestamp, 0, invertFeedback};
}

bool MediaKeyPath::shouldPlayVolumeFeedback(int keyType, double timestamp, const MediaKeyInputs& inputs)
{
    const auto it = volumeKeyPressState.find(keyType);
    if (it == volumeKeyPressState.end()) return false;
    const VolumeKeyPressState press = it->second;
    volumeKeyPressState.erase(it);
    const double held = timestamp - press.downTimestamp;
    const bool isTap = press.repeatCount == 0 && held <= volumeFeedbackTapMaxDuration;
    if (!isTap || !inputs.canControlVolume) return false;
    return press.shouldInvertFeedback != inputs.isSystemVolumeFeedbackEnabled;
}

bool MediaKeyPath::isBrightnessRepeatThrottled(int keyType, double timestamp)
{
    std::lock_guard lock(m_brightnessKeyStateLock);
    const auto it = m_lastKeyboardBrightnessApplyTimestamps.find(keyType);
    return it != m_lastKeyboardBrightnessApplyTimestamps.end()
        && timestamp - it->second < keyboardBrightnessMinimumApplyInterval;
}

// Decisions

MediaKeyDecision MediaKeyPath::handle(const KeyEvent& event, const MediaKeyInputs& inputs)
{
    MediaKeyDecision decision;
    if (!inputs.trusted) {
        // Without trust every key goes on to the desktop; the interception stops once.
        if (!hasQueuedRevokedPermissionStop) {
            hasQueuedRevokedPermissionStop = true;
            decision.actions.append(MediaKeyAction::of(MediaKeyAction::Kind::stopMonitoring));
        }
        return decision;
    }
    hasQueuedRevokedPermissionStop = false;
    return event.kind == KeyEvent::Kind::auxiliary ? handleAuxiliary(event, inputs) : handleKeyCode(event, inputs);
}

MediaKeyDecision MediaKeyPath::handleAuxiliary(const KeyEvent& event, const MediaKeyInputs& inputs)
{
    MediaKeyDecision decision;
    const int keyType = event.code;
    const bool isRepeat = event.phase == KeyPhase::repeat;
    const bool isDown = event.phase == KeyPhase::down || isRepeat;
    const bool isUp = event.phase == KeyPhase::up;
    const KeyModifiers& m = event.modifiers;
    const auto target = resolveTargetPreference(event, false, m.control, inputs);

    trackBrightnessKey(keyType, isDown, isRepeat, isUp);
    if (m.command) return decision;
    if (isBrightnessType(keyType) && !handlesBrightnessKey(inputs, target)) return decision;
    if (isBrightnessType(keyType) && m.control
        && !(inputs.canChangeBrightness && inputs.canChangeBrightness(target)))
        return decision;
    if (isDown && !isRepeat && m.option && !m.shift && canOpenPane(inputs, keyType)) {
        decision.actions.append(MediaKeyAction::of(MediaKeyAction::Kind::openSettingsPane, keyType));
        decision.swallow = true;
        return decision;
    }
    decision.swallow = perform(keyType, isDown, isUp, isRepeat, target, m.option && m.shift, m.shift && !m.option,
                               event.timestamp, inputs, decision.actions);
    return decision;
}

MediaKeyDecision MediaKeyPath::handleKeyCode(const KeyEvent& event, const MediaKeyInputs& inputs)
{
    MediaKeyDecision decision;
    const auto type = brightnessTypeForKeyCode(event.code);
    if (!type) return decision;
    const int keyType = *type;
    const bool isRepeat = event.phase == KeyPhase::repeat;
    const bool isDown = event.phase != KeyPhase::up;
    const KeyModifiers& m = event.modifiers;
    const auto target = resolveTargetPreference(event, true, m.control, inputs);

    trackBrightnessKey(keyType, isDown, isRepeat, !isDown);
    if (m.command) return decision;
    if (!handlesBrightnessKey(inputs, target)) return decision;
    if (m.control && !(inputs.canChangeBrightness && inputs.canChangeBrightness(target))) return decision;
    const bool isFine = m.option && m.shift;

    bool handled = false;
    if (isDown && !isRepeat) {
        if (m.option && !m.shift && canOpenPane(inputs, keyType)) {
            decision.actions.append(MediaKeyAction::of(MediaKeyAction::Kind::openSettingsPane, keyType));
            decision.swallow = true;
            return decision;
        }
        handled = perform(keyType, true, false, false, target, isFine, false, event.timestamp, inputs, decision.actions);
    } else if (!isDown) {
        decision.swallow = perform(keyType, false, true, false, target, isFine, false, event.timestamp, inputs,
                                   decision.actions);
        return decision;
    } else {
        // A repeat closer than the minimum interval to the last handled one makes no step.
        if (isBrightnessRepeatThrottled(keyType, event.timestamp)) {
            decision.swallow = true;
            return decision;
        }
        handled = perform(keyType, true, false, true, target, isFine, false, event.timestamp, inputs, decision.actions);
    }
    if (handled) {
        std::lock_guard lock(m_brightnessKeyStateLock);
        m_lastKeyboardBrightnessApplyTimestamps[keyType] = event.timestamp;
    }
    decision.swallow = handled;
    return decision;
}

bool MediaKeyPath::perform(int keyType, bool isDown, bool isUp, bool isRepeat, const DisplayTargetPreference& target,
                           bool isFine, bool invertFeedback, double timestamp, const MediaKeyInputs& inputs,
                           QList<MediaKeyAction>& actions)
{
    if (isVolumeType(keyType)) {
        if (!inputs.enableVolume || !inputs.canControlVolume) return false;
        if (isDown) {
            recordVolumeKeyDown(keyType, invertFeedback, timestamp);
            const float step = isFine ? fineStep : normalStep;
            MediaKeyAction a = MediaKeyAction::of(MediaKeyAction::Kind::volumeStep, keyType);
            a.delta = keyType == KeyTypes::soundUp ? step : -step;
            a.isRepeat = isRepeat;
            a.isFine = isFine;
            actions.append(a);
        } else if (isUp) {
            if (shouldPlayVolumeFeedback(keyType, timestamp, inputs))
                actions.append(MediaKeyAction::of(MediaKeyAction::Kind::playVolumeFeedback, keyType));
            actions.append(MediaKeyAction::of(MediaKeyAction::Kind::releaseEdge, keyType));
        }
        return true;
    }
    if (isBrightnessType(keyType)) {
        if (!inputs.enableBrightness) return false;
        if (isDown && !isRepeat) {
            std::lock_guard lock(m_brightnessKeyStateLock);
            m_lastBrightnessKeyPressState = BrightnessKeyPressState{timestamp, target};
        }
        if (inputs.isUsingBetterDisplayBrightness) return false;
        if (isDown) {
            const bool active = activeBrightnessKeys().count(keyType) > 0;
            if (!isRepeat || active) {
                MediaKeyAction a = MediaKeyAction::of(MediaKeyAction::Kind::brightnessStep, keyType);
                a.isRepeat = isRepeat;
                a.isFine = isFine;
                a.target = target;
                actions.append(a);
            }
        } else if (isUp) {
            actions.append(MediaKeyAction::of(MediaKeyAction::Kind::releaseEdge, keyType));
        }
        return true;
    }
    if (keyType == KeyTypes::mute) {
        if (!inputs.enableVolume || !inputs.canControlVolume) return false;
        if (isDown && !isRepeat) actions.append(MediaKeyAction::of(MediaKeyAction::Kind::toggleMute, keyType));
        return true;
    }
    return false;
}

bool MediaKeyPath::wouldSwallowFirstDown(KeyEvent::Kind kind, int code, const KeyModifiers& m, const MediaKeyInputs& inputs)
{
    if (!inputs.trusted || m.command) return false;
    int keyType = code;
    KeyEvent probe;
    probe.kind = kind;
    probe.code = code;
    probe.modifiers = m;
    if (kind == KeyEvent::Kind::keyCode) {
        const auto type = brightnessTypeForKeyCode(code);
        if (!type) return false;
        keyType = *type;
    }
    if (!isHandledType(keyType)) return false;
    // One grab holds the key of every keyboard: it is held only when no keyboard's key
    // is left to the desktop.
    if (isBrightnessType(keyType)
        && !(handlesBrightnessKey(inputs, targetFor(false, m.control, inputs))
             && handlesBrightnessKey(inputs, targetFor(true, m.control, inputs))))
        return false;
    if (isBrightnessType(keyType) && m.control) {
        const auto target = resolveTargetPreference(probe, kind == KeyEvent::Kind::keyCode, true, inputs);
        if (!(inputs.canChangeBrightness && inputs.canChangeBrightness(target))) return false;
    }
    if (m.option && !m.shift && canOpenPane(inputs, keyType)) return true;
    if (isBrightnessType(keyType)) return inputs.enableBrightness && !inputs.isUsingBetterDisplayBrightness;
    return inputs.enableVolume && inputs.canControlVolume;
}
