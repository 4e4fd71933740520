#pragma once

#include <QPointer>
#include <QRegion>
#include <QQuickView>

#include <optional>

class NotchController;

// The window that draws the notch and takes the pointer over it. Frameless,
// never focused, above every other window and out of the taskbar; clicks
// outside the notch fall through to the windows below (see the controller's
// pointer mask).
class NotchPanel final : public QQuickView {
    Q_OBJECT
public:
    explicit NotchPanel(NotchController* controller);
    ~NotchPanel() override;

    // Held weakly: the panel never keeps its controller alive.
    QPointer<NotchController> notchController;

    // Lets every click through (`region` empty) or only those outside `region` (in
    // the panel's own coordinates).
    void setPointerRegion(const QRegion& region);
    bool isTransparentForPointer() const;

protected:
    bool event(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    void clearExposedAreas();
    void logPresentedFrames();
    // The window takes the pointer only within the pointer region (its input shape).
    // Without a compositing manager a transparent pixel shows black, so the window
    // is also shaped to the notch as drawn, frame by frame.
    void followCompositing();
    void applyShapes();
    QRegion drawnOutline();

    bool m_shapedToOutline = false;
    QRegion m_pointerRegion;
    // As last given to the server; reset when a new native window has none.
    std::optional<std::optional<QRegion>> m_boundingShape;
    std::optional<QRegion> m_inputShape;
    QPointer<QQuickItem> m_fill;
};
