#include "Orvane/Notch/NotchPanel.h"

#include "Orvane/App/AppEngine.h"
#include "Orvane/Effects/DrawnShape.h"
#include "Orvane/Notch/NotchController.h"
#include "Orvane/Notch/NotchShape.h"
#include "Platform/Simulator/WindowTags.h"
#include "Platform/Spaces/X11Ewmh.h"

#include <QLoggingCategory>
#include <QMouseEvent>
#include <QPlatformSurfaceEvent>
#include <QPolygonF>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQmlIncubator>

#include <fcntl.h>
#include <memory>
#include <time.h>
#include <unistd.h>
#include <xcb/xcb.h>

Q_DECLARE_LOGGING_CATEGORY(lcNotchController)

namespace {
const QUrl notchViewUrl(QStringLiteral("qrc:/Orvane/NotchViews/NotchView.qml"));

QSurfaceFormat transparentFormat()
{
    QSurfaceFormat format = QSurfaceFormat::defaultFormat();
    format.setAlphaBufferSize(8);
    return format;
}
}

// Hands the view to the panel once it is built.
class NotchPanel::ViewIncubator final : public QQmlIncubator {
public:
    explicit ViewIncubator(NotchPanel* panel) : QQmlIncubator(Asynchronous), m_panel(panel) {}

protected:
    void statusChanged(Status status) override
    {
        if (status == Ready) m_panel->takeBuiltView(object());
        else if (status == Error)
            for (const auto& error : errors()) qCWarning(lcNotchController) << "notch view:" << error.toString();
    }

private:
    NotchPanel* m_panel;
};

NotchPanel::NotchPanel(NotchController* controller, Build build)
    : QQuickView(&AppEngine::qml(), nullptr)
    , notchController(controller)
{
    setFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus);
    setFormat(transparentFormat());
    setColor(Qt::transparent);
    setResizeMode(QQuickView::SizeRootObjectToView);
    setTitle(QStringLiteral("Orvane Notch"));
    WindowTags::tag(this, QStringLiteral("notchPanel"));
    if (build == Build::inSlices) buildInSlices();
    else buildAtOnce();
    logPresentedFrames();
    m_shape = new DrawnShape(this, [this] { return drawnOutline(); });
    connect(m_shape, &DrawnShape::activeChanged, this, &NotchPanel::applyInputShape);
    connect(this, &QQuickWindow::afterAnimating, this, [this] {
        if (m_shape->isActive()) applyInputShape();
    });
}

NotchPanel::~NotchPanel()
{
    // An unfinished view goes with its incubator, before the component it comes from.
    m_incubator.reset();
}

void NotchPanel::buildAtOnce()
{
    setInitialProperties({{QStringLiteral("controller"), QVariant::fromValue(notchController.data())}});
    setSource(notchViewUrl);
    if (status() == QQuickView::Error)
        for (const auto& error : errors()) qCWarning(lcNotchController) << "notch view:" << error.toString();
}

void NotchPanel::buildInSlices()
{
    // The view's types are read on the engine's loader thread, then its objects are
    // made a few milliseconds a turn.
    m_component = new QQmlComponent(engine(), this);
    connect(m_component, &QQmlComponent::statusChanged, this, [this](QQmlComponent::Status status) {
        if (status != QQmlComponent::Loading) incubateView();
    });
    m_component->loadUrl(notchViewUrl, QQmlComponent::Asynchronous);
    if (!m_component->isLoading()) incubateView();
}

void NotchPanel::incubateView()
{
    if (!m_component || m_incubator) return;
    if (m_component->isError()) {
        qCWarning(lcNotchController) << "notch view:" << m_component->errorString();
        return;
    }
    m_incubator = std::make_unique<ViewIncubator>(this);
    m_incubator->setInitialProperties({{QStringLiteral("controller"), QVariant::fromValue(notchController.data())}});
    m_component->create(*m_incubator);
}

void NotchPanel::takeBuiltView(QObject* view)
{
    QQmlComponent* component = std::exchange(m_component, nullptr);
    // The view owns the component from here, as a view set from a source does.
    setContent(notchViewUrl, component, view);
}

void NotchPanel::finishBuilding()
{
    if (!m_component) return;
    if (m_incubator) {
        m_incubator->forceCompletion();
        if (!m_component) return;
    }
    // Still being read, or failed: built at once instead, as without slices.
    m_incubator.reset();
    delete std::exchange(m_component, nullptr);
    buildAtOnce();
}

QRegion NotchPanel::drawnOutline()
{
    if (!m_fill && rootObject()) m_fill = rootObject()->findChild<QQuickItem*>(QStringLiteral("notchFill"));
    auto* fill = qobject_cast<NotchShape*>(m_fill.data());
    if (!isVisible() || !fill || !fill->isVisible() || fill->width() <= 0 || fill->height() <= 0) return {};
    // Through every transform between the shape and the window (the pop and squeeze
    // scales among them).
    const OutlineKey key{int(fill->style()), fill->topCornerRadius(), fill->bottomCornerRadius(), fill->bodyRect(),
                         fill->itemTransform(nullptr, nullptr)};
    if (key == m_outlineKey) return m_outline;
    const QPainterPath outline = NotchShape::path(fill->style(), key.topCornerRadius, key.bottomCornerRadius,
                                                  key.bodyRect);
    QPolygonF inWindow;
    for (const QPointF& point : outline.toFillPolygon()) inWindow << key.toWindow.map(point);
    m_outlineKey = key;
    m_outline = QRegion(inWindow.toPolygon(), Qt::WindingFill);
    return m_outline;
}

void NotchPanel::applyInputShape()
{
    // A transparent window takes no pointer; Qt's flag clears the input shape itself.
    QRegion input = m_pointerRegion;
    if (const auto drawn = m_shape->region()) input &= *drawn;
    WindowTags::setInputRegion(this, isTransparentForPointer() ? QRegion() : input);
    if (!handle() || isTransparentForPointer() || m_inputShape == m_pointerRegion) return;
    m_inputShape = m_pointerRegion;
    X11Ewmh::setShape(X11Ewmh::Window(winId()), X11Ewmh::ShapeKind::input, m_pointerRegion, devicePixelRatio());
}

// For the benchmarks: with ORVANE_FRAME_LOG naming a file, each presented frame
// appends a line with two readings of the monotonic clock in microseconds: when
// the swap returned, then when it began. A reader of the display's pixels needs
// the second: the frame's pixels may reach the server before the swap returns.
// Off by default, and nothing is written while nothing is drawn.
void NotchPanel::logPresentedFrames()
{
    // Opened once and kept for the process: a swap still in flight on the render
    // thread when a panel goes must not write to a closed (or reused) descriptor.
    static const int frameLog = [] {
        const QByteArray path = qgetenv("ORVANE_FRAME_LOG");
        if (path.isEmpty()) return -1;
        const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
        if (fd < 0) qCWarning(lcNotchController) << "frame log: cannot open" << path;
        return fd;
    }();
    if (frameLog < 0) return;
    // Swaps are reported on the render thread; one write per line keeps lines whole.
    // Both signals come on the render thread, one after the other for each frame.
    const auto now = [] {
        timespec t{};
        clock_gettime(CLOCK_MONOTONIC, &t);
        return qint64(t.tv_sec) * 1000000 + t.tv_nsec / 1000;
    };
    auto swapBegan = std::make_shared<qint64>(0);
    connect(this, &QQuickWindow::afterRendering, this, [swapBegan, now] { *swapBegan = now(); },
            Qt::DirectConnection);
    connect(this, &QQuickWindow::frameSwapped, this, [fd = frameLog, swapBegan, now] {
        const qint64 presented = now();
        const qint64 began = *swapBegan > 0 ? *swapBegan : presented;
        const QByteArray line = QByteArray::number(presented) + ' ' + QByteArray::number(began) + '\n';
        if (::write(fd, line.constData(), size_t(line.size())) < 0) return;
    }, Qt::DirectConnection);
}

void NotchPanel::setPointerRegion(const QRegion& region)
{
    m_pointerRegion = region;
    const bool transparent = region.isEmpty();
    if (transparent != isTransparentForPointer()) {
        setFlag(Qt::WindowTransparentForInput, transparent);
        // Taking the pointer again, Qt gives back the whole window: the input shape goes again.
        m_inputShape.reset();
    }
    applyInputShape();
}

bool NotchPanel::event(QEvent* event)
{
    if (event->type() == QEvent::PlatformSurface
        && static_cast<QPlatformSurfaceEvent*>(event)->surfaceEventType() == QPlatformSurfaceEvent::SurfaceCreated) {
        const bool handled = QQuickView::event(event);
        m_exposeFilter.surfaceCreated();
        m_drawnOnce = false;
        clearExposedAreas();
        // A new native window has no shape yet: give it its shapes before it is mapped.
        if (m_shape) {
            m_shape->forget();
            m_shape->apply();
            m_inputShape.reset();
            applyInputShape();
        }
        return handled;
    }
    return QQuickView::event(event);
}

// Without a compositing manager the window is shaped to the notch, and each frame
// of a motion that grows the shape uncovers an area the server reports with an
// expose: answered with a frame drawn at once, a growing notch drew each frame twice.
void NotchPanel::exposeEvent(QExposeEvent* event)
{
    if (!m_exposeFilter.passes(*this)) return;
    // The render loop draws a new native window's first frame while the main thread
    // waits, its graphics context started and the notch's shaders compiled in that
    // wait: that frame is drawn empty, and the notch comes with the next one, drawn
    // while the interface goes on.
    const bool first = m_exposeFilter.exposed() && !std::exchange(m_drawnOnce, true);
    if (first) contentItem()->setOpacity(0);
    QQuickView::exposeEvent(event);
    if (first)
        QMetaObject::invokeMethod(this, [this] { contentItem()->setOpacity(1); }, Qt::QueuedConnection);
}

// Where the bounding shape grows, the server shows the window's background until
// the next frame is drawn there. Without one that is whatever the screen held
// before (stale, often light pixels), so the background is the transparent pixel:
// the grown area stays clear until drawn.
void NotchPanel::clearExposedAreas()
{
    xcb_connection_t* connection = X11Ewmh::connection();
    if (!connection) return;
    const quint32 transparentPixel = 0;
    xcb_change_window_attributes(connection, xcb_window_t(winId()), XCB_CW_BACK_PIXEL, &transparentPixel);
    xcb_flush(connection);
}

bool NotchPanel::isTransparentForPointer() const { return flags().testFlag(Qt::WindowTransparentForInput); }

void NotchPanel::mousePressEvent(QMouseEvent* event)
{
    // The middle button cycles the expanded activity when the user allows it.
    if (event->button() == Qt::MiddleButton && notchController && notchController->swipeToCycleActivity()
        && notchController->cycleExpandedActivity()) {
        event->accept();
        return;
    }
    QQuickView::mousePressEvent(event);
}
