#include "Orvane/LockScreen/LoginWindowContainerModel.h"

#include "Orvane/LockScreen/LockScreenWidgetContent.h"
#include "Orvane/Settings/SymbolImage.h"
#include "Platform/LoginWindow/LoginWindow.h"
#include "Platform/SystemEvents/SystemEvents.h"
#include "Runtime/Clock.h"
#include "Runtime/Scheduler.h"

#include <QLocale>
#include <QPointer>

LoginWindowContainerModel::LoginWindowContainerModel(QObject* parent)
    : LoginWindowContainerModel(
          LoginWindowElements::load(Platform::current().mode()),
          Services{Scheduler::main(), Clock::main(), &Platform::current().get<SystemEvents>(),
                   [] {
                       const auto& focus = FocusManager::shared();
                       return FocusState{focus.isFocus(), focus.focusMode()};
                   },
                   [](const QString& name) { return SymbolMap::shared().contains(name); }},
          parent)
{
    setTouchIdAvailable(Platform::current().get<LoginWindow>().isTouchIdAvailable());
    auto& focus = FocusManager::shared();
    connect(&focus, &FocusManager::isFocusChanged, this, &LoginWindowContainerModel::focusDidChange);
    connect(&focus, &FocusManager::focusModeChanged, this, &LoginWindowContainerModel::focusDidChange);
}

LoginWindowContainerModel::LoginWindowContainerModel(std::unique_ptr<LoginWindowElements> elements,
                                                     Services services, QObject* parent)
    : QObject(parent), m_elements(std::move(elements)), m_services(std::move(services))
{
    loadSystemInterface();
}

LoginWindowContainerModel::~LoginWindowContainerModel()
{
    tearDown();
}

void LoginWindowContainerModel::loadSystemInterface()
{
    // Without the interface or its background nothing else can be placed: the
    // container stays empty and every later step finds nothing to do.
    if (!m_elements || !m_elements->hasBackground()) return;
    m_isLoaded = true;
    m_hasStatusArea = m_elements->hasStatusArea();
    m_hasOwnClock = m_elements->hasOwnClockAndDate();
    refreshClockAndDate();
    refreshStatus();
}

void LoginWindowContainerModel::setTouchIdAvailable(bool available)
{
    if (m_touchIdAvailable == available) return;
    m_touchIdAvailable = available;
    setupAuthHint();
    emit changed();
}

void LoginWindowContainerModel::refreshClockAndDate()
{
    if (!m_isLoaded) return;
    const QDateTime now = m_services.clock.now();
    const QLocale locale;
    m_clockText = LockScreenWidgetContent::timeText(now);
    m_dateText = locale.toString(now.date(), QStringLiteral("dddd d MMMM"));
    setupAuthHint();
    emit changed();
}

void LoginWindowContainerModel::setupAuthHint()
{
    if (!m_isLoaded || !m_elements->hasHintArea()) return;
    m_hasHint = true;
    const std::optional<QString> hint = m_elements->hintText();
    m_hasMainHintLine = m_elements->hasMainHintLine();
    if (m_hasMainHintLine) {
        // Without Touch ID the first line has nothing to say and is hidden.
        m_mainHintShown = m_touchIdAvailable;
        if (m_touchIdAvailable) m_mainHintText = hint.value_or(QString::fromLatin1(fallbackHint));
    }
    m_hasSubHintLine = m_elements->hasSubHintLine();
    if (m_hasSubHintLine) m_subHintText = m_elements->subHintText();
}

void LoginWindowContainerModel::setActive(bool active)
{
    if (m_isActive == active) return;
    m_isActive = active;
    emit changed();
}

void LoginWindowContainerModel::refreshStatus()
{
    if (!m_hasStatusArea) return;
    setActive(true);
    updateFocusStatusSymbol();
}

void LoginWindowContainerModel::updateFocusStatusSymbol()
{
    if (!m_hasStatusArea) return;
    if (!m_hasFocusContainer) {
        // Made once, hidden and transparent, at the front of the status area.
        m_hasFocusContainer = true;
        m_focusContainerHidden = true;
        m_focusOpacity = 0;
    }
    const FocusState state = m_services.focus ? m_services.focus() : FocusState{};
    if (state.isFocus) {
        const QString name = state.mode ? state.mode->symbol : QStringLiteral("moon.fill");
        if (!m_services.hasSymbol || m_services.hasSymbol(name)) {
            m_focusSymbol = name;
            m_focusTooltip.clear();
            if (state.mode) {
                if (state.mode->rawName) m_focusTooltip = *state.mode->rawName;
                else if (state.mode->nameKey) m_focusTooltip = qtTrId(state.mode->nameKey->toUtf8().constData());
            }
            setFocusStatusSymbolVisible(true);
            emit changed();
            return;
        }
    }
    setFocusStatusSymbolVisible(false);
}

void LoginWindowContainerModel::setFocusStatusSymbolVisible(bool visible)
{
    if (!m_hasFocusContainer) return;
    if (visible == m_isFocusStatusSymbolVisible) {
        if (visible) {
            m_focusContainerHidden = false;
            m_focusOpacity = 1;
            emit changed();
        }
        return;
    }
    m_isFocusStatusSymbolVisible = visible;
    const int token = ++m_focusAnimationToken;
    if (visible) m_focusContainerHidden = false;
    // The view fades the opacity over the same 0.2 s.
    m_focusOpacity = visible ? 1 : 0;
    emit changed();
    // A fade that ends after a newer change must not undo it.
    m_fade = m_services.scheduler.after(focusFadeDuration, [self = QPointer(this), token, visible] {
        if (!self || token != self->m_focusAnimationToken) return;
        if (visible) {
            self->m_focusContainerHidden = false;
        } else {
            self->m_focusContainerHidden = true;
            self->m_focusSymbol.clear();
            self->m_focusTooltip.clear();
        }
        emit self->changed();
    });
}

bool LoginWindowContainerModel::hintLineHit(const HintLine& line, QPointF point)
{
    if (!line.exists || line.hidden || !(line.alpha > 0.01)) return false;
    return line.bounds.adjusted(-hintSlop, -hintSlop, hintSlop, hintSlop).contains(point);
}

bool LoginWindowContainerModel::handleAuthHintClick(int state, QPointF point, const HintLine& main,
                                                    const HintLine& sub)
{
    if (state != ended || !m_hasHint) return false;
    for (const HintLine* line : {&main, &sub}) {
        if (hintLineHit(*line, point)) {
            emit authHintTextClicked();
            return true;
        }
    }
    return false;
}

bool LoginWindowContainerModel::handleAuthHintClick(int state, QPointF point, const QVariantMap& main,
                                                    const QVariantMap& sub)
{
    auto line = [](const QVariantMap& m) {
        HintLine l;
        l.exists = m.value(QStringLiteral("exists")).toBool();
        l.hidden = m.value(QStringLiteral("hidden")).toBool();
        l.alpha = m.value(QStringLiteral("alpha"), 1.0).toDouble();
        l.bounds = m.value(QStringLiteral("bounds")).toRectF();
        return l;
    };
    return handleAuthHintClick(state, point, line(main), line(sub));
}

void LoginWindowContainerModel::focusDidChange()
{
    // Each arming reports one change; it is armed again only while observing.
    if (!m_isTrackingArmed) return;
    m_isTrackingArmed = false;
    m_services.scheduler.post([self = QPointer(this)] {
        if (!self) return;
        self->updateFocusStatusSymbol();
        if (self->m_isObservingFocusState) self->m_isTrackingArmed = true;
    });
}

void LoginWindowContainerModel::setInWindow(bool inWindow)
{
    if (m_inWindow == inWindow) return;
    m_inWindow = inWindow;
    emit inWindowChanged();
    if (!inWindow) {
        tearDown();
        return;
    }
    if (m_observers.isEmpty()) installObservers();
    setActive(true);
    if (!m_isObservingFocusState) {
        m_isObservingFocusState = true;
        updateFocusStatusSymbol();
        m_isTrackingArmed = true;
    }
    refreshStatus();
}

void LoginWindowContainerModel::tearDown()
{
    setActive(false);
    m_isObservingFocusState = false;
    removeObservers();
}

void LoginWindowContainerModel::installObservers()
{
    if (SystemEvents* events = m_services.systemEvents) {
        auto refresh = [this] { refreshClockAndDate(); };
        m_observers << connect(events, &SystemEvents::localeDidChange, this, refresh);
        m_observers << connect(events, &SystemEvents::timeZoneDidChange, this, refresh);
        m_observers << connect(events, &SystemEvents::clockDidChange, this, refresh);
        m_observers << connect(events, &SystemEvents::screensDidWake, this, [this] {
            refreshStatus();
            refreshClockAndDate();
        });
    }
    armDayChange();
}

void LoginWindowContainerModel::armDayChange()
{
    // The date line turns over at local midnight.
    const QDateTime now = m_services.clock.now();
    const QDateTime midnight(now.date().addDays(1), QTime(0, 0), now.timeZone());
    const double seconds = std::max<double>(1, now.secsTo(midnight));
    m_dayChange = m_services.scheduler.after(seconds, [self = QPointer(this)] {
        if (!self || !self->m_inWindow) return;
        self->refreshClockAndDate();
        self->armDayChange();
    });
}

void LoginWindowContainerModel::removeObservers()
{
    for (const auto& c : std::as_const(m_observers)) disconnect(c);
    m_observers.clear();
    m_dayChange.cancel();
}
