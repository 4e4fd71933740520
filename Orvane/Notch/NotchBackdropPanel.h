#pragma once

#include <QPointer>
#include <QQuickView>

class NotchController;

// The window under the notch panel that carries the notch's backdrop content.
// It never takes the pointer.
class NotchBackdropPanel final : public QQuickView {
    Q_OBJECT
public:
    explicit NotchBackdropPanel(NotchController* controller);
    ~NotchBackdropPanel() override;

    // Shows the panel under `above` (the notch panel, raised again over it). Its
    // shade is translucent by design: without a compositing manager it could only be
    // an opaque block, so the panel then stays unmapped until one runs.
    void present(QWindow* above);
    void withdraw();

private:
    void follow();

    bool m_presented = false;
    QPointer<QWindow> m_above;
};
