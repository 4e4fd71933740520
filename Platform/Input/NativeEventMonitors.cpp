#include "Platform/Input/EventMonitors.h"

#include "Platform/Input/ScrollPhaseTracker.h"
#include "Platform/Screens/Screens.h"
#include "Platform/Simulator/WindowTags.h"
#include "Runtime/Scheduler.h"

#include <QCursor>
#include <QGuiApplication>
#include <QInputDevice>
#include <QLoggingCategory>
#include <QMouseEvent>
#include <QSocketNotifier>
#include <QWheelEvent>
#include <QWindow>

#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>

#include <map>

Q_LOGGING_CATEGORY(lcInput, "com.pruvelkaston.Orvane.EventMonitors")

namespace {
// Points of scrolling for one notch of a wheel or one increment of a smooth axis.
constexpr double pointsPerStep = 10.0;

struct ScrollAxes {
    int vertical = -1;
    int horizontal = -1;
    double verticalIncrement = 1;
    double horizontalIncrement = 1;
    bool precise = false;   // a touchpad rather than a wheel
};

QPointF toModel(const QPointF& qtGlobal) { return Platform::current().get<Screens>().pointFromQt(qtGlobal); }
}

struct NativeEventMonitors::X11 {
    Display* display = nullptr;
    int opcode = 0;
    QSocketNotifier* notifier = nullptr;
    std::map<int, ScrollAxes> devices;

    void loadDevices()
    {
        devices.clear();
        int count = 0;
        XIDeviceInfo* info = XIQueryDevice(display, XIAllDevices, &count);
        for (int i = 0; i < count; ++i) {
            ScrollAxes axes;
            const QString name = QString::fromLocal8Bit(info[i].name).toLower();
            axes.precise = name.contains(QLatin1String("touchpad")) || name.contains(QLatin1String("trackpad"));
            for (int c = 0; c < info[i].num_classes; ++c) {
                if (info[i].classes[c]->type != XIScrollClass) continue;
                auto* scroll = reinterpret_cast<XIScrollClassInfo*>(info[i].classes[c]);
                const double increment = scroll->increment == 0 ? 1 : std::abs(scroll->increment);
                if (scroll->scroll_type == XIScrollTypeVertical) {
                    axes.vertical = scroll->number;
                    axes.verticalIncrement = increment;
                } else {
                    axes.horizontal = scroll->number;
                    axes.horizontalIncrement = increment;
                }
            }
            devices[info[i].deviceid] = axes;
        }
        XIFreeDeviceInfo(info);
    }
};

NativeEventMonitors::NativeEventMonitors()
    : m_x11(std::make_unique<X11>())
{
    auto& scheduler = Scheduler::main();
    m_globalScroll = std::make_unique<ScrollPhaseTracker>(scheduler, [this](const InputEvent& e) { handleGlobal(e); });
    m_localScroll = std::make_unique<ScrollPhaseTracker>(scheduler, [this](const InputEvent& e) { dispatchLocal(e); });
    if (qGuiApp) qGuiApp->installEventFilter(this);

    m_x11->display = XOpenDisplay(nullptr);
    if (!m_x11->display) {
        qCWarning(lcInput) << "no X11 display: pointer and scrolling outside our windows are not seen";
        return;
    }
    int event = 0, error = 0;
    int major = 2, minor = 2;
    if (!XQueryExtension(m_x11->display, "XInputExtension", &m_x11->opcode, &event, &error)
        || XIQueryVersion(m_x11->display, &major, &minor) != Success) {
        qCWarning(lcInput) << "XInput2 is not available: pointer and scrolling outside our windows are not seen";
        XCloseDisplay(m_x11->display);
        m_x11->display = nullptr;
        return;
    }
    unsigned char bits[XIMaskLen(XI_LASTEVENT)] = {};
    XISetMask(bits, XI_RawMotion);
    XISetMask(bits, XI_RawButtonPress);
    XISetMask(bits, XI_RawButtonRelease);
    XISetMask(bits, XI_HierarchyChanged);
    XIEventMask mask{XIAllMasterDevices, int(sizeof(bits)), bits};
    // Raw events are copies: selecting them takes nothing away from other applications.
    XISelectEvents(m_x11->display, DefaultRootWindow(m_x11->display), &mask, 1);
    XFlush(m_x11->display);
    m_x11->loadDevices();
    m_x11->notifier = new QSocketNotifier(ConnectionNumber(m_x11->display), QSocketNotifier::Read, this);
    connect(m_x11->notifier, &QSocketNotifier::activated, this, [this] { readX11(); });
}

NativeEventMonitors::~NativeEventMonitors()
{
    if (m_x11 && m_x11->display) XCloseDisplay(m_x11->display);
}

QPointF NativeEventMonitors::mouseLocation() const { return toModel(QCursor::pos()); }

void NativeEventMonitors::handleGlobal(InputEvent event)
{
    // Events over our own windows arrive through Qt as local events.
    if (windowAt(event.location)) return;
    dispatchGlobal(event);
}

void NativeEventMonitors::readX11()
{
    Display* display = m_x11->display;
    while (XPending(display)) {
        XEvent xevent;
        XNextEvent(display, &xevent);
        XGenericEventCookie* cookie = &xevent.xcookie;
        if (cookie->type != GenericEvent || cookie->extension != m_x11->opcode || !XGetEventData(display, cookie))
            continue;
        if (cookie->evtype == XI_HierarchyChanged) {
            m_x11->loadDevices();
            XFreeEventData(display, cookie);
            continue;
        }
        const auto* raw = static_cast<const XIRawEvent*>(cookie->data);
        InputEvent event;
        event.location = mouseLocation();
        event.timestamp = Scheduler::main().now();
        const ScrollAxes axes = m_x11->devices.count(raw->sourceid) ? m_x11->devices[raw->sourceid] : ScrollAxes{};
        bool deliver = true;
        if (cookie->evtype == XI_RawMotion) {
            // Smooth scrolling arrives as motion on the scroll axes.
            double dx = 0, dy = 0;
            const double* value = raw->raw_values;
            for (int bit = 0; bit < raw->valuators.mask_len * 8; ++bit) {
                if (!XIMaskIsSet(raw->valuators.mask, bit)) continue;
                if (bit == axes.vertical) dy = -*value / axes.verticalIncrement * pointsPerStep;
                if (bit == axes.horizontal) dx = -*value / axes.horizontalIncrement * pointsPerStep;
                ++value;
            }
            if (dx != 0 || dy != 0) {
                event.type = InputEventType::scrollWheel;
                event.scrollingDeltaX = dx;
                event.scrollingDeltaY = dy;
                event.hasPreciseScrollingDeltas = axes.precise;
                event = m_globalScroll->track(event);
            } else {
                event.type = InputEventType::mouseMoved;
            }
        } else {
            const bool press = cookie->evtype == XI_RawButtonPress;
            switch (raw->detail) {
            case 1: event.type = press ? InputEventType::leftMouseDown : InputEventType::leftMouseUp; break;
            case 3: event.type = press ? InputEventType::rightMouseDown : InputEventType::rightMouseUp; break;
            case 4: case 5: case 6: case 7:
                // Emulated wheel buttons of a device with smooth axes were already seen as motion.
                if (!press || (raw->flags & XIPointerEmulated) || axes.vertical >= 0) { deliver = false; break; }
                event.type = InputEventType::scrollWheel;
                event.scrollingDeltaY = raw->detail == 4 ? pointsPerStep : raw->detail == 5 ? -pointsPerStep : 0;
                event.scrollingDeltaX = raw->detail == 6 ? pointsPerStep : raw->detail == 7 ? -pointsPerStep : 0;
                break;
            default: deliver = false; break;
            }
        }
        XFreeEventData(display, cookie);
        if (deliver) handleGlobal(event);
    }
}

bool NativeEventMonitors::eventFilter(QObject* watched, QEvent* qevent)
{
    auto* window = qobject_cast<QWindow*>(watched);
    if (!window || WindowTags::kind(window).isEmpty()) return false;
    InputEvent event;
    event.window = window;
    event.timestamp = Scheduler::main().now();
    switch (qevent->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseMove: {
        auto* mouse = static_cast<QMouseEvent*>(qevent);
        event.location = toModel(mouse->globalPosition());
        const bool press = qevent->type() == QEvent::MouseButtonPress;
        if (qevent->type() == QEvent::MouseMove) {
            event.type = mouse->buttons().testFlag(Qt::LeftButton) ? InputEventType::leftMouseDragged
                                                                    : InputEventType::mouseMoved;
        } else if (mouse->button() == Qt::LeftButton) {
            event.type = press ? InputEventType::leftMouseDown : InputEventType::leftMouseUp;
        } else if (mouse->button() == Qt::RightButton) {
            event.type = press ? InputEventType::rightMouseDown : InputEventType::rightMouseUp;
        } else {
            return false;
        }
        break;
    }
    case QEvent::Wheel: {
        auto* wheel = static_cast<QWheelEvent*>(qevent);
        event.type = InputEventType::scrollWheel;
        event.location = toModel(wheel->globalPosition());
        const bool touchpad = wheel->device() && wheel->device()->type() == QInputDevice::DeviceType::TouchPad;
        event.hasPreciseScrollingDeltas = touchpad || !wheel->pixelDelta().isNull();
        const QPointF delta = !wheel->pixelDelta().isNull() ? QPointF(wheel->pixelDelta())
                                                             : QPointF(wheel->angleDelta()) / 120.0 * pointsPerStep;
        event.scrollingDeltaX = delta.x();
        event.scrollingDeltaY = delta.y();
        event.isDirectionInvertedFromDevice = wheel->inverted();
        switch (wheel->phase()) {
        case Qt::ScrollBegin: event.phase = EventPhase::began; break;
        case Qt::ScrollUpdate: event.phase = EventPhase::changed; break;
        case Qt::ScrollEnd: event.phase = EventPhase::ended; break;
        case Qt::ScrollMomentum: event.momentumPhase = EventPhase::changed; break;
        default: event = m_localScroll->track(event); break;
        }
        break;
    }
    default:
        return false;
    }
    return !dispatchLocal(event).has_value();
}
