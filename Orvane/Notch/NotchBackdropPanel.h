#pragma once

#include <QQuickView>

class NotchController;

// The window under the notch panel that carries the notch's backdrop content.
// It never takes the pointer.
class NotchBackdropPanel final : public QQuickView {
    Q_OBJECT
public:
    explicit NotchBackdropPanel(NotchController* controller);
    ~NotchBackdropPanel() override;
};
