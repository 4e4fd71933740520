#pragma once

#include <QPointF>
#include <QQuickWindow>
#include <QUrl>
#include <QVariantMap>

#include <functional>

// The window of the single-purpose windows (onboarding pages, About, update):
// titled with its content filling it, no minimise or zoom, a close button only
// when closable, sized to its content and centred; it fades in when ordered front.
class ModalWindow : public QQuickWindow {
    Q_OBJECT
public:
    struct Options {
        bool isClosable = false;
        std::function<void()> onClose;
        double cornerRadius = 12;
        QPointF closeButtonOffset;
    };

    // `content` is a QML file of the application's module; `properties` are its initial state.
    ModalWindow(const QUrl& content, Options options, const QVariantMap& properties = {});

    QQuickItem* content() const { return m_content; }
    const Options& options() const { return m_options; }
    void setDarkAppearance(bool dark);
    bool isDarkAppearance() const { return m_dark; }

    void makeKeyAndOrderFront();
    // Shows the window, then fades it in on the next turn.
    void orderFrontRegardless();

protected:
    bool event(QEvent* event) override;

private:
    void centre();

    Options m_options;
    QQuickItem* m_content = nullptr;
    bool m_dark = false;
};
