#include "Orvane/LockScreen/LockPanel.h"

#include "Orvane/App/AppEngine.h"
#include "Orvane/Effects/DrawnShape.h"
#include "Orvane/UI/Styles/RoundedShape.h"
#include "Platform/Simulator/WindowTags.h"

#include <QFile>
#include <QLoggingCategory>
#include <QQuickItem>

Q_DECLARE_LOGGING_CATEGORY(lcLock)

const QUrl LockPanel::viewUrl(QStringLiteral("qrc:/Orvane/LockScreen/LockView.qml"));

LockPanel::LockPanel(const QSizeF& screenSize)
    : QQuickView(&AppEngine::qml(), nullptr), m_lockScreenSize(screenSize)
{
    // A plain top-level window the window manager knows: never one that bypasses
    // it, and never one that takes the keyboard.
    setFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus);
    QSurfaceFormat format = QSurfaceFormat::defaultFormat();
    format.setAlphaBufferSize(8);
    setFormat(format);
    setColor(Qt::transparent);
    setResizeMode(QQuickView::SizeRootObjectToView);
    setTitle(QStringLiteral("Orvane Lock Screen"));
    WindowTags::tag(this, QStringLiteral("lockScreen"));
    if (!QFile::exists(QStringLiteral(":/Orvane/LockScreen/LockView.qml"))) {
        qCWarning(lcLock, "The lock-screen view is missing; the lock-screen panel stays empty");
        return;
    }
    setInitialProperties({{QStringLiteral("lockScreenSize"), QVariant::fromValue(screenSize)}});
    setSource(viewUrl);
    if (status() == QQuickView::Error)
        for (const auto& error : errors()) qCWarning(lcLock) << "lock-screen view:" << error.toString();
    new DrawnShape(this, [this] { return drawnWidgets(); });
}

QRegion LockPanel::drawnWidgets() const
{
    QQuickItem* root = rootObject();
    if (!root || root->opacity() <= 0) return {};
    QRegion drawn;
    for (const char* slot : {"widgetStrip", "nowPlayingSlot"}) {
        auto* holder = root->findChild<QQuickItem*>(QLatin1String(slot));
        auto* item = holder ? holder->property("currentItem").value<QQuickItem*>() : nullptr;
        if (!item || !item->isVisible() || item->opacity() <= 0 || item->width() <= 0 || item->height() <= 0) continue;
        // The card's rounded outline; the strip's rectangle.
        const double radius = item->property("radius").toDouble();
        const QPainterPath outline = RoundedShape::path(QRectF(0, 0, item->width(), item->height()),
                                                        {radius, radius, radius, radius});
        QPolygonF inWindow;
        for (const QPointF& point : outline.toFillPolygon()) inWindow << item->mapToScene(point);
        drawn += QRegion(inWindow.toPolygon(), Qt::WindingFill);
    }
    return drawn;
}

LockPanel::~LockPanel() = default;

void LockPanel::setLockScreenSize(const QSizeF& size)
{
    m_lockScreenSize = size;
    if (QQuickItem* root = rootObject()) root->setProperty("lockScreenSize", QVariant::fromValue(size));
}
