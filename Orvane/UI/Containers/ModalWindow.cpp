#include "Orvane/UI/Containers/ModalWindow.h"

#include "Orvane/App/AppEngine.h"
#include "Orvane/UI/Styles/RoundedShape.h"
#include "Orvane/UI/Styles/StyleRules.h"
#include "Platform/Screens/Screens.h"
#include "Platform/Spaces/X11Ewmh.h"
#include "Runtime/Scheduler.h"

#include <QGuiApplication>
#include <QImageReader>
#include <QLoggingCategory>
#include <QPlatformSurfaceEvent>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlListReference>
#include <QQuickItem>
#include <QRegion>
#include <QThreadPool>

#include <mutex>
#include <utility>

Q_LOGGING_CATEGORY(lcModalWindow, "com.pruvelkaston.Orvane.ModalWindow")

namespace {
QQuickItem* make(const QUrl& url, const QVariantMap& properties, QObject* owner)
{
    QQmlComponent component(&AppEngine::qml(), url);
    // Creating from a component that failed to load crashes in Qt rather than failing.
    if (!component.isReady()) {
        qCWarning(lcModalWindow) << "Cannot show" << url << component.errorString();
        return nullptr;
    }
    QObject* made = component.createWithInitialProperties(properties);
    auto* item = qobject_cast<QQuickItem*>(made);
    if (!item) {
        qCWarning(lcModalWindow) << "Cannot show" << url << component.errorString();
        delete made;
        return nullptr;
    }
    item->setParent(owner);
    return item;
}

const QUrl frameUrl(QStringLiteral("qrc:/Orvane/UI/Containers/ModalWindowView.qml"));
const QUrl closeButtonUrl(QStringLiteral("qrc:/Orvane/UI/Containers/ModalWindowCloseButton.qml"));
const QUrl dragAreaUrl(QStringLiteral("qrc:/Orvane/Effects/WindowBackgroundDragArea.qml"));

// The window a page handed over, until the next page takes it or it goes.
QPointer<ModalWindow> s_spare;

// The first picture read from a file (a page's drawing) loads every image format
// plugin, a library each, and under load that held the interface up for a tenth of
// a second while the page was built: the first window has them loaded on a worker
// thread, long before a later page shows such a picture.
void loadImageFormatsInBackground()
{
    static std::once_flag once;
    std::call_once(once, [] { QThreadPool::globalInstance()->start([] { QImageReader::supportedImageFormats(); }); });
}
}

void centerWindowOnMainActor(QWindow* window)
{
    Scheduler::main().post([window = QPointer(window)] {
        if (!window) return;
        if (auto* modal = qobject_cast<ModalWindow*>(window.data())) {
            modal->center();
            return;
        }
        const auto screen = Platform::current().get<Screens>().mainScreen();
        if (!screen) return;
        const QRectF visible = screen->visibleFrame;
        const QRectF frame(visible.center().x() - window->width() / 2.0, visible.center().y() - window->height() / 2.0,
                           window->width(), window->height());
        window->setPosition(Platform::current().get<Screens>().toQt(frame).topLeft());
    });
}

ModalWindow::ModalWindow(const QUrl& content, Options options, const QVariantMap& properties)
{
    setFlags(Qt::Window | Qt::FramelessWindowHint);
    setColor(Qt::transparent);
    connect(contentItem(), &QQuickItem::widthChanged, this, &ModalWindow::fillWindow);
    connect(contentItem(), &QQuickItem::heightChanged, this, &ModalWindow::fillWindow);
    connect(&X11PropertyWatcher::shared(), &X11PropertyWatcher::compositingManagerChanged, this, [this] {
        if (isVisible()) updateMask();
    });
    loadImageFormatsInBackground();
    setUp(content, std::move(options), properties);
}

ModalWindow::~ModalWindow()
{
    if (s_spare == this) s_spare = nullptr;
    releaseContent();
}

void ModalWindow::setUp(const QUrl& content, Options options, const QVariantMap& properties)
{
    m_options = std::move(options);
    m_options.cornerRadius = StyleRules::adjustedRadius(StyleRules::ModalWindow, m_options.cornerRadius,
                                                        StyleRules::isAtLeast26());
    m_originalCloseButtonOrigin.reset();
    m_dark = false;
    m_open = false;
    m_centred = false;

    m_dragArea = make(dragAreaUrl, {}, this);
    if (m_dragArea) {
        m_dragArea->setParentItem(contentItem());
        m_dragArea->setZ(-1);
    }
    m_frame = make(frameUrl, {{"sectionSpacing", 12.0}, {"cornerRadius", m_options.cornerRadius}}, this);
    m_content = make(content, properties, this);
    if (m_frame) {
        m_frame->setParentItem(contentItem());
        if (m_content) QQmlListReference(m_frame, "content").append(m_content);
    }
    if (m_options.isClosable) {
        m_closeButton = make(closeButtonUrl, {{"size", closeButtonSize}}, this);
        if (m_closeButton) {
            m_closeButton->setParentItem(contentItem());
            m_closeButton->setZ(2);
            m_closeButton->setPosition(systemCloseButtonOrigin);
            connect(m_closeButton, SIGNAL(clicked()), this, SLOT(close()));
        }
    }
    // Sized to the content's own size (the frame adds no padding); the frame fills the window.
    const QSize size(int(std::max(1.0, std::ceil(m_content ? m_content->implicitWidth() : 1))),
                     int(std::max(1.0, std::ceil(m_content ? m_content->implicitHeight() : 1))));
    resize(size);
    fillWindow();
    setOpacity(0);
    centerWindowOnMainActor(this);
}

void ModalWindow::fillWindow()
{
    for (QQuickItem* item : {m_frame, m_dragArea}) {
        if (!item) continue;
        item->setSize(contentItem()->size());
    }
}

void ModalWindow::releaseContent()
{
    // The items leave the scene and go while the window is whole: they still reach
    // their window as they are torn down. Left to the child list, they would go after
    // the window's own part.
    for (QQuickItem** item : {&m_content, &m_closeButton, &m_frame, &m_dragArea}) {
        if (!*item) continue;
        (*item)->setParentItem(nullptr);
        delete std::exchange(*item, nullptr);
    }
}

void ModalWindow::dropContent()
{
    // Out of the scene at once, so the next page's content takes the frame's place;
    // deleted on a later turn, as the hand-over may come from a handler of the content.
    QList<QPointer<QObject>> old;
    for (QQuickItem** item : {&m_content, &m_closeButton, &m_frame, &m_dragArea}) {
        if (!*item) continue;
        (*item)->setParentItem(nullptr);
        (*item)->setVisible(false);
        old.append(std::exchange(*item, nullptr));
    }
    old.append(std::exchange(m_kept, {}));
    QMetaObject::invokeMethod(
        this,
        [old] {
            for (const QPointer<QObject>& object : old) delete object.data();
        },
        Qt::QueuedConnection);
}

void ModalWindow::keepWithContent(QObject* object)
{
    object->setParent(this);
    m_kept.append(object);
}

void ModalWindow::dispose()
{
    if (s_spare == this) s_spare = nullptr;
    // On a later turn: the close may come from a handler of the content itself. The
    // content goes first; what it queues for deletion (delegates that still refer to
    // the window) is queued before the window.
    QMetaObject::invokeMethod(
        this,
        [this] {
            releaseContent();
            deleteLater();
        },
        Qt::QueuedConnection);
}

void ModalWindow::handOver()
{
    if (m_open) {
        m_open = false;
        if (m_options.onClose) m_options.onClose();
    }
    if (!isVisible()) {
        dispose();
        return;
    }
    // Gone from sight as a closed window is, where window opacity shows.
    setOpacity(0);
    if (s_spare && s_spare != this) {
        ModalWindow* older = s_spare;
        older->close();
        older->dispose();
    }
    s_spare = this;
    // After the work queued meanwhile (a page may be shown on the next turn), the
    // window no page took closes and goes.
    const quint64 handOver = ++m_handOvers;
    Scheduler::main().post([self = QPointer(this), handOver] {
        Scheduler::main().post([self, handOver] {
            if (!self || s_spare != self || self->m_handOvers != handOver) return;
            self->close();
            self->dispose();
        });
    });
}

ModalWindow* ModalWindow::takeSpareOrMake(const QUrl& content, Options options, const QVariantMap& properties)
{
    ModalWindow* window = s_spare;
    s_spare = nullptr;
    if (!window) return new ModalWindow(content, std::move(options), properties);
    window->dropContent();
    window->setUp(content, std::move(options), properties);
    return window;
}

void ModalWindow::setDarkAppearance(bool dark)
{
    m_dark = dark;
    // The frame's material and the content draw in the same appearance.
    if (m_frame) m_frame->setProperty("dark", dark);
    if (m_content) m_content->setProperty("darkAppearance", dark);
}

void ModalWindow::center()
{
    auto& screens = Platform::current().get<Screens>();
    const auto main = screens.mainScreen();
    if (!main) return;
    const QRectF visible = main->visibleFrame;
    const QRectF frame(visible.center().x() - width() / 2.0, visible.center().y() - height() / 2.0, width(), height());
    setPosition(screens.toQt(frame).topLeft());
    m_centred = true;
}

void ModalWindow::placeBeforeShowing()
{
    // Shown before the queued centring ran (a controller shows its window at once),
    // the window would be mapped at the screen's corner and then jump: centre it first.
    if (!m_centred) center();
}

void ModalWindow::makeKeyAndOrderFront()
{
    m_open = true;
    placeBeforeShowing();
    show();
    raise();
    requestActivate();
}

void ModalWindow::orderFrontRegardless()
{
    m_open = true;
    placeBeforeShowing();
    show();
    raise();
    Scheduler::main().post([self = QPointer(this)] {
        if (!self) return;
        self->setOpacity(1.0);
        self->layoutCustomCloseButton();
        // Once more after the work queued meanwhile, as the layout may have moved.
        Scheduler::main().post([self] {
            if (self) self->layoutCustomCloseButton();
        });
    });
}

void ModalWindow::performClose() { close(); }

void ModalWindow::layoutCustomCloseButton()
{
    if (!StyleRules::isAtLeast26()) return;
    const QSizeF offset = m_options.closeButtonOffset;
    if (offset.isNull()) return;
    if (!m_closeButton) return;
    if (!m_originalCloseButtonOrigin) m_originalCloseButtonOrigin = m_closeButton->position();
    // The offset is in points with y up; the window's items count y down.
    m_closeButton->setPosition(*m_originalCloseButtonOrigin + QPointF(offset.width(), -offset.height()));
}

void ModalWindow::updateMask()
{
    // Window opacity and clear pixels need a compositing manager; without one the
    // corners outside the rounded frame would show black, so cut them away.
    if (QGuiApplication::platformName() != QLatin1String("xcb")) return;
    if (X11Ewmh::compositingManagerRunning()) {
        setMask(QRegion());
        return;
    }
    const QPainterPath outline = RoundedShape::path(QRectF(0, 0, width(), height()),
                                                    {cornerRadius(), cornerRadius(), cornerRadius(), cornerRadius()});
    setMask(QRegion(outline.toFillPolygon().toPolygon()));
}

void ModalWindow::resizeEvent(QResizeEvent* event)
{
    QQuickWindow::resizeEvent(event);
    if (isVisible()) updateMask();
}

void ModalWindow::showEvent(QShowEvent* event)
{
    // Shaped before it is first drawn, however it was brought up.
    updateMask();
    QQuickWindow::showEvent(event);
}

// Each page resizes and reshapes the shared window: answered with a frame drawn at
// once, the new page's first drawing held the interface up for tens of milliseconds
// on a software renderer.
void ModalWindow::exposeEvent(QExposeEvent* event)
{
    if (m_exposeFilter.passes(*this)) QQuickWindow::exposeEvent(event);
}

bool ModalWindow::event(QEvent* event)
{
    if (event->type() == QEvent::PlatformSurface
        && static_cast<QPlatformSurfaceEvent*>(event)->surfaceEventType() == QPlatformSurfaceEvent::SurfaceCreated)
        m_exposeFilter.surfaceCreated();
    if (event->type() == QEvent::Close && m_open) {
        m_open = false;
        if (m_options.onClose) m_options.onClose();
    }
    return QQuickWindow::event(event);
}
