#include "Orvane/Notch/NotchBackdropPanel.h"

#include "Orvane/App/AppEngine.h"
#include "Orvane/Notch/NotchController.h"
#include "Platform/Simulator/WindowTags.h"
#include "Platform/Spaces/X11Ewmh.h"

#include <QFile>
#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcNotchController)

NotchBackdropPanel::NotchBackdropPanel(NotchController* controller)
    : QQuickView(&AppEngine::qml(), nullptr)
{
    setFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus
             | Qt::WindowTransparentForInput);
    QSurfaceFormat format = QSurfaceFormat::defaultFormat();
    format.setAlphaBufferSize(8);
    setFormat(format);
    setColor(Qt::transparent);
    setResizeMode(QQuickView::SizeRootObjectToView);
    setTitle(QStringLiteral("Orvane Notch Backdrop"));
    WindowTags::tag(this, QStringLiteral("notchBackdropPanel"));
    // The backdrop view belongs to the notch views; until it exists the panel stays empty.
    const QString backdropView = QStringLiteral(":/Orvane/NotchViews/NotchBackdropView.qml");
    if (QFile::exists(backdropView)) {
        setInitialProperties({{QStringLiteral("controller"), QVariant::fromValue(controller)}});
        setSource(QUrl(QStringLiteral("qrc") + backdropView));
        if (status() == QQuickView::Error)
            for (const auto& error : errors()) qCWarning(lcNotchController) << "backdrop view:" << error.toString();
    }
    connect(&X11PropertyWatcher::shared(), &X11PropertyWatcher::compositingManagerChanged, this,
            &NotchBackdropPanel::follow);
}

NotchBackdropPanel::~NotchBackdropPanel() = default;

void NotchBackdropPanel::present(QWindow* above)
{
    m_presented = true;
    m_above = above;
    follow();
}

void NotchBackdropPanel::withdraw()
{
    m_presented = false;
    hide();
}

void NotchBackdropPanel::follow()
{
    const bool translucent = !X11Ewmh::available() || X11Ewmh::compositingManagerRunning();
    if (!m_presented || !translucent) {
        hide();
        return;
    }
    if (isVisible()) return;
    show();
    raise();
    if (m_above && m_above->isVisible()) m_above->raise();
}
