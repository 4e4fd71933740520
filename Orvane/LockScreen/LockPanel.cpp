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

QRegion LockPanel::drawnWidgets()
{
    QQuickItem* root = rootObject();
    if (!root || root->opacity() <= 0) return {};
    // The strip is white symbols and text over nothing: only their glyphs are kept.
    QRegion drawn = m_stripGlyphs.region(root->findChild<QQuickItem*>(QStringLiteral("widgetStrip")),
                                         QRect(QPoint(), size()));
    // The card's rounded outline.
    auto* holder = root->findChild<QQuickItem*>(QStringLiteral("nowPlayingSlot"));
    auto* card = holder ? holder->property("currentItem").value<QQuickItem*>() : nullptr;
    if (!card || !card->isVisible() || card->opacity() <= 0 || card->width() <= 0 || card->height() <= 0) return drawn;
    const double radius = card->property("radius").toDouble();
    const QPainterPath outline = RoundedShape::path(QRectF(0, 0, card->width(), card->height()),
                                                    {radius, radius, radius, radius});
    QPolygonF inWindow;
    for (const QPointF& point : outline.toFillPolygon()) inWindow << card->mapToScene(point);
    return drawn + QRegion(inWindow.toPolygon(), Qt::WindingFill);
}

LockPanel::~LockPanel() = default;

void LockPanel::setLockScreenSize(const QSizeF& size)
{
    m_lockScreenSize = size;
    if (QQuickItem* root = rootObject()) root->setProperty("lockScreenSize", QVariant::fromValue(size));
}
