#pragma once

#include <QObject>

// The sense of a two-finger swipe over the notch, and of the media-key stretch.
namespace NotchSwipeDirectionNS {
Q_NAMESPACE
enum class NotchSwipeDirection { left, right, up, down };
Q_ENUM_NS(NotchSwipeDirection)
}
using NotchSwipeDirectionNS::NotchSwipeDirection;

const char* caseName(NotchSwipeDirection direction);
