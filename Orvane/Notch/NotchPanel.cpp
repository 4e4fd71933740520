#include "Orvane/Notch/NotchPanel.h"

#include "Orvane/App/AppEngine.h"
#include "Orvane/Notch/NotchController.h"
#include "Platform/Simulator/WindowTags.h"

#include <QLoggingCategory>
#include <QMouseEvent>
#include <QQmlEngine>

Q_DECLARE_LOGGING_CATEGORY(lcNotchController)

namespace {
QSurfaceFormat transparentFormat()
{
    QSurfaceFormat format = QSurfaceFormat::defaultFormat();
    format.setAlphaBufferSize(8);
    return format;
}
}

NotchPanel::NotchPanel(NotchController* controller)
    : QQuickView(&AppEngine::qml(), nullptr)
    , notchController(controller)
{
    setFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus);
    setFormat(transparentFormat());
    setColor(Qt::transparent);
    setResizeMode(QQuickView::SizeRootObjectToView);
    setTitle(QStringLiteral("Orvane Notch"));
    WindowTags::tag(this, QStringLiteral("notchPanel"));
    setInitialProperties({{QStringLiteral("controller"), QVariant::fromValue(controller)}});
    setSource(QUrl(QStringLiteral("qrc:/Orvane/NotchViews/NotchView.qml")));
    if (status() == QQuickView::Error)
        for (const auto& error : errors()) qCWarning(lcNotchController) << "notch view:" << error.toString();
}

NotchPanel::~NotchPanel() = default;

void NotchPanel::setPointerRegion(const QRegion& region)
{
    const bool transparent = region.isEmpty();
    if (transparent != isTransparentForPointer()) setFlag(Qt::WindowTransparentForInput, transparent);
    // An empty mask would mean "no mask" (the whole window); the transparent flag covers that case.
    if (!transparent && mask() != region) setMask(region);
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
