#pragma once

#include "Orvane/UI/Containers/ExposeFilter.h"

#include <QPointF>
#include <QPointer>
#include <QQuickWindow>
#include <QSizeF>
#include <QUrl>
#include <QVariantMap>

#include <functional>
#include <optional>

// The window of the single-purpose windows (onboarding pages, About, update): a
// frameless window with a clear background whose whole area is the rounded
// ModalWindowView frame holding one QML content, sized to that content, moved by
// dragging its background, centred on the main screen after its creator has set
// it up (and in any case before it is first shown), and invisible (opacity 0)
// until orderFrontRegardless reveals it. It shows at most a close button,
// top-left, only when closable; on system 26 or later a non-zero
// `closeButtonOffset` (points, y up) moves it from the place it had at the first
// layout. Without a compositing manager the window is masked to its rounded
// outline so that its corners never show black.
//
// A page of a walk-through that hands its window over (handOver) lets the next
// page take the same native window, with its render thread and graphics context
// (takeSpareOrMake): making those anew for every page holds the interface up.
class ModalWindow : public QQuickWindow {
    Q_OBJECT
public:
    struct Options {
        bool isClosable = false;
        std::function<void()> onClose;
        double cornerRadius = 12;   // for systems before 26; 14 larger on 26 or later
        QSizeF closeButtonOffset;
    };

    // Where the close button stands at the first layout (top-left, Qt coordinates) and its size.
    static constexpr QPointF systemCloseButtonOrigin{12, 12};
    static constexpr double closeButtonSize = 14;

    // `content` is a QML file of the application's module; `properties` are its initial state.
    ModalWindow(const QUrl& content, Options options, const QVariantMap& properties = {});
    ~ModalWindow() override;
    // Deletes the window on a later turn, its content first (see releaseContent).
    void dispose();
    // Closes the window as a page (the close callback runs) but keeps it on screen,
    // transparent, for a page shown within the turn; when none comes, it closes and
    // goes as dispose does.
    void handOver();
    // The window a page handed over, set up anew with this content and options, or a new one.
    static ModalWindow* takeSpareOrMake(const QUrl& content, Options options, const QVariantMap& properties = {});
    // Keeps `object` as long as the content: deleted with the window, or when another page takes it.
    void keepWithContent(QObject* object);

    QQuickItem* content() const { return m_content; }
    QQuickItem* frame() const { return m_frame; }
    // The close button, or none when the window is not closable.
    QQuickItem* closeButton() const { return m_closeButton; }
    const Options& options() const { return m_options; }
    // The radius the frame is drawn with (after the system-version rule).
    double cornerRadius() const { return m_options.cornerRadius; }
    void setDarkAppearance(bool dark);
    bool isDarkAppearance() const { return m_dark; }

    void makeKeyAndOrderFront();
    // Brings the window to the front, then reveals it on the next turn.
    void orderFrontRegardless();
    // Closes as the close button does: the close callback runs once per close.
    void performClose();
    // Puts the window in the middle of the main screen's visible frame.
    void center();

protected:
    bool event(QEvent* event) override;
    void exposeEvent(QExposeEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void setUp(const QUrl& content, Options options, const QVariantMap& properties);
    void fillWindow();
    // Takes the content out of the scene now and deletes it on a later turn.
    void dropContent();
    void layoutCustomCloseButton();
    void updateMask();
    void placeBeforeShowing();
    // Takes the content down while the window stands: left to the child list, the
    // items would be torn down after the window's own part, still reaching for it.
    void releaseContent();

    Options m_options;
    QQuickItem* m_frame = nullptr;
    QQuickItem* m_content = nullptr;
    QQuickItem* m_closeButton = nullptr;
    QQuickItem* m_dragArea = nullptr;
    QList<QPointer<QObject>> m_kept;
    std::optional<QPointF> m_originalCloseButtonOrigin;
    bool m_dark = false;
    bool m_open = false;
    bool m_centred = false;
    ExposeFilter m_exposeFilter;
    quint64 m_handOvers = 0;
};

// The shared centring step of windows: centres the window on a later turn of
// the main thread, after its creator's current work.
void centerWindowOnMainActor(QWindow* window);
