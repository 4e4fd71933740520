#include "Orvane/NotchViews/ExpandedSnapshotRenderer.h"

#include "Runtime/Scheduler.h"

#include <QLoggingCategory>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItemGrabResult>
#include <QQuickWindow>
#include <QTimer>

#include <cmath>
#include <memory>
#include <utility>

Q_LOGGING_CATEGORY(lcSnapshotRenderer, "com.pruvelkaston.Orvane.ExpandedSnapshotRenderer")

namespace {
constexpr int grabTimeoutMs = 2000;
constexpr double settleSeconds = 1.0;
}

ExpandedSnapshotRenderer::ExpandedSnapshotRenderer(QObject* parent) : QObject(parent) {}

ExpandedSnapshotRenderer::~ExpandedSnapshotRenderer()
{
    for (const auto& item : std::as_const(m_inFlight))
        if (item) item->deleteLater();
}

void ExpandedSnapshotRenderer::setHost(QQuickItem* host)
{
    if (m_host == host) return;
    m_host = host;
    emit hostChanged();
}

void ExpandedSnapshotRenderer::setCalendarContent(const QUrl& url)
{
    if (m_calendarContent == url) return;
    m_calendarContent = url;
    if (m_calendarComponent) std::exchange(m_calendarComponent, nullptr)->deleteLater();
    emit contentChanged();
}

void ExpandedSnapshotRenderer::setControlStripContent(const QUrl& url)
{
    if (m_controlStripContent == url) return;
    m_controlStripContent = url;
    if (m_controlStripComponent) std::exchange(m_controlStripComponent, nullptr)->deleteLater();
    emit contentChanged();
}

QQmlComponent* ExpandedSnapshotRenderer::component(Content content)
{
    const bool calendar = content == Content::calendar;
    QPointer<QQmlComponent>& loaded = calendar ? m_calendarComponent : m_controlStripComponent;
    const QUrl& url = calendar ? m_calendarContent : m_controlStripContent;
    if (loaded || url.isEmpty()) return loaded;
    QQmlEngine* engine = qmlEngine(m_host);
    if (!engine) return nullptr;
    // Files compiled into the program load at once.
    loaded = new QQmlComponent(engine, url, QQmlComponent::PreferSynchronous, this);
    if (!loaded->isReady()) {
        qCWarning(lcSnapshotRenderer) << "Content not loaded:" << loaded->errorString();
        delete loaded;
    }
    return loaded;
}

void ExpandedSnapshotRenderer::fail(const char* reason, QQuickItem* item, std::function<void(QImage)> done)
{
    qCInfo(lcSnapshotRenderer) << "No image:" << reason;
    if (item) item->deleteLater();
    // The answer never comes inside the request.
    Scheduler::main().post([done = std::move(done)] { done(QImage()); });
}

void ExpandedSnapshotRenderer::render(Content content, QSizeF size, double scale, bool isDuo,
                                      std::function<void(QImage)> done)
{
    if (!m_host || !m_host->window()) return fail("the view is not on screen", nullptr, std::move(done));
    QQmlComponent* made = component(content);
    if (!made) return fail("the content could not be loaded", nullptr, std::move(done));
    QQmlContext* context = qmlContext(m_host);
    QVariantMap properties = m_contentProperties;
    properties.insert(QStringLiteral("compactMode"), isDuo);
    properties.insert(QStringLiteral("width"), size.width());
    properties.insert(QStringLiteral("height"), size.height());
    QObject* object = made->createWithInitialProperties(properties, context);
    auto* item = qobject_cast<QQuickItem*>(object);
    if (!item) {
        delete object;
        return fail("the content could not be made", nullptr, std::move(done));
    }
    item->setParentItem(m_host);
    m_inFlight.append(item);
    // One answer per request: the grab's, or none when it cannot be made.
    auto answer = std::make_shared<std::function<void(QImage)>>(
        [self = QPointer(this), guard = QPointer<QQuickItem>(item), done = std::move(done)](QImage image) mutable {
            if (!done) return;
            if (self) self->m_inFlight.removeAll(guard);
            if (guard) guard->deleteLater();
            std::exchange(done, nullptr)(std::move(image));
        });
    // Lists and labels fill in with their entrance motions: the picture waits
    // until they have come to rest, on the clock those motions run on.
    const QSize pixels(int(std::lround(size.width() * scale)), int(std::lround(size.height() * scale)));
    Scheduler::main().after(settleSeconds, [self = QPointer(this), guard = QPointer<QQuickItem>(item), pixels,
                                            answer] {
        if (!self || !guard) return (*answer)(QImage());
        // A hidden window draws no frame; the scene graph would refuse the grab with a warning.
        if (!guard->window() || !guard->window()->isVisible()) {
            qCInfo(lcSnapshotRenderer) << "No image: the window is not shown";
            return (*answer)(QImage());
        }
        const QSharedPointer<QQuickItemGrabResult> grab = guard->grabToImage(pixels);
        if (!grab) {
            qCInfo(lcSnapshotRenderer) << "No image: the scene graph refused the grab";
            return (*answer)(QImage());
        }
        // The render thread posts to the result when its picture is done, so the result
        // lives until then, or until the window (and its render thread) goes first. It
        // goes on the next turn once ready, never inside its own signal, and holds no
        // picture past its answer.
        QQuickWindow* window = guard->window();
        auto held = std::make_shared<QSharedPointer<QQuickItemGrabResult>>(grab);
        auto connection = std::make_shared<QMetaObject::Connection>();
        *connection = connect(grab.data(), &QQuickItemGrabResult::ready, window, [self, held, connection, answer, window] {
            QObject::disconnect(*connection);
            if (self) (*answer)((*held)->image());
            QMetaObject::invokeMethod(window, [released = std::exchange(*held, {})] {}, Qt::QueuedConnection);
        });
        // Frames come in real time whatever the model's clock does, so this watch
        // does too: a window the server never exposes draws no frame.
        QTimer::singleShot(grabTimeoutMs, self, [answer] { (*answer)(QImage()); });
    });
}
