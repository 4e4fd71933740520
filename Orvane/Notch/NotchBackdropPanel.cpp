#include "Orvane/Notch/NotchBackdropPanel.h"

#include "Orvane/App/AppEngine.h"
#include "Orvane/Notch/NotchController.h"
#include "Platform/Simulator/WindowTags.h"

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
}

NotchBackdropPanel::~NotchBackdropPanel() = default;
