/*
 * Exports the helper's interface on the session bus and gives callers that pass the policy check a
 * Helper of their own. A message waits while its sender is being checked, waits again while that
 * sender has an install running, and is then matched against the method table, run and answered.
 * The state is kept per unique bus name and dropped when that name leaves the bus. Once no helpers
 * remain, an idle timer ends the program unless an install is running. After construction,
 * registerOnBus() must be called to export the object and claim the name.
 */
#include "OrvaneHelper/HelperService.h"

#include "OrvaneHelper/BusName.h"
#include "OrvaneHelper/PeerPolicy.h"
#include "OrvaneHelper/UpdateHelper.h"
#include "Runtime/Scheduler.h"
#include "Shared/HelperProtocol.h"

#include <QCoreApplication>
#include <QDBusPendingCallWatcher>
#include <QDBusServiceWatcher>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QPointer>

#include <limits>

Q_LOGGING_CATEGORY(lcHelper, "com.pruvelkaston.OrvaneHelper.HelperService")

namespace {
const QString accessDenied = QStringLiteral("org.freedesktop.DBus.Error.AccessDenied");
const QString invalidArgs = QStringLiteral("org.freedesktop.DBus.Error.InvalidArgs");
const QString unknownMethod = QStringLiteral("org.freedesktop.DBus.Error.UnknownMethod");

// Sends the message's reply once, however many times it is asked to.
class Answer {
public:
    Answer(QDBusConnection bus, QDBusMessage call)
        : m_state(std::make_shared<State>(State{std::move(bus), std::move(call), false}))
    {
    }
    // The call counts as answered even when its sender wanted no reply; then nothing is sent, but
    // later attempts are still ignored.
    void operator()(const QVariantList& arguments = {}) const
    {
        if (m_state->sent) return;
        m_state->sent = true;
        if (m_state->call.isReplyRequired()) m_state->bus.send(m_state->call.createReply(arguments));
    }
    void error(const QString& name, const QString& text) const
    {
        if (m_state->sent) return;
        m_state->sent = true;
        if (m_state->call.isReplyRequired()) m_state->bus.send(m_state->call.createErrorReply(name, text));
    }

private:
    // Copies of an Answer captured in callbacks share this one state, so the first to answer wins,
    // and the message stays alive until the last copy is gone.
    struct State {
        QDBusConnection bus;
        QDBusMessage call;
        bool sent;
    };
    std::shared_ptr<State> m_state;
};
}

HelperService::HelperService(QDBusConnection bus, NowPlayingSource& source, PeerPolicy& policy, Scheduler& scheduler,
                             Options options)
    : m_bus(bus), m_source(source), m_policy(policy), m_scheduler(scheduler), m_options(std::move(options)),
      m_registrations(source), m_notifications(bus),
      m_environment{bus, source, m_registrations, m_notifications,
                    [this](const QString& caller, const QString& name, const QVariantList& args) {
                        // Keeps the latest callbacks as JSON, newest last: the 51st pushes out the
                        // first.
                        QJsonArray values;
                        for (const QVariant& v : args) values.append(QJsonValue::fromVariant(v));
                        m_callbacks.append(QJsonObject{{"caller", caller}, {"name", name}, {"args", values}});
                        while (m_callbacks.size() > 50) m_callbacks.removeFirst();
                    }}
{
    // Filled in when the options bring none, because end() and the idle timer call it without
    // testing it.
    if (!m_options.quit) m_options.quit = [](int status) { QCoreApplication::exit(status); };
    m_watcher = new QDBusServiceWatcher(this);
    m_watcher->setConnection(m_bus);
    m_watcher->setWatchMode(QDBusServiceWatcher::WatchForUnregistration);
    connect(m_watcher, &QDBusServiceWatcher::serviceUnregistered, this, &HelperService::callerLeft);
    // Armed from the start, so a program that nobody ever calls ends as well.
    armIdleTimer();
}

HelperService::~HelperService()
{
    m_idleTimer.cancel();
    // Helpers refer to m_environment and its registration count, so they are destroyed here, while
    // the members still exist, whatever order those are declared in.
    m_helpers.clear();
}

// True means only that the object is exported and the name asked for. Whether the name was won is
// known later, and losing it ends the program with status 1 through end().
bool HelperService::registerOnBus()
{
    if (!m_bus.isConnected()) {
        qCCritical(lcHelper) << "no session bus:" << m_bus.lastError().message();
        return false;
    }
    m_bus.connect(QString(), QStringLiteral("/org/freedesktop/DBus/Local"), QStringLiteral("org.freedesktop.DBus.Local"),
                  QStringLiteral("Disconnected"), this, SLOT(busDisconnected()));
    // A bus lost before the line above sent its notice to no one: ask again now that it is heard.
    if (!m_bus.isConnected()) {
        qCCritical(lcHelper) << "the session bus went away while starting";
        return false;
    }
    // Exported before the name is claimed, so that a call arriving as soon as the name is ours
    // finds the object in place.
    if (!m_bus.registerVirtualObject(HelperProtocol::objectPath, this)) {
        qCCritical(lcHelper) << "could not export the helper object";
        return false;
    }
    BusName::request(m_bus, HelperProtocol::serviceName, this, [this](bool owned, const QString& why) {
        if (!owned) {
            end(1, QStringLiteral("could not claim %1 (%2)").arg(HelperProtocol::serviceName, why));
            return;
        }
        m_ownsName = true;
    });
    return true;
}

void HelperService::busDisconnected()
{
    // Losing the bus after the name was won is a normal end, status 0; before that, starting up
    // has failed and the status is 1.
    end(m_ownsName ? 0 : 1, QStringLiteral("the session bus went away"));
}

void HelperService::end(int status, const QString& why)
{
    // A lost bus can be reported both by its own signal and by the failed name request; the first
    // one decides the status and quit runs once.
    if (m_ending) return;
    m_ending = true;
    qCWarning(lcHelper).noquote() << why + QStringLiteral("; ending");
    m_options.quit(status);
}

void HelperService::armIdleTimer()
{
    // Dropping the earlier timer keeps a single one pending, however often this is called.
    m_idleTimer.cancel();
    m_idleTimer = m_scheduler.after(m_options.idleSeconds, [this] {
        if (!m_helpers.empty()) return;
        // An install ends the program itself; until it has answered, wait on.
        if (UpdateHelper::shared().isInstalling()) {
            armIdleTimer();
            return;
        }
        qCInfo(lcHelper) << "no caller for a while, ending";
        m_options.quit(0);
    });
}

// Builds the XML from the same method table that dispatch() checks calls against, so the
// description and the accepted signatures agree.
QString HelperService::introspect(const QString&) const
{
    QString xml = QStringLiteral("<interface name=\"%1\">\n").arg(HelperProtocol::interfaceName);
    for (const HelperProtocol::Method& m : HelperProtocol::methods) {
        xml += QStringLiteral("  <method name=\"%1\">").arg(QLatin1String(m.name.data(), qsizetype(m.name.size())));
        // One argument per character, which holds only for single-letter input types; a container
        // type would need handling like the outputs below.
        for (char c : m.inSignature) xml += QStringLiteral("<arg type=\"%1\" direction=\"in\"/>").arg(QLatin1Char(c));
        const QString out = QString::fromLatin1(m.outSignature.data(), qsizetype(m.outSignature.size()));
        // Container types must stay whole: split by character, "a{sv}" would become five
        // arguments. Just these two output signatures are recognised, so a new one with a
        // container needs its own branch.
        if (out == QLatin1String("ba{sv}"))
            xml += QStringLiteral("<arg type=\"b\" direction=\"out\"/><arg type=\"a{sv}\" direction=\"out\"/>");
        else if (out == QLatin1String("a{sv}"))
            xml += QStringLiteral("<arg type=\"a{sv}\" direction=\"out\"/>");
        else
            for (QChar c : out) xml += QStringLiteral("<arg type=\"%1\" direction=\"out\"/>").arg(c);
        xml += QStringLiteral("</method>\n");
    }
    return xml + QStringLiteral("</interface>\n");
}

bool HelperService::handleMessage(const QDBusMessage& message, const QDBusConnection&)
{
    if (message.type() != QDBusMessage::MethodCallMessage) return false;
    // The interface field is optional in a D-Bus method call, so an empty one is accepted.
    // Returning false leaves the message to the bus library.
    if (!message.interface().isEmpty() && message.interface() != HelperProtocol::interfaceName) return false;
    // Replies are sent by hand, often after this function has returned, so the library must not
    // produce one of its own.
    message.setDelayedReply(true);
    const QString caller = message.service();
    const auto trust = m_trust.constFind(caller);
    if (trust == m_trust.cend()) {
        // Both the state and the message are stored before the check starts, so that even an
        // immediate verdict finds them. Further messages that arrive meanwhile join the queue and
        // start no second check.
        m_trust.insert(caller, Trust::checking);
        m_waiting[caller].append(message);
        m_policy.check(m_bus, caller, [self = QPointer(this), caller](bool trusted) {
            if (self) self->checked(caller, trusted);
        });
        return true;
    }
    switch (*trust) {
    case Trust::checking: m_waiting[caller].append(message); break;
    case Trust::trusted: deliver(message); break;
    case Trust::refused:
        ++m_refusedCalls;
        m_bus.send(message.createErrorReply(accessDenied, QStringLiteral("only the application may call the helper")));
        break;
    }
    return true;
}

void HelperService::checked(const QString& caller, bool trusted)
{
    const auto it = m_trust.find(caller);
    if (it == m_trust.end() || *it != Trust::checking) return;   // it left meanwhile
    *it = trusted ? Trust::trusted : Trust::refused;
    const QList<QDBusMessage> waiting = m_waiting.take(caller);
    if (!trusted) {
        // A refused caller gets no helper, so helperFor() will not watch its name; the watch is
        // set here, and callerLeft() then drops the entry.
        qCWarning(lcHelper).noquote() << "refusing calls from" << caller << "(not the application)";
        // Refused names are kept until they leave, so each is logged once.
        m_watcher->addWatchedService(caller);
    }
    for (const QDBusMessage& message : waiting) {
        if (trusted) {
            deliver(message);
        } else {
            ++m_refusedCalls;
            m_bus.send(message.createErrorReply(accessDenied, QStringLiteral("only the application may call the helper")));
        }
    }
}

Helper& HelperService::helperFor(const QString& caller)
{
    auto it = m_helpers.find(caller);
    if (it != m_helpers.end()) return *it->second;
    // There is now a caller to serve; callerLeft() arms the timer again when the last one goes.
    m_idleTimer.cancel();
    auto made = std::make_unique<Helper>(caller, m_environment);
    Helper& helper = *made;
    m_helpers.emplace(caller, std::move(made));
    m_watcher->addWatchedService(caller);
    // A caller that left before the watch began would be kept for ever: ask once.
    QDBusMessage ask = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.DBus"),
                                                      QStringLiteral("/org/freedesktop/DBus"),
                                                      QStringLiteral("org.freedesktop.DBus"),
                                                      QStringLiteral("NameHasOwner"));
    ask << caller;
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(ask, HelperProtocol::replyTimeoutMs), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, watcher, caller] {
        watcher->deleteLater();
        const QDBusMessage reply = watcher->reply();
        // Only an answer from the bus counts. An error or a timeout proves nothing, so the caller
        // stays and the watch has to report its leaving. Should both report it, the second
        // callerLeft() finds nothing to do.
        if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().value(0).toBool()) callerLeft(caller);
    });
    qCInfo(lcHelper).noquote() << "serving" << caller;
    return helper;
}

void HelperService::deliver(const QDBusMessage& message)
{
    // The mere presence of the key marks a running install, even with an empty list.
    const auto held = m_held.find(message.service());
    if (held != m_held.end()) held->append(message);
    else dispatch(message);
}

void HelperService::installFinished(const QString& caller)
{
    // Handed on one by one: a later install holds the rest again.
    QList<QDBusMessage> held = m_held.take(caller);
    while (!held.isEmpty()) {
        // With an install and then a playPause held, dispatching the install puts the key back, so
        // playPause moves to the new list and waits again. If that install answers at once, the
        // key is already gone here and the loop carries on. A caller that left meanwhile has no
        // list, and nothing is run.
        if (m_held.contains(caller)) {
            m_held[caller] += held;
            return;
        }
        dispatch(held.takeFirst());
    }
}

void HelperService::callerLeft(const QString& caller)
{
    m_trust.remove(caller);
    m_waiting.remove(caller);
    m_held.remove(caller);
    m_watcher->removeWatchedService(caller);
    auto it = m_helpers.find(caller);
    // A refused caller, or one reported twice, stops here and does not restart the idle timer.
    if (it == m_helpers.end()) return;
    // Taken out of the map before end(), so the caller is no longer listed while its observation
    // is undone; the helper is destroyed when this function returns.
    std::unique_ptr<Helper> helper = std::move(it->second);
    m_helpers.erase(it);
    helper->end();
    qCInfo(lcHelper).noquote() << caller << "left";
    if (m_helpers.empty()) armIdleTimer();
}

QJsonArray HelperService::callers() const
{
    QJsonArray list;
    for (const auto& [name, helper] : m_helpers)
        list.append(QJsonObject{{"name", name}, {"observing", helper->isNowPlayingObservationEnabled()}});
    return list;
}

// Checks the name and signature before helperFor(), so a malformed call creates no helper. Cases
// that return have answered or will do so from a callback; those that break share the empty reply
// at the end.
void HelperService::dispatch(const QDBusMessage& message)
{
    const Answer answer(m_bus, message);
    const HelperProtocol::Method* method = HelperProtocol::method(message.member().toStdString());
    if (!method) {
        answer.error(unknownMethod, QStringLiteral("no such method: ") + message.member());
        return;
    }
    // An exact match is demanded because the cases below index args without checking its size or
    // types.
    if (message.signature() != QLatin1String(method->inSignature.data(), qsizetype(method->inSignature.size()))) {
        answer.error(invalidArgs, QStringLiteral("%1 takes (%2)")
                                      .arg(message.member(), QLatin1String(method->inSignature.data(),
                                                                           qsizetype(method->inSignature.size()))));
        return;
    }
    const QVariantList args = message.arguments();
    // The mode is read as 64 bits and narrowed only if it fits: 2147483648 is one too many, so the
    // caller gets InvalidArgs and the setter is skipped. The closing answer() then sends nothing,
    // as the error already went out.
    auto int32Mode = [&](qint64 value) -> std::optional<qint32> {
        if (value < std::numeric_limits<qint32>::min() || value > std::numeric_limits<qint32>::max()) {
            answer.error(invalidArgs, QStringLiteral("the mode is outside the 32-bit range"));
            return std::nullopt;
        }
        return qint32(value);
    };
    // D-Bus has no null, so a missing dictionary goes out as false with an empty one, which is the
    // "ba{sv}" shape described in introspect().
    auto present = [answer](const std::optional<QVariantMap>& value) {
        answer({value.has_value(), value.value_or(QVariantMap())});
    };
    auto dictionary = [answer](const QVariantMap& value) { answer({value}); };

    // Comes before the switch, so even asking for the version makes a helper, which keeps the idle
    // timer off until that caller leaves.
    Helper& helper = helperFor(message.service());
    switch (method->number) {
    case 0: answer({m_options.version}); return;
    case 1: helper.playPause(); break;
    case 2: helper.previousTrack(); break;
    case 3: helper.nextTrack(); break;
    case 4: helper.getSeekerPosition(present); return;
    case 5: helper.setPlayerPosition(args[0].toDouble()); break;
    case 6: helper.setPlaybackRate(args[0].toDouble()); break;
    case 7:
        if (const auto mode = int32Mode(args[0].toLongLong())) helper.setShuffleMode(*mode);
        break;
    case 8:
        if (const auto mode = int32Mode(args[0].toLongLong())) helper.setRepeatMode(*mode);
        break;
    case 9: helper.getIsPlaying([answer](bool playing) { answer({playing}); }); return;
    case 10: helper.getNowPlayingInfo(present); return;
    case 11: helper.getNowPlayingInfoForBundleIdentifier(args[0].toString(), dictionary); return;
    case 12: helper.getNowPlayingSource(dictionary); return;
    case 13:
        helper.getNowPlayingBundle([answer](const std::optional<QString>& bundle) {
            answer({bundle.has_value(), bundle.value_or(QString())});
        });
        return;
    case 14: helper.checkSupportedCommands(dictionary); return;
    case 15: helper.checkSupportedCommandsForBundleIdentifier(args[0].toString(), dictionary); return;
    case 16: helper.startNowPlayingObservation(); break;
    case 17: helper.stopNowPlayingObservation(); break;
    case 18: helper.postLockScreenWidgetIsShown(); break;
    case 19: helper.postLockScreenWidgetIsHidden(); break;
    case 20: {
        // That caller's later messages wait for the answer; other callers do not.
        const QString caller = message.service();
        // Must precede the install call: if the answer came at once, installFinished() would
        // otherwise find no key to take, and one added afterwards would hold the caller's messages
        // with nothing left to release them.
        m_held.insert(caller, {});
        UpdateHelper::shared().installUpdateWithZipPath(
            args[0].toString(), args[1].toString(),
            [answer, caller, self = QPointer(this)](bool failed, const QString& text) {
                // The caller hears the result before its held messages run. The answer carries its
                // own connection and message, so it does not need the service, which may be gone
                // by now.
                answer({failed, text});
                if (self) self->installFinished(caller);
            });
        return;
    }
    // Reached by a method that is in the table but has no case here.
    default: answer.error(unknownMethod, message.member()); return;
    }
    // An empty reply says the command was handed on, not that the player has acted on it.
    answer();
}
