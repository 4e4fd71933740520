/*
 * Gathers a notch controller's state, settings and the system version into one set of backdrop
 * values for the view. Every change leads to recompute(), which rebuilds the whole set through
 * NotchBackdropMetrics and stores it at once, inside a spring animation when the vertical swipe
 * moved. The last swipe seen is kept between calls to tell that case from the rest.
 */
#include "Orvane/NotchViews/NotchBackdropModel.h"

#include "Orvane/Effects/MaterialLuminanceAggregator.h"
#include "Orvane/Settings/SettingsKeys.h"
#include "Orvane/Settings/SettingsStore.h"
#include "Platform/Platform.h"
#include "Platform/SystemVersion/SystemVersion.h"
#include "Runtime/Animation.h"
#include "Runtime/NotifySignals.h"

NotchBackdropModel::NotchBackdropModel(QObject* parent)
    : QObject(parent)
{
    // Connected for the model's whole life and kept out of m_connections, because the version does
    // not depend on which controller is set.
    connect(&Platform::current().get<SystemVersion>(), &SystemVersion::versionChanged, this,
            &NotchBackdropModel::recompute);
}

void NotchBackdropModel::setController(NotchController* controller)
{
    if (m_controller == controller) return;
    // The old controller's connections go first; otherwise its changes would keep triggering
    // recomputes after the switch.
    for (const auto& connection : std::as_const(m_connections)) disconnect(connection);
    m_connections.clear();
    m_controller = controller;
    if (controller) {
        // Starting from the new controller's present swipe keeps the recompute below from taking
        // the switch itself for a swipe and animating it.
        m_lastScroll = controller->gestureVerticalScroll();
        m_lastDirection = controller->gestureVerticalDirection();
        // Covers the controller's property notifications. The drawn metrics and the settings are
        // connected separately below, and all go into the same list so that one loop can undo
        // them.
        m_connections << connectEveryNotifySignal(controller, this, "recompute()");
        m_connections << connect(controller, &NotchController::drawnMetricsChanged, this,
                                 &NotchBackdropModel::recompute);
        // These settings feed recompute(), directly or through the controller. A further setting
        // read there needs its key here too, or changing it would not refresh the values.
        for (const Key<bool>* key : {&SettingsKeys::contrastOutline, &SettingsKeys::progressiveBlur,
                                     &SettingsKeys::forceSimulatedNotch})
            m_connections << controller->settings().subscribe(*key, this, [this](bool, bool) { recompute(); });
    }
    emit controllerChanged();
    // Runs for a null controller as well, which resets the values to their defaults.
    recompute();
}

QObject* NotchBackdropModel::aggregator() const
{
    // Null while no controller is set, so users must allow for that.
    return m_controller ? m_controller->backdropLuminanceAggregator() : nullptr;
}

// Copies everything the geometry needs into a plain struct, so the calculation itself touches
// neither the controller nor the platform.
NotchBackdropMetrics::LumaInputs NotchBackdropModel::lumaInputs(const NotchController& c)
{
    NotchBackdropMetrics::LumaInputs in;
    in.isAtLeast26 = Platform::current().get<SystemVersion>().isAtLeast(26);
    in.contrastOutline = c.settings().get(SettingsKeys::contrastOutline);
    in.isExpanded = c.isExpanded();
    in.isExpanding = c.isExpanding();
    in.isCollapsing = c.isCollapsing();
    in.hasNotification = c.hasNotification();
    in.hasLiveActivity = c.hasLiveActivity();
    in.isVisible = c.isVisible();
    in.hasScreen = c.screen().has_value();
    in.hasNotch = c.hasNotch();
    in.forceSimulatedNotch = c.forceSimulatedNotch();
    in.hasExpandedBackdropLuma = c.hasExpandedBackdropLuma();
    in.expandedWidth = c.notchExpandedWidth();
    in.expandedHeight = c.notchExpandedHeight();
    in.hasOutput = c.hasOutput();
    in.isNowPlaying = c.expandedActivity() == ExpandedActivity::nowPlaying;
    // The drawn size is used for the closed notch, while the expanded size above is the opened
    // form's; lumaGeometry picks one by hasExpandedBackdropLuma.
    in.currentWidth = c.drawnWidth();
    in.currentHeight = c.drawnHeight();
    return in;
}

void NotchBackdropModel::recompute()
{
    // Starts from defaults, which are what gets stored when there is no controller.
    Values v;
    if (const NotchController* c = m_controller) {
        v.progressiveBlur = c->settings().get(SettingsKeys::progressiveBlur);
        v.hasProgressiveBlur = c->hasProgressiveBlur();
        v.expandedWidth = c->notchExpandedWidth();
        v.blurHeight = NotchBackdropMetrics::blurHeight(c->notchExpandedHeight(), c->hasOutput(),
                                                        c->expandedActivity() == ExpandedActivity::nowPlaying,
                                                        c->gestureVerticalScroll(), c->gestureVerticalDirection());
        v.luma = NotchBackdropMetrics::lumaGeometry(lumaInputs(*c));
        const bool swiped = c->gestureVerticalScroll() != m_lastScroll
                            || c->gestureVerticalDirection() != m_lastDirection;
        // Updated before the values are set, so that a recompute set off by that change does not
        // see the same swipe again.
        m_lastScroll = c->gestureVerticalScroll();
        m_lastDirection = c->gestureVerticalDirection();
        // A vertical swipe moves the backdrop with its own spring, also when the
        // change carries another animation (the bouncier spring-back of a swipe).
        if (swiped) {
            // All values go in together, so a size that changed in the same pass as the swipe is
            // set under this spring too.
            withAnimation(Animation::spring(0.45, 1.0), [&] { m_values.set(v); });
            return;
        }
    }
    m_values.set(v);
}

QVariantMap NotchBackdropModel::valuesMap() const
{
    // The keys are the names the reader of the map looks up, so renaming one here means renaming
    // it there. The two blur constants are passed along with the computed values; lumaHeight and
    // edgeInset are left out, being already contained in the frame height and strip offset.
    const Values& v = values();
    return {
        {"progressiveBlur", v.progressiveBlur},
        {"hasProgressiveBlur", v.hasProgressiveBlur},
        {"expandedWidth", v.expandedWidth},
        {"blurHeight", v.blurHeight},
        {"blurOutset", NotchBackdropMetrics::progressiveBlurOutset},
        {"blurEdgeClearance", NotchBackdropMetrics::progressiveBlurEdgeClearance},
        {"isSampling", v.luma.isSampling},
        {"lumaWidth", v.luma.width},
        {"stripHeight", v.luma.stripHeight},
        {"stripOffset", v.luma.stripOffset},
        {"frameHeight", v.luma.frameHeight},
    };
}
