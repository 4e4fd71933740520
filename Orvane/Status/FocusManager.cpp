/*
 * Follows Focus changes and passes them to the notch. Text comes from the daemon's live log, from
 * one stored record, or, with no daemon, from the do-not-disturb switch; all three end in
 * applyActiveModeUpdate, which sets the observable state. Only live changes go on to
 * showFocusActivity, which posts the presentation to the scheduler, so it runs after the state has
 * settled. startMonitoring opens the live stream before the stored query, and the first live
 * update shuts the stored one out until stopMonitoring. Modes compare by identifier alone, which
 * decides when signals and notifications go out.
 */
#include "Orvane/Status/FocusManager.h"

#include "Orvane/App/PermissionHelper.h"
#include "Orvane/Hardware/SoundManager.h"
#include "Orvane/LockScreen/LockManager.h"
#include "Orvane/Notch/NotchCoordinator.h"
#include "Orvane/Settings/SettingsKeys.h"
#include "Orvane/Settings/SettingsStore.h"
#include "Platform/DoNotDisturb/DoNotDisturb.h"
#include "Platform/Log/LogSource.h"
#include "Platform/Processes/Processes.h"
#include "Runtime/Animation.h"
#include "Runtime/Clock.h"
#include "Runtime/Scheduler.h"

#include <QLoggingCategory>
#include <QMetaMethod>
#include <QPointer>
#include <QQmlEngine>

#include <algorithm>

Q_LOGGING_CATEGORY(lcFocus, "com.pruvelkaston.Orvane.FocusManager")

namespace {
using Notification = NotchController::Notification;

// The Focus notification appears with this animation speed.
constexpr double notificationSpeed = 0.35;
const QString sleepSound = QStringLiteral("sleep");
// Must equal the identifier of its row in knownFocusModes, or resolveMode's exception for it stops
// working.
const QString reduceInterruptions = QStringLiteral("com.apple.focus.reduce-interruptions");

Animation focusSpring() { return Animation::spring(0.3, 1.0, 0); }

// The first capture of the pattern's first match; absent when empty or "(null)".
std::optional<QString> capture(const QRegularExpression& pattern, const QString& text)
{
    const auto match = pattern.match(text);
    if (!match.hasMatch()) return std::nullopt;
    // Each pattern given here needs a capture group. The identifier pattern accepts "(null)" on
    // purpose: it matches and is turned into an absent value below, just as if the field were
    // missing.
    const QString value = match.captured(1);
    if (value.isEmpty() || value == QLatin1String("(null)")) return std::nullopt;
    return value;
}

// Patterns are read as Latin-1, so a non-ASCII character written into one in UTF-8 would be split
// into several characters.
QRegularExpression compiled(const char* pattern)
{
    QRegularExpression expression(QString::fromLatin1(pattern));
    // The patterns are constants: one that does not compile is a programming error.
    Q_ASSERT(expression.isValid());
    return expression;
}
}

// The map has all five keys even when a name is absent; such a key then holds an invalid QVariant.
QVariantMap FocusManager::FocusMode::toVariant() const
{
    return {{"identifier", identifier},
            {"symbol", symbol},
            {"tintColor", tintColor},
            {"rawName", rawName ? QVariant(*rawName) : QVariant()},
            {"nameKey", nameKey ? QVariant(*nameKey) : QVariant()}};
}

// The sound manager is looked up when a function is called, not when this pair is built. Either
// function may be empty in other services, which is why the callers test them first.
FocusManager::AlertSounds FocusManager::AlertSounds::soundManager()
{
    return {[](const QString& name, const QString& type) { SoundManager::shared().loadAlertSound(name, type); },
            [](const QString& name) { SoundManager::shared().playAlertSound(name); }};
}

// The patterns are case-sensitive, which keeps "name:" from matching the end of "symbolImageName:"
// or "tintColorName:". A name runs up to the next semicolon, so "name: Deep Work; x" gives "Deep
// Work". A valid identifier needs at least two parts joined by dots: "com.apple.focus.work"
// passes, while "work" and "com.apple." do not.
FocusManager::FocusManager(Services services, QObject* parent)
    : QObject(parent)
    , m_services(std::move(services))
    , m_activeModeIdentifierRegex(compiled(R"(activeModeIdentifier[:=]\s*([A-Za-z0-9._-]+|\(null\)))"))
    , m_validActiveModeIdentifierRegex(compiled(R"(^[A-Za-z0-9_-]+(?:\.[A-Za-z0-9_-]+)+$)"))
    , m_nameRegex(compiled(R"(name:\s*([^;]+))"))
    , m_symbolRegex(compiled(R"(symbolImageName:\s*([\w.]+))"))
    , m_tintColorRegex(compiled(R"(tintColorName:\s*([\w.]+))"))
    , m_focusModes(knownFocusModes())
{
    if (m_services.sounds.load) m_services.sounds.load(sleepSound, QStringLiteral("caf"));
    if (shouldMonitor()) {
        // Posted so that the start comes from the scheduler and not from inside the constructor;
        // the QPointer makes it a no-op if the object is gone by then.
        m_services.scheduler.post([self = QPointer(this)] {
            if (self) self->startMonitoring();
        });
    }
}

FocusManager::~FocusManager() { stopMonitoring(); }

// The instance is created on first use and not deleted, so its destructor does not run at exit.
// The platform services are bound once, at that first call, whereas the coordinator and the lock
// state are looked up each time they are needed.
FocusManager& FocusManager::shared()
{
    static FocusManager* instance = [] {
        auto& platform = Platform::current();
        return new FocusManager({SettingsStore::shared(), platform.get<Processes>(), platform.get<LogSource>(),
                                 platform.get<DoNotDisturb>(), Scheduler::main(),
                                 [] { return &NotchCoordinator::shared(); },
                                 [] { return LockManager::shared().isLocked(); }, AlertSounds::soundManager()});
    }();
    return *instance;
}

FocusManager* FocusManager::create(QQmlEngine*, QJSEngine*)
{
    // Without this the QML engine could take ownership of the object and delete an instance that
    // C++ still uses through shared().
    QQmlEngine::setObjectOwnership(&shared(), QQmlEngine::CppOwnership);
    return &shared();
}

// Modes and colours

const QList<FocusManager::FocusMode>& FocusManager::knownFocusModes()
{
    // Identifiers must be unique, since the table built from this list keeps one row for each. The
    // order is the initial order of m_focusModes, which starts as a copy; later updates change
    // that copy and not these rows.
    static const QList<FocusMode> modes{
        {"com.apple.donotdisturb.mode.default", "moon.fill", "OrvaneIndigoColor", {}, "focus.doNotDisturb"},
        {"com.apple.focus.personal-time", "person.fill", "OrvanePurpleColor", {}, "focus.personal"},
        {"com.apple.focus.work", "person.lanyardcard.fill", "OrvaneTealColor", {}, "focus.work"},
        {"com.apple.sleep.sleep-mode", "bed.double.fill", "OrvaneIndigoColor", {}, "focus.sleep"},
        {"com.apple.donotdisturb.mode.driving", "car.fill", "OrvaneIndigoColor", {}, "focus.driving"},
        {"com.apple.donotdisturb.mode.workout", "figure.run", "OrvaneGreenColor", {}, "focus.fitness"},
        {"com.apple.focus.reading", "book.closed.fill", "OrvaneCoralColor", {}, "focus.reading"},
        {"com.apple.focus.mindfulness", "apple.mindfulness", "OrvaneTealColor", {}, "focus.mindfulness"},
        {"com.apple.focus.gaming", "rocket.fill", "OrvaneSkyColor", {}, "focus.gaming"},
        {"com.apple.focus.reduce-interruptions", "apple.intelligence", "OrvanePurpleColor", {},
         "focus.reduceInterruptions"},
    };
    return modes;
}

// Holds the built-in looks only. A look learned from a message goes into m_focusModes, so parsing
// starts from the built-in row each time.
const QHash<QString, FocusManager::FocusMode>& FocusManager::knownFocusModesByIdentifier()
{
    static const QHash<QString, FocusMode> byIdentifier = [] {
        QHash<QString, FocusMode> table;
        for (const auto& mode : knownFocusModes()) table.insert(mode.identifier, mode);
        return table;
    }();
    return byIdentifier;
}

// Several system colours share one palette colour: systemBlueColor and systemCyanColor both give
// OrvaneSkyColor. An unlisted name gives nullopt, which leaves the fallback to resolveMode.
std::optional<QString> FocusManager::tintColor(const QString& named)
{
    static const QHash<QString, QString> table{
        {"systemBlueColor", "OrvaneSkyColor"},       {"systemBrownColor", "OrvaneStoneColor"},
        {"systemCyanColor", "OrvaneSkyColor"},       {"systemGrayColor", "OrvaneStoneBrightColor"},
        {"systemGreenColor", "OrvaneGreenColor"},    {"systemIndigoColor", "OrvaneIndigoColor"},
        {"systemOrangeColor", "OrvaneCoralColor"},   {"systemPinkColor", "OrvanePinkColor"},
        {"systemPurpleColor", "OrvanePurpleColor"},  {"systemRedColor", "OrvaneRoseColor"},
        {"systemMintColor", "OrvaneTealColor"},      {"systemTealColor", "OrvaneTealColor"},
        {"systemYellowColor", "OrvaneAmberBrighterColor"},
    };
    const auto it = table.constFind(named);
    if (it == table.constEnd()) return std::nullopt;
    return *it;
}

std::optional<FocusManager::FocusMode> FocusManager::resolveMode(const QString& identifier,
                                                                 const std::optional<FocusMode>& known,
                                                                 const std::optional<QString>& symbol,
                                                                 const std::optional<QString>& tintName,
                                                                 const std::optional<QString>& name, bool isStateUpdate)
{
    const bool nothingGiven = !symbol && !tintName && !name;
    if (known) {
        // This mode's look is the system's own, whatever a message says.
        if (identifier == reduceInterruptions) return known;
        // No mode is returned rather than the built-in row, so that applyActiveModeUpdate looks
        // the identifier up in m_focusModes and finds a look learned earlier instead of
        // overwriting it.
        if (nothingGiven) return std::nullopt;
        // A tint name missing from the table counts as no tint, so the known colour stays.
        const auto tint = tintName ? tintColor(*tintName) : std::nullopt;
        return FocusMode{identifier, symbol.value_or(known->symbol), tint.value_or(known->tintColor), name,
                         name ? std::nullopt : known->nameKey};
    }
    // An unknown mode has no row to fill gaps from, so it is built only from a state update that
    // carries symbol, tint name and name together. An unlisted tint name still passes and gets the
    // indigo colour.
    if (isStateUpdate && symbol && tintName && name)
        return FocusMode{identifier, *symbol, tintColor(*tintName).value_or(QStringLiteral("OrvaneIndigoColor")), name,
                         std::nullopt};
    return std::nullopt;
}

// The search goes by identifier, so a known mode is replaced at its place and a new one goes to
// the end: a first custom mode becomes the eleventh after the ten built-in ones. Only the addition
// emits focusModesChanged, because a new look alone leaves the lists equal.
void FocusManager::upsertFocusMode(const FocusMode& mode)
{
    // Edited as a copy because setFocusModes compares the new list with the old one still in
    // m_focusModes.
    QList<FocusMode> modes = m_focusModes;
    auto it = std::find(modes.begin(), modes.end(), mode);
    if (it != modes.end()) *it = mode;
    else modes.append(mode);
    setFocusModes(modes);
}

std::optional<FocusManager::FocusMode> FocusManager::focusModeWithIdentifier(const QString& identifier) const
{
    for (const auto& mode : m_focusModes)
        if (mode.identifier == identifier) return mode;
    return std::nullopt;
}

// Observable state

QVariant FocusManager::focusModeValue() const { return m_focusMode ? QVariant(m_focusMode->toVariant()) : QVariant(); }

QVariantList FocusManager::focusModesValue() const
{
    QVariantList list;
    for (const auto& mode : m_focusModes) list.append(mode.toVariant());
    return list;
}

// The change is recorded with the transaction before the signal goes out, so the record is already
// in place when listeners run. applyActiveModeUpdate makes the call inside withAnimation.
void FocusManager::setIsFocus(bool value)
{
    if (m_isFocus == value) return;
    m_isFocus = value;
    Transaction::recordChange(this, QMetaMethod::fromSignal(&FocusManager::isFocusChanged));
    emit isFocusChanged();
}

void FocusManager::setHasBeenFocused(bool value)
{
    if (m_hasBeenFocused == value) return;
    m_hasBeenFocused = value;
    emit hasBeenFocusedChanged();
}

void FocusManager::setFocusMode(const std::optional<FocusMode>& mode)
{
    // The same identifier with another look is stored without telling anyone.
    const bool changed = m_focusMode.has_value() != mode.has_value() || (mode && !(*m_focusMode == *mode));
    // Stored ahead of the early return, so the next read of focusMode gives the new look even
    // though no signal was sent.
    m_focusMode = mode;
    if (!changed) return;
    Transaction::recordChange(this, QMetaMethod::fromSignal(&FocusManager::focusModeChanged));
    emit focusModeChanged();
}

void FocusManager::setFocusModes(const QList<FocusMode>& modes)
{
    const bool changed = modes != m_focusModes;   // count, or an identifier at any place
    m_focusModes = modes;
    if (changed) emit focusModesChanged();
}

// Monitoring

bool FocusManager::shouldMonitor() const
{
    using namespace SettingsKeys;
    const auto& s = m_services.settings;
    // The lock screen settings can call for monitoring with enableFocus off: enableLockScreen and
    // allowFocusWidgetWhenLocked are enough together. State is then followed, but
    // showFocusActivity still presents nothing.
    return s.get(enableFocus)
        || (s.get(enableLockScreen) && (s.get(allowFocusWhenLocked) || s.get(allowFocusWidgetWhenLocked)));
}

// To be called when a setting used by shouldMonitor changes. Starting is posted and stopping
// happens at once; repeated starts are harmless because startMonitoring returns when the log is
// already being read.
void FocusManager::updateMonitoring()
{
    if (shouldMonitor()) {
        m_services.scheduler.post([self = QPointer(this)] {
            if (self) self->startMonitoring();
        });
        return;
    }
    setHasBeenFocused(false);
    stopMonitoring();
}

void FocusManager::startMonitoring()
{
    // Asked again because the settings may have changed between the post and this run.
    if (!shouldMonitor()) {
        setHasBeenFocused(false);
        stopMonitoring();
        return;
    }
    if (m_logTask) return;
    const QList<qint32> pids = PermissionHelper::processIDs({QStringLiteral("-x"), QString::fromLatin1(daemonProcess)},
                                                            m_services.processes);
    if (pids.isEmpty()) {
        // No Focus daemon on this system: the desktop's do-not-disturb is its Focus.
        if (!isFollowingDoNotDisturb()) followDoNotDisturb();
        // m_logTask stays empty here, so a later call searches for the daemon again; that is how a
        // late daemon gets to replace the do-not-disturb connections.
        return;
    }
    // A daemon that came later takes over from the stand-in.
    for (const auto& c : std::exchange(m_doNotDisturbConnections, {})) disconnect(c);
    // The live stream gathers from now on; the stored query runs meanwhile and
    // the live reader starts reading after it.
    m_logTask = LogStream::logs(pids, ActivityStreamOptions::processOnly, m_services.logs);
    queryHistoricalFocus(pids);
    m_logTask->consume(this, [self = QPointer(this)](const LogMessage& message) {
        if (self) self->handleLiveMessage(message);
    });
}

void FocusManager::handleLiveMessage(const LogMessage& message)
{
    // The daemon's lines are short; a huge one is cut before the patterns see it.
    const QString text = message.message.left(longestMessage);
    const QString state = QString::fromLatin1(stateUpdateMessage);
    const QString active = QString::fromLatin1(activeModeUpdateMessage);
    const bool isState = text.contains(state);
    const bool isActive = text.contains(active);
    if (!isState && !isActive) return;
    // From here on a stored record is older news than what is shown. The flag covers a record that
    // is already on its way when the query is cancelled.
    m_hasReceivedLiveFocusUpdate = true;
    // A stored record would be dropped from now on, so the query has nothing left to do.
    if (auto query = std::exchange(m_historicalLogTask, nullptr)) query->cancel();
    // A line with both texts is applied twice, state update first. For a custom mode the first
    // pass builds and stores it; the second yields no mode, finds the stored one by identifier and
    // changes nothing, so no second notification follows.
    if (isState) applyActiveModeUpdate(parseActiveModeUpdate(text, true), true);
    if (isActive) applyActiveModeUpdate(parseActiveModeUpdate(text, false), true);
}

// Recovers a Focus that was already on before monitoring began. It takes the first matching
// record, applies it as not live so that nothing is announced, and then cancels itself.
void FocusManager::queryHistoricalFocus(const QList<qint32>& processIDs)
{
    const QString state = QString::fromLatin1(stateUpdateMessage);
    const QString active = QString::fromLatin1(activeModeUpdateMessage);
    // The same condition is given twice, as a format with arguments and as a function on an entry.
    // Both must change together, as must the check in the reader below.
    LogPredicate predicate{QStringLiteral("composedMessage CONTAINS %@ OR composedMessage CONTAINS %@"),
                           {state, active},
                           [state, active](const LogEntry& e) { return e.message.contains(state) || e.message.contains(active); }};
    const QDateTime startedAt = Clock::main().now();
    if (auto previous = std::exchange(m_historicalLogTask, nullptr)) previous->cancel();
    m_historicalLogTask = LogStream::logs(processIDs, startedAt, std::nullopt, predicate,
                                          LogEventStreamOptions(quint64(1 | 2 | 8)), m_services.logs);
    // The callbacks hold the stream weakly, so a stream that stores them does not keep itself
    // alive.
    const std::weak_ptr<LogStream::Stream> task = m_historicalLogTask;
    const QPointer<FocusManager> weak(this);
    // Clears the member only while it still holds this very stream; a restarted query has put
    // another one there, which must survive the end of the old one.
    const auto finished = [weak, task] {
        if (weak && weak->m_historicalLogTask && weak->m_historicalLogTask == task.lock())
            weak->m_historicalLogTask = nullptr;
    };
    m_historicalLogTask->consume(
        this,
        [weak, task, startedAt, state, active, finished](const LogMessage& record) {
            auto self = weak.data();
            if (!self || self->m_historicalLogTask != task.lock()) return;
            // Records written after the start are the live reader's to tell.
            if (record.date.isValid() && record.date > startedAt) return;
            const QString text = record.message.left(longestMessage);
            // When a record has both texts it counts as a state update, the kind from which a
            // custom mode can be built.
            bool isStateUpdate = text.contains(state);
            if (!isStateUpdate && !text.contains(active)) return;
            const auto parsed = self->parseActiveModeUpdate(text, isStateUpdate);
            // A live update may have arrived since the query began, and an older record must not
            // overwrite it.
            if (!self->m_hasReceivedLiveFocusUpdate) self->applyActiveModeUpdate(parsed, false);
            // Only the first matching record counts.
            if (auto query = task.lock()) query->cancel();
            // Also passed as the end callback below. A second call does no harm, since the member
            // no longer holds this stream.
            finished();
        },
        finished);
}

// May be called when nothing is running. Each member is emptied before its stream is cancelled, so
// a callback that runs during the cancel already sees the query or reader as gone.
void FocusManager::stopMonitoring()
{
    if (auto query = std::exchange(m_historicalLogTask, nullptr)) query->cancel();
    if (auto live = std::exchange(m_logTask, nullptr)) {
        live->cancel();
        qCInfo(lcFocus) << "Error: the Focus daemon's reader was cancelled";
    }
    for (const auto& c : std::exchange(m_doNotDisturbConnections, {})) disconnect(c);
    // Lets the next start accept a stored record again.
    m_hasReceivedLiveFocusUpdate = false;
}

void FocusManager::followDoNotDisturb()
{
    DoNotDisturb* dnd = &m_services.doNotDisturb;
    // A change of availability reveals the switch's present state, so it is applied as not live
    // and announces nothing; only flipping the switch counts as a live change.
    m_doNotDisturbConnections.append(
        connect(dnd, &DoNotDisturb::availabilityChanged, this, [this] { applyDoNotDisturb(false); }));
    m_doNotDisturbConnections.append(connect(dnd, &DoNotDisturb::isOnChanged, this, [this] { applyDoNotDisturb(true); }));
    // The switch as it stands at start tells the state, not a change.
    if (dnd->isAvailable()) applyDoNotDisturb(false);
}

void FocusManager::applyDoNotDisturb(bool isLive)
{
    if (!m_services.doNotDisturb.isOn()) return applyActiveModeUpdate(ParsedActiveModeUpdate::inactive(), isLive);
    // The switch carries no look, so no mode is passed. The lookup by identifier in
    // applyActiveModeUpdate then supplies the do-not-disturb row of m_focusModes.
    applyActiveModeUpdate(ParsedActiveModeUpdate::active(QString::fromLatin1(doNotDisturbIdentifier), std::nullopt),
                          isLive);
}

// Parsing and applying

FocusManager::ParsedActiveModeUpdate FocusManager::parseActiveModeUpdate(const QString& message,
                                                                         bool isStateUpdate) const
{
    // No identifier, or "(null)", means that Focus is off. "activeModeIdentifier: work" is
    // malformed for want of a dot, and "activeModeIdentifier=com.apple.focus.work" is active.
    const auto identifier = capture(m_activeModeIdentifierRegex, message);
    if (!identifier) return ParsedActiveModeUpdate::inactive();
    if (!m_validActiveModeIdentifierRegex.match(*identifier).hasMatch())
        return ParsedActiveModeUpdate::malformed(*identifier);
    const auto& known = knownFocusModesByIdentifier();
    const auto row = known.constFind(*identifier);
    const std::optional<FocusMode> knownRow = row == known.constEnd() ? std::nullopt : std::optional<FocusMode>(*row);
    const auto symbol = capture(m_symbolRegex, message);
    const auto tint = capture(m_tintColorRegex, message);
    std::optional<QString> name = capture(m_nameRegex, message);
    // The result is active even when resolveMode returns nothing: the identifier alone proves that
    // a Focus is on.
    return ParsedActiveModeUpdate::active(*identifier,
                                          resolveMode(*identifier, knownRow, symbol, tint, name, isStateUpdate));
}

// The single place where updates reach the observable state. Repeating the current state is
// harmless: it neither emits isFocusChanged nor shows a notification.
void FocusManager::applyActiveModeUpdate(const ParsedActiveModeUpdate& update, bool isLive)
{
    switch (update.kind) {
    case ParsedActiveModeUpdate::Kind::malformed:
        // State is left as it was, so an unreadable identifier neither ends nor starts a Focus.
        qCCritical(lcFocus, "Ignoring malformed activeModeIdentifier: %s", qPrintable(update.identifier));
        return;
    case ParsedActiveModeUpdate::Kind::inactive:
        // Cleared even if no Focus was on. isActiveMode then falls back to the mode that remains
        // in m_focusMode.
        m_activeFocusIdentifier.reset();
        if (!m_isFocus) return;
        // The mode stays, so the views can still show what ends.
        withAnimation(m_services.scheduler, focusSpring(), [this] { setIsFocus(false); });
        // Comes after setIsFocus(false), because showFocusActivity reads m_isFocus to choose
        // between start and end.
        if (isLive) showFocusActivity();
        return;
    case ParsedActiveModeUpdate::Kind::active:
        break;
    }
    m_activeFocusIdentifier = update.identifier;
    // Done before the mode is set, so listeners of focusModeChanged already find it in focusModes.
    if (update.mode) upsertFocusMode(*update.mode);
    setHasBeenFocused(true);
    // Read before the block below switches Focus on; afterwards the start could not be told from a
    // repeat.
    const bool wasFocus = m_isFocus;
    bool modeChanged = false;
    // The block captures locals by reference, and modeChanged is read right after it, so it has to
    // run before withAnimation returns.
    withAnimation(m_services.scheduler, focusSpring(), [&] {
        if (!wasFocus) setIsFocus(true);
        if (update.mode) {
            // Compared before setFocusMode overwrites the old value. A new look for the same
            // identifier does not count as a change.
            modeChanged = !m_focusMode || !(*m_focusMode == *update.mode);
            setFocusMode(update.mode);
            return;
        }
        std::optional<FocusMode> shown = focusModeWithIdentifier(update.identifier);
        if (!shown && m_focusMode && m_focusMode->identifier == update.identifier) shown = m_focusMode;
        // An identifier found nowhere clears the previous mode. If Work was showing and an unknown
        // mode begins, focusMode becomes null while isFocus stays true, and this counts as a mode
        // change.
        const bool differs = shown.has_value() != m_focusMode.has_value() || (shown && !(*shown == *m_focusMode));
        if (differs) {
            modeChanged = true;
            setFocusMode(shown);
        }
    });
    // Switching from Work to Sleep is announced although Focus stayed on; a second message for
    // Work is not.
    if (isLive && (modeChanged || !wasFocus)) showFocusActivity();
}

// The notch

bool FocusManager::isActiveMode(const QVariant& identifier) const
{
    // A missing or null argument asks about any mode. It is wrapped explicitly so that the call
    // picks the std::optional overload and not this one again.
    if (!identifier.isValid() || identifier.isNull()) return isActiveMode(std::optional<QString>());
    return isActiveMode(std::optional<QString>(identifier.toString()));
}

bool FocusManager::isActiveMode(const std::optional<QString>& identifier) const
{
    // No identifier means no restriction to a mode, so the answer is true even with no Focus on.
    if (!identifier) return true;
    std::optional<QString> current = m_activeFocusIdentifier;
    // After a Focus ends only m_focusMode still names it. This lets showFocusActivity match the
    // mode setting against the Focus that has just ended.
    if (!current && m_focusMode) current = m_focusMode->identifier;
    return current && *current == *identifier;
}

bool FocusManager::shouldShowFocusActivity() const
{
    const auto& s = m_services.settings;
    if (!s.get(SettingsKeys::enableFocus)) return false;
    // Without an isLocked function the screen counts as unlocked.
    const bool locked = m_services.isLocked && m_services.isLocked();
    return !locked || s.get(SettingsKeys::allowFocusWhenLocked);
}

// The notification is suppressed when three things hold: the setting replaces the waveform for
// this mode, some notch has a live activity, and the coordinator's live activity is isPlaying.
void FocusManager::showFocusActivity()
{
    const auto& s = m_services.settings;
    if (!s.get(SettingsKeys::enableFocus)) return;
    bool suppressed = false;
    if (s.get(SettingsKeys::replaceWaveformDuringFocus)
        && isActiveMode(s.get(SettingsKeys::replaceWaveformDuringFocusModeIdentifier))) {
        if (NotchCoordinator* coordinator = m_services.coordinator ? m_services.coordinator() : nullptr) {
            bool anyActivity = false;
            for (NotchController* c : coordinator->controllersByDisplayUUID()) anyActivity = anyActivity || c->hasLiveActivity();
            suppressed = anyActivity && coordinator->liveActivity() == NotchController::LiveActivity::isPlaying;
        }
    }
    if (m_isFocus) {
        // The suppressed flag travels along instead of stopping here, because focusDidChange may
        // still have to play the sleep sound.
        m_services.scheduler.post([self = QPointer(this), suppressed] {
            if (self) self->focusDidChange(suppressed);
        });
        return;
    }
    // An end has no sound, so a suppressed one has nothing left to do.
    if (suppressed) return;
    m_services.scheduler.post([self = QPointer(this)] {
        if (self) self->focusDidEnd();
    });
}

void FocusManager::focusDidChange(bool suppressed)
{
    NotchCoordinator* coordinator = m_services.coordinator ? m_services.coordinator() : nullptr;
    if (m_services.settings.get(SettingsKeys::playSoundOnSleepFocus) && m_focusMode
        && m_focusMode->identifier == QLatin1String(sleepIdentifier) && coordinator) {
        // The sound is played once, however many notches there are, and only if at least one is
        // enabled. It comes before the suppressed check, so it is heard even when no notification
        // appears.
        bool anyEnabled = false;
        for (NotchController* c : coordinator->controllersByDisplayUUID()) anyEnabled = anyEnabled || c->isEnabled();
        if (anyEnabled && m_services.sounds.play) m_services.sounds.play(sleepSound);
    }
    if (suppressed) return;
    // A Focus notification is already intended, so a change of mode does not start another.
    if (coordinator && coordinator->notificationIntent() == Notification::isFocus) return;
    presentFocusNotification();
}

// Unlike a start, an end does not stop at a Focus notification already intended, so one still
// showing from the start is renewed.
void FocusManager::focusDidEnd() { presentFocusNotification(); }

void FocusManager::presentFocusNotification()
{
    NotchCoordinator* coordinator = m_services.coordinator ? m_services.coordinator() : nullptr;
    if (!coordinator) return;
    const double duration = m_services.settings.get(SettingsKeys::focusDuration);
    const auto show = [&](NotchController* c) {
        c->showNotification(true, Notification::isFocus, false, {}, notificationSpeed, duration);
    };
    // With all displays chosen, each controller in the list gets the notification. Otherwise at
    // most one does: the one already showing a Focus notification, or else the one the coordinator
    // picks below.
    if (m_services.settings.get(SettingsKeys::showOnDisplay) == DisplayType::allDisplays) {
        for (NotchController* c : coordinator->controllers(true)) show(c);
        return;
    }
    // A Focus notification that is showing is renewed where it is.
    for (NotchController* c : coordinator->controllers(false))
        if (c->hasNotification() && c->notification() == Notification::isFocus) return show(c);
    // Reached only when no controller is showing a Focus notification; if the coordinator has none
    // to offer, nothing is shown.
    if (NotchController* c = coordinator->controller(std::nullopt, true)) show(c);
}
