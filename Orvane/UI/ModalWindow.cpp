#include "Orvane/UI/ModalWindow.h"

#include "Orvane/App/AppEngine.h"
#include "Platform/SystemVersion/SystemVersion.h"
#include "Runtime/Scheduler.h"

#include <QLoggingCategory>
#include <QPointer>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQuickItem>
#include <QScreen>

Q_LOGGING_CATEGORY(lcModalWindow, "com.pruvelkaston.Orvane.ModalWindow")

ModalWindow::ModalWindow(const QUrl& content, Options options, const QVariantMap& properties)
    : m_options(std::move(options))
{
    Qt::WindowFlags flags = Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
    if (m_options.isClosable) flags |= Qt::WindowCloseButtonHint;
    setFlags(flags);
    setColor(Qt::transparent);
    if (Platform::current().get<SystemVersion>().isAtLeast(26)) m_options.cornerRadius += 14;

    QQmlComponent component(&AppEngine::qml(), content);
    QObject* made = component.createWithInitialProperties(properties);
    m_content = qobject_cast<QQuickItem*>(made);
    if (!m_content) {
        qCWarning(lcModalWindow) << "Cannot show" << content << component.errorString();
        delete made;
    } else {
        m_content->setParentItem(contentItem());
        m_content->setParent(this);
        resize(QSize(int(std::max(1.0, m_content->implicitWidth())), int(std::max(1.0, m_content->implicitHeight()))));
        connect(contentItem(), &QQuickItem::widthChanged, m_content, [this] { m_content->setWidth(contentItem()->width()); });
        connect(contentItem(), &QQuickItem::heightChanged, m_content, [this] { m_content->setHeight(contentItem()->height()); });
    }
    setOpacity(0);
    Scheduler::main().post([self = QPointer(this)] {
        if (self) self->centre();
    });
}

void ModalWindow::setDarkAppearance(bool dark)
{
    m_dark = dark;
    if (m_content) m_content->setProperty("darkAppearance", dark);
}

void ModalWindow::centre()
{
    const QScreen* s = screen();
    if (!s) return;
    const QRect available = s->availableGeometry();
    setPosition(available.center() - QPoint(width() / 2, height() / 2));
}

void ModalWindow::makeKeyAndOrderFront()
{
    show();
    raise();
    requestActivate();
}

void ModalWindow::orderFrontRegardless()
{
    show();
    raise();
    Scheduler::main().post([self = QPointer(this)] {
        if (self) self->setOpacity(1.0);
    });
}

bool ModalWindow::event(QEvent* event)
{
    if (event->type() == QEvent::Close && m_options.onClose) m_options.onClose();
    return QQuickWindow::event(event);
}
