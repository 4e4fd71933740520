#include "Orvane/NotchViews/ExpandedSnapshotRenderer.h"

#include "Runtime/Scheduler.h"

#include <QLoggingCategory>
#include <QQmlContext>
#include <QQuickItemGrabResult>
#include <QQuickWindow>
#include <QTimer>

#include <cmath>
#include <memory>
#include <utility>

Q_LOGGING_CATEGORY(lcSnapshotRenderer, "com.pruvelkaston.Orvane.ExpandedSnapshotRenderer")

namespace {
constexpr int grabTimeoutMs = 2000;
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
    QQmlComponent* component = content == Content::calendar ? m_calendarContent : m_controlStripContent;
    if (!m_host || !component || !m_host->window()) return fail("the view is not on screen", nullptr, std::move(done));
    QQmlContext* context = qmlContext(m_host);
    QObject* object = component->createWithInitialProperties(
        {{QStringLiteral("compactMode"), isDuo}, {QStringLiteral("width"), size.width()},
         {QStringLiteral("height"), size.height()}},
        context);
    auto* item = qobject_cast<QQuickItem*>(object);
    if (!item) {
        delete object;
        return fail("the content could not be made", nullptr, std::move(done));
    }
    item->setParentItem(m_host);
    const QSize pixels(int(std::lround(size.width() * scale)), int(std::lround(size.height() * scale)));
    const QSharedPointer<QQuickItemGrabResult> grab = item->grabToImage(pixels);
    if (!grab) return fail("the scene graph refused the grab", item, std::move(done));
    m_inFlight.append(item);
    // One answer per request: the grab's, or none when no frame drew it in time
    // (a window the server never exposes).
    auto answer = std::make_shared<std::function<void(QImage)>>(
        [this, guard = QPointer<QQuickItem>(item), done = std::move(done)](QImage image) mutable {
            if (!done) return;
            if (guard) {
                m_inFlight.removeAll(guard);
                guard->deleteLater();
            }
            std::exchange(done, nullptr)(std::move(image));
        });
    connect(grab.data(), &QQuickItemGrabResult::ready, this, [grab, answer] { (*answer)(grab->image()); });
    // Frames come in real time whatever the model's clock does, so this watch does too.
    QTimer::singleShot(grabTimeoutMs, this, [answer] { (*answer)(QImage()); });
}
