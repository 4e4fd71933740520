#include "Orvane/LockScreen/LockPanel.h"

#include "Orvane/App/AppEngine.h"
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
}

LockPanel::~LockPanel() = default;

void LockPanel::setLockScreenSize(const QSizeF& size)
{
    m_lockScreenSize = size;
    if (QQuickItem* root = rootObject()) root->setProperty("lockScreenSize", QVariant::fromValue(size));
}
