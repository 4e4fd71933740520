#pragma once

#include <QPointF>
#include <QPointer>
#include <QWindow>

#include <cstdint>

// Event types, by the numbers the notch's monitors compare against.
enum class InputEventType : int {
    leftMouseDown = 1,
    leftMouseUp = 2,
    rightMouseDown = 3,
    rightMouseUp = 4,
    mouseMoved = 5,
    leftMouseDragged = 6,
    scrollWheel = 22,
};

// Masks are 1 << type.
using InputEventMask = std::uint64_t;
constexpr InputEventMask maskFor(InputEventType type) { return InputEventMask(1) << int(type); }
constexpr InputEventMask leftRightMouseMask =
    maskFor(InputEventType::leftMouseDown) | maskFor(InputEventType::leftMouseUp) | maskFor(InputEventType::rightMouseDown);
constexpr InputEventMask scrollWheelMask = maskFor(InputEventType::scrollWheel);
constexpr InputEventMask mouseMovedMask = maskFor(InputEventType::mouseMoved) | maskFor(InputEventType::leftMouseDragged);

// Scroll phases, compared by raw value.
enum class EventPhase : int { none = 0, began = 1, stationary = 2, changed = 4, ended = 8, cancelled = 16, mayBegin = 32 };

struct InputEvent {
    InputEventType type = InputEventType::mouseMoved;
    QPointF location;                  // model coordinates (points, origin bottom-left, y up)
    double timestamp = 0;              // scheduler seconds
    int clickCount = 1;
    // Scrolling.
    double scrollingDeltaX = 0;
    double scrollingDeltaY = 0;
    bool hasPreciseScrollingDeltas = false;
    EventPhase phase = EventPhase::none;
    EventPhase momentumPhase = EventPhase::none;
    bool isDirectionInvertedFromDevice = false;
    // The application's window the event was addressed to; null for other applications' events.
    // Weak, because global monitors see the event on a later turn, when the window may be gone.
    QPointer<QWindow> window;
};
