#pragma once

#include <QPointer>

class NotchController;

// The swipe configuration, built afresh from the controller for every swipe step.
struct NotchSwipes {
    QPointer<NotchController> controller;
};
