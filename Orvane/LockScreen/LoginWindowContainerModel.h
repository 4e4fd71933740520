#pragma once

#include "Orvane/LockScreen/LoginWindowElements.h"
#include "Orvane/Status/FocusManager.h"
#include "Runtime/TaskHandle.h"

#include <QObject>
#include <QPointF>
#include <QRectF>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <memory>

class Clock;
class Scheduler;
class SystemEvents;

// Hosts the system's login-window elements: its clock and date, the status area
// with a Focus symbol while a Focus is on, and the authentication hint, whose
// lines report clicks to the owner. Where the system has no such elements the
// setup stops at the missing interface and the container stays empty.
class LoginWindowContainerModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool isLoaded READ isLoaded CONSTANT)
    Q_PROPERTY(bool inWindow READ inWindow WRITE setInWindow NOTIFY inWindowChanged)
    Q_PROPERTY(bool isActive READ isActive NOTIFY changed)
    Q_PROPERTY(bool touchIdAvailable READ touchIdAvailable WRITE setTouchIdAvailable NOTIFY changed)
    Q_PROPERTY(QString clockText READ clockText NOTIFY changed)
    Q_PROPERTY(QString dateText READ dateText NOTIFY changed)
    Q_PROPERTY(bool hasStatusArea READ hasStatusArea CONSTANT)
    Q_PROPERTY(bool hasHint READ hasHint NOTIFY changed)
    Q_PROPERTY(bool hasMainHintLine READ hasMainHintLine NOTIFY changed)
    Q_PROPERTY(QString mainHintText READ mainHintText NOTIFY changed)
    Q_PROPERTY(bool mainHintShown READ mainHintShown NOTIFY changed)
    Q_PROPERTY(bool hasSubHintLine READ hasSubHintLine NOTIFY changed)
    Q_PROPERTY(QString subHintText READ subHintText NOTIFY changed)
    Q_PROPERTY(bool hasFocusSymbolContainer READ hasFocusSymbolContainer NOTIFY changed)
    Q_PROPERTY(bool focusSymbolHidden READ focusSymbolHidden NOTIFY changed)
    Q_PROPERTY(double focusSymbolOpacity READ focusSymbolOpacity NOTIFY changed)
    Q_PROPERTY(QString focusSymbol READ focusSymbol NOTIFY changed)
    Q_PROPERTY(QString focusTooltip READ focusTooltip NOTIFY changed)
public:
    // What the Focus monitor says now.
    struct FocusState {
        bool isFocus = false;
        std::optional<FocusManager::FocusMode> mode;
    };
    struct Services {
        Scheduler& scheduler;
        Clock& clock;
        SystemEvents* systemEvents = nullptr;
        std::function<FocusState()> focus;
        std::function<bool(const QString&)> hasSymbol;
    };
    // One hint line as the view lays it out, in the hint area's coordinates.
    struct HintLine {
        bool exists = false;
        bool hidden = false;
        double alpha = 1;
        QRectF bounds;
    };
    // A click gesture's state; only an ended gesture acts.
    enum GestureState { possible = 0, began = 1, changed_ = 2, ended = 3, cancelled = 4, failed = 5 };

    static constexpr double hintSlop = 4.0;
    static constexpr double focusFadeDuration = 0.2;
    static constexpr const char* fallbackHint = "Touch ID or Enter Password";

    explicit LoginWindowContainerModel(QObject* parent = nullptr);
    LoginWindowContainerModel(std::unique_ptr<LoginWindowElements> elements, Services services,
                              QObject* parent = nullptr);
    ~LoginWindowContainerModel() override;

    bool isLoaded() const { return m_isLoaded; }
    bool inWindow() const { return m_inWindow; }
    void setInWindow(bool inWindow);
    bool isActive() const { return m_isActive; }
    bool touchIdAvailable() const { return m_touchIdAvailable; }
    void setTouchIdAvailable(bool available);
    QString clockText() const { return m_clockText; }
    QString dateText() const { return m_dateText; }
    bool hasStatusArea() const { return m_hasStatusArea; }
    bool hasHint() const { return m_hasHint; }
    bool hasMainHintLine() const { return m_hasMainHintLine; }
    QString mainHintText() const { return m_mainHintText; }
    bool mainHintShown() const { return m_mainHintShown; }
    bool hasSubHintLine() const { return m_hasSubHintLine; }
    QString subHintText() const { return m_subHintText; }
    bool hasFocusSymbolContainer() const { return m_hasFocusContainer; }
    bool focusSymbolHidden() const { return m_focusContainerHidden; }
    double focusSymbolOpacity() const { return m_focusOpacity; }
    QString focusSymbol() const { return m_focusSymbol; }
    QString focusTooltip() const { return m_focusTooltip; }
    bool isFocusStatusSymbolVisible() const { return m_isFocusStatusSymbolVisible; }
    int focusStatusSymbolAnimationToken() const { return m_focusAnimationToken; }
    bool isObservingFocusState() const { return m_isObservingFocusState; }
    int observerCount() const { return int(m_observers.size()); }

    // Whether a click at `point` lands on a line that counts.
    static bool hintLineHit(const HintLine& line, QPointF point);
    // The click recognizer's action: calls the owner when a shown line is hit.
    bool handleAuthHintClick(int state, QPointF point, const HintLine& main, const HintLine& sub);
    Q_INVOKABLE bool handleAuthHintClick(int state, QPointF point, const QVariantMap& main, const QVariantMap& sub);

    void refreshClockAndDate();
    void refreshStatus();
    void updateFocusStatusSymbol();
    void setFocusStatusSymbolVisible(bool visible);

public slots:
    // The Focus monitor changed; the symbol follows on the next turn.
    void focusDidChange();

signals:
    void inWindowChanged();
    void changed();
    // A shown hint line was clicked.
    void authHintTextClicked();

private:
    void loadSystemInterface();
    void setupAuthHint();
    void installObservers();
    void removeObservers();
    void armDayChange();
    void setActive(bool active);
    void tearDown();

    std::unique_ptr<LoginWindowElements> m_elements;
    Services m_services;
    bool m_isLoaded = false;
    bool m_inWindow = false;
    bool m_isActive = false;
    bool m_touchIdAvailable = false;
    bool m_hasOwnClock = false;
    QString m_clockText;
    QString m_dateText;
    bool m_hasStatusArea = false;
    bool m_hasHint = false;
    bool m_hasMainHintLine = false;
    QString m_mainHintText;
    bool m_mainHintShown = false;
    bool m_hasSubHintLine = false;
    QString m_subHintText;
    bool m_hasFocusContainer = false;
    bool m_focusContainerHidden = true;
    double m_focusOpacity = 0;
    QString m_focusSymbol;
    QString m_focusTooltip;
    bool m_isObservingFocusState = false;
    bool m_isTrackingArmed = false;
    bool m_isFocusStatusSymbolVisible = false;
    int m_focusAnimationToken = 0;
    QList<QMetaObject::Connection> m_observers;
    TaskHandle m_dayChange;
    TaskHandle m_fade;
};
