#pragma once

#include "Orvane/UI/Containers/ExposeFilter.h"

#include <QPointer>
#include <QRectF>
#include <QRegion>
#include <QTransform>
#include <QQuickView>

#include <optional>

class DrawnShape;
class NotchController;
class QQmlComponent;
class QQmlIncubator;

// The window that draws the notch and takes the pointer over it. Frameless,
// never focused, above every other window and out of the taskbar; clicks
// outside the notch fall through to the windows below (see the controller's
// pointer mask).
class NotchPanel final : public QQuickView {
    Q_OBJECT
public:
    // How the notch view is built: at once, or a few milliseconds a turn while the
    // panel waits unshown (its view is complete once `finishBuilding` returns).
    enum class Build { atOnce, inSlices };
    explicit NotchPanel(NotchController* controller, Build build = Build::atOnce);
    ~NotchPanel() override;

    // Completes a view still being built in slices, in this turn.
    void finishBuilding();

    // Held weakly: the panel never keeps its controller alive.
    QPointer<NotchController> notchController;

    // Lets every click through (`region` empty) or only those outside `region` (in
    // the panel's own coordinates).
    void setPointerRegion(const QRegion& region);
    bool isTransparentForPointer() const;

protected:
    bool event(QEvent* event) override;
    void exposeEvent(QExposeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    class ViewIncubator;
    void buildInSlices();
    void incubateView();
    void takeBuiltView(QObject* view);
    void buildAtOnce();

    void clearExposedAreas();
    void logPresentedFrames();
    // The window takes the pointer only within the pointer region (its input shape),
    // and within what it draws where it is shaped to that.
    void applyInputShape();
    QRegion drawnOutline();

    DrawnShape* m_shape = nullptr;
    QRegion m_pointerRegion;
    std::optional<QRegion> m_inputShape;   // as last given to the server
    QPointer<QQuickItem> m_fill;
    QQmlComponent* m_component = nullptr;   // while the view is built in slices
    std::unique_ptr<QQmlIncubator> m_incubator;
    ExposeFilter m_exposeFilter;
    bool m_drawnOnce = false;   // the native window has had its first frame
    // The outline is read every frame while the window is shaped; it is built again
    // only when the shape or its place in the window changed.
    struct OutlineKey {
        int style = -1;
        double topCornerRadius = 0, bottomCornerRadius = 0;
        QRectF bodyRect;
        QTransform toWindow;
        bool operator==(const OutlineKey&) const = default;
    };
    std::optional<OutlineKey> m_outlineKey;
    QRegion m_outline;
};
