#pragma once

#include "Orvane/App/AppEngine.h"
#include "Runtime/VirtualAnimationDriver.h"

#include <QQmlComponent>
#include <QQmlContext>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <memory>

// Loads a piece of QML into a window of the application's engine, with Qt's
// animations on a virtual driver so that tests step time exactly.
class QuickHarness {
public:
    QuickHarness()
    {
        m_driver = std::make_unique<VirtualAnimationDriver>();
        m_driver->install();
    }
    ~QuickHarness()
    {
        delete m_root;
        m_window.reset();
        m_driver->uninstall();
    }

    QQuickItem* load(const QByteArray& qml, const QVariantMap& context = {}, QSize size = {400, 200})
    {
        auto& engine = AppEngine::qml();
        m_context = std::make_unique<QQmlContext>(engine.rootContext());
        for (auto it = context.cbegin(); it != context.cend(); ++it) m_context->setContextProperty(it.key(), it.value());
        QQmlComponent component(&engine);
        component.setData(qml, QUrl(QStringLiteral("qrc:/tests/Inline.qml")));
        QObject* object = component.create(m_context.get());
        if (!object) {
            qWarning().noquote() << component.errorString();
            return nullptr;
        }
        m_root = qobject_cast<QQuickItem*>(object);
        m_window = std::make_unique<QQuickWindow>();
        m_window->resize(size);
        m_window->setColor(QColor(128, 128, 128));
        m_root->setParentItem(m_window->contentItem());
        return m_root;
    }

    QQuickWindow* window() const { return m_window.get(); }
    // Qt starts animation timers through two queued hops, so the event loop turns
    // before time moves.
    void settleEvents()
    {
        for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
    }
    void advance(double seconds)
    {
        settleEvents();
        m_driver->advanceBy(seconds);
        settleEvents();
    }

private:
    std::unique_ptr<VirtualAnimationDriver> m_driver;
    std::unique_ptr<QQmlContext> m_context;
    std::unique_ptr<QQuickWindow> m_window;
    QQuickItem* m_root = nullptr;
};
