#include "Orvane/NowPlaying/HelperConnection.h"

#include "Runtime/Scheduler.h"
#include "Shared/ClientProtocol.h"
#include "Shared/PeerCredentials.h"

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusPendingCallWatcher>
#include <QDBusServiceWatcher>
#include <QDBusVirtualObject>
#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QLoggingCategory>
#include <QPointer>

#include <algorithm>

Q_LOGGING_CATEGORY(lcHelperLink, "com.pruvelkaston.Orvane.XPCManager")

namespace {
QVariantMap toDictionary(const QVariant& value, bool* ok = nullptr)
{
    if (ok) *ok = true;
    if (value.canConvert<QDBusArgument>()) {
        const QDBusArgument argument = value.value<QDBusArgument>();
        if (argument.currentSignature() == QLatin1String("a{sv}")) return qdbus_cast<QVariantMap>(argument);
    } else if (value.metaType() == QMetaType::fromType<QVariantMap>()) {
        return value.toMap();
    }
    if (ok) *ok = false;
    return {};
}

bool isBool(const QVariant& v) { return v.metaType() == QMetaType::fromType<bool>(); }
bool isString(const QVariant& v) { return v.metaType() == QMetaType::fromType<QString>(); }
}

class HelperConnection::Export final : public QDBusVirtualObject {
public:
    explicit Export(HelperConnection& link) : m_link(link) {}
    QString introspect(const QString&) const override
    {
        return QStringLiteral(R"(<interface name="%1">
  <method name="nowPlayingDidChange"><annotation name="org.freedesktop.DBus.Method.NoReply" value="true"/></method>
  <method name="playbackQueueDidChange"><annotation name="org.freedesktop.DBus.Method.NoReply" value="true"/></method>
  <method name="applicationDidChange"><annotation name="org.freedesktop.DBus.Method.NoReply" value="true"/></method>
  <method name="applicationIsPlayingDidChange">
    <arg name="isPlaying" type="b" direction="in"/><arg name="playbackState" type="b" direction="in"/>
    <arg name="hasBundleIdentifier" type="b" direction="in"/><arg name="bundleIdentifier" type="s" direction="in"/>
    <annotation name="org.freedesktop.DBus.Method.NoReply" value="true"/>
  </method>
</interface>
)")
            .arg(ClientProtocolNames::interfaceName);
    }
    bool handleMessage(const QDBusMessage& message, const QDBusConnection&) override
    {
        return m_link.handleClientCall(message);
    }

private:
    HelperConnection& m_link;
};

HelperConnection::HelperConnection(QDBusConnection bus, QString trustedHelperExecutable, Scheduler& scheduler,
                                   QObject* parent)
    : HelperLink(parent), m_bus(std::move(bus)), m_trustedExecutable(std::move(trustedHelperExecutable)),
      m_scheduler(scheduler)
{
    if (!m_bus.isConnected()) {
        qCWarning(lcHelperLink) << "no session bus; the helper link stays down";
        return;
    }
    m_export = std::make_unique<Export>(*this);
    if (!m_bus.registerVirtualObject(ClientProtocolNames::objectPath, m_export.get()))
        qCWarning(lcHelperLink) << "could not export" << ClientProtocolNames::objectPath;
    m_watcher = new QDBusServiceWatcher(HelperProtocol::serviceName, m_bus, QDBusServiceWatcher::WatchForOwnerChange,
                                        this);
    connect(m_watcher, &QDBusServiceWatcher::serviceOwnerChanged, this,
            [this](const QString&, const QString&, const QString& newOwner) {
                if (newOwner.isEmpty()) ownerLeft();
                else ownerAppeared(newOwner);
            });
    lookUpOwner();
}

HelperConnection::~HelperConnection()
{
    m_restart.cancel();
    if (m_export) m_bus.unregisterObject(ClientProtocolNames::objectPath);
}

QString HelperConnection::defaultHelperExecutable()
{
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("OrvaneHelper"));
}

bool HelperConnection::writeServiceFile(const QString& directory, const QString& helperExecutable)
{
    // Exec= takes a quoted path, with '"' and '\\' escaped, so a folder name cannot add arguments.
    QString quoted = helperExecutable;
    quoted.replace(u'\\', QStringLiteral("\\\\")).replace(u'"', QStringLiteral("\\\""));
    const QByteArray content = QStringLiteral("[D-BUS Service]\nName=%1\nExec=\"%2\"\n")
                                   .arg(HelperProtocol::serviceName, quoted)
                                   .toUtf8();
    const QString path = QDir(directory).filePath(HelperProtocol::serviceName + QStringLiteral(".service"));
    QFile existing(path);
    if (existing.open(QIODevice::ReadOnly) && existing.readAll() == content) return true;
    existing.close();
    if (!QDir().mkpath(directory)) {
        qCWarning(lcHelperLink) << "cannot make the bus services folder";
        return false;
    }
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size() || !file.commit()) {
        qCWarning(lcHelperLink) << "cannot write the helper's activation entry:" << file.errorString();
        return false;
    }
    return true;
}

void HelperConnection::lookUpOwner()
{
    QDBusMessage ask = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.DBus"),
                                                      QStringLiteral("/org/freedesktop/DBus"),
                                                      QStringLiteral("org.freedesktop.DBus"),
                                                      QStringLiteral("GetNameOwner"));
    ask << HelperProtocol::serviceName;
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(ask, HelperProtocol::replyTimeoutMs), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, watcher] {
        watcher->deleteLater();
        const QDBusMessage reply = watcher->reply();
        if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty()) {
            ownerAppeared(reply.arguments().first().toString());
            return;
        }
        startService();
    });
}

void HelperConnection::startService()
{
    if (m_startRequested || (m_restart.isValid() && !m_restart.isFinished())) return;
    if (!m_bus.isConnected()) {
        startFailed(QStringLiteral("disconnected"), QStringLiteral("the session bus is gone; the helper cannot be started"));
        return;
    }
    if (m_restartDelay <= 0) {
        m_restartDelay = firstRestartDelay;
        requestStart();
        return;
    }
    const double delay = m_restartDelay;
    m_restartDelay = std::min(longestRestartDelay, m_restartDelay * 2);
    m_restart = m_scheduler.after(delay, [self = QPointer(this)] {
        if (self) self->requestStart();
    });
}

void HelperConnection::requestStart()
{
    if (m_startRequested || m_ownerSince) return;   // an owner came meanwhile
    m_startRequested = true;
    QDBusMessage start = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.DBus"),
                                                        QStringLiteral("/org/freedesktop/DBus"),
                                                        QStringLiteral("org.freedesktop.DBus"),
                                                        QStringLiteral("StartServiceByName"));
    start << HelperProtocol::serviceName << 0u;
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(start, 25000), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, watcher] {
        watcher->deleteLater();
        m_startRequested = false;
        const QDBusMessage reply = watcher->reply();
        if (reply.type() == QDBusMessage::ErrorMessage) {
            startFailed(reply.errorName(), QStringLiteral("the helper could not be started: ") + reply.errorMessage());
            if (!m_ownerSince) startService();
            return;
        }
        // Started, or already running: who owns the name now (a helper that left at once owns nothing).
        if (m_owner.isEmpty() && m_checking.isEmpty()) lookUpOwner();
    });
}

void HelperConnection::startFailed(const QString& kind, const QString& text)
{
    if (m_loggedFailures.contains(kind)) return;
    m_loggedFailures.insert(kind);
    qCWarning(lcHelperLink).noquote() << text << "(it is started again after a wait that grows to a minute)";
}

void HelperConnection::ownerLeft()
{
    const double heldFor = m_ownerSince ? m_scheduler.now() - *m_ownerSince : 0;
    const bool wasTrusted = !m_owner.isEmpty();
    m_ownerSince.reset();
    m_owner.clear();
    m_checking.clear();
    if (heldFor >= stayedUpSeconds) {
        // It stayed up: whatever failed before is over.
        if (wasTrusted) qCInfo(lcHelperLink) << "the helper left the bus";
        m_restartDelay = 0;
        m_loggedFailures.clear();
    } else {
        startFailed(QStringLiteral("left"), QStringLiteral("the helper left the bus soon after it took its name"));
    }
    startService();
}

void HelperConnection::ownerAppeared(const QString& uniqueName)
{
    if (uniqueName.isEmpty()) return;
    if (!m_ownerSince) m_ownerSince = m_scheduler.now();
    m_restart.cancel();
    if (uniqueName == m_owner || uniqueName == m_checking) return;
    m_owner.clear();
    m_checking = uniqueName;
    PeerCredentials::lookUp(m_bus, uniqueName, [self = QPointer(this), uniqueName](const PeerCredentials::Peer& peer) {
        if (!self || self->m_checking != uniqueName) return;   // another owner took over meanwhile
        self->m_checking.clear();
        if (!PeerCredentials::isTrusted(peer, self->m_trustedExecutable)) {
            if (!self->m_refused.contains(uniqueName)) {
                self->m_refused.insert(uniqueName);
                qCWarning(lcHelperLink).noquote()
                    << "refusing the helper name's owner" << uniqueName << "(uid" << peer.userId << "pid"
                    << peer.processId << peer.executable << ")";
            }
            return;
        }
        self->m_owner = uniqueName;
        qCInfo(lcHelperLink).noquote() << "trusting the helper at" << uniqueName;
        emit self->ownerChanged();
    });
}

QDBusMessage HelperConnection::message(const QString& method, const QVariantList& arguments) const
{
    QDBusMessage m = QDBusMessage::createMethodCall(m_owner, HelperProtocol::objectPath, HelperProtocol::interfaceName,
                                                    method);
    m.setArguments(arguments);
    m.setAutoStartService(false);
    return m;
}

bool HelperConnection::sendOneWay(const QString& method, const QVariantList& arguments)
{
    if (m_owner.isEmpty()) return false;
    QDBusMessage m = message(method, arguments);
    m.setDelayedReply(false);
    if (!m_bus.send(m)) return false;
    record(method);
    return true;
}

void HelperConnection::call(const QString& method, const QVariantList& arguments, int timeoutMs,
                            std::function<void(const QVariantList&)> done, std::function<void()> failed)
{
    if (m_owner.isEmpty()) {
        if (failed) failed();
        return;
    }
    record(method);
    const QString destination = m_owner;
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(message(method, arguments), timeoutMs), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [watcher, destination, method, done = std::move(done), failed = std::move(failed)] {
                watcher->deleteLater();
                const QDBusMessage reply = watcher->reply();
                if (reply.type() != QDBusMessage::ReplyMessage || reply.service() != destination) {
                    if (reply.type() == QDBusMessage::ErrorMessage)
                        qCDebug(lcHelperLink) << method << "got no reply:" << reply.errorName();
                    if (failed) failed();
                    return;
                }
                done(reply.arguments());
            });
}

// Reads a `b present, a{sv}` reply; nothing when absent or malformed.
static std::optional<QVariantMap> presentDictionary(const QVariantList& args, const char* method)
{
    bool ok = false;
    if (args.size() == 2 && isBool(args[0])) {
        if (!args[0].toBool()) return std::nullopt;
        QVariantMap map = toDictionary(args[1], &ok);
        if (ok) return map;
    }
    qCWarning(lcHelperLink) << "malformed reply to" << method;
    return std::nullopt;
}

static std::optional<QVariantMap> plainDictionary(const QVariantList& args, const char* method)
{
    bool ok = false;
    if (args.size() == 1) {
        QVariantMap map = toDictionary(args[0], &ok);
        if (ok) return map;
    }
    qCWarning(lcHelperLink) << "malformed reply to" << method;
    return std::nullopt;
}

void HelperConnection::ping(Reply<QString> reply)
{
    call(QStringLiteral("ping"), {}, HelperProtocol::replyTimeoutMs, [reply](const QVariantList& args) {
        if (args.size() == 1 && isString(args[0])) reply(args[0].toString());
    });
}

bool HelperConnection::playPause() { return sendOneWay(QStringLiteral("playPause")); }
bool HelperConnection::previousTrack() { return sendOneWay(QStringLiteral("previousTrack")); }
bool HelperConnection::nextTrack() { return sendOneWay(QStringLiteral("nextTrack")); }

void HelperConnection::getSeekerPosition(Reply<Dictionary> reply)
{
    call(QStringLiteral("getSeekerPosition"), {}, HelperProtocol::replyTimeoutMs, [reply](const QVariantList& args) {
        if (auto map = presentDictionary(args, "getSeekerPosition")) reply(*map);
    });
}

bool HelperConnection::setPlayerPosition(double seconds)
{
    return sendOneWay(QStringLiteral("setPlayerPosition"), {seconds});
}
bool HelperConnection::setPlaybackRate(double rate) { return sendOneWay(QStringLiteral("setPlaybackRate"), {rate}); }
bool HelperConnection::setShuffleMode(qint64 mode) { return sendOneWay(QStringLiteral("setShuffleMode"), {mode}); }
bool HelperConnection::setRepeatMode(qint64 mode) { return sendOneWay(QStringLiteral("setRepeatMode"), {mode}); }

void HelperConnection::getIsPlaying(Reply<bool> reply)
{
    call(QStringLiteral("getIsPlaying"), {}, HelperProtocol::replyTimeoutMs, [reply](const QVariantList& args) {
        if (args.size() == 1 && isBool(args[0])) reply(args[0].toBool());
        else qCWarning(lcHelperLink) << "malformed reply to getIsPlaying";
    });
}

void HelperConnection::getNowPlayingInfo(Reply<Dictionary> reply, NoReply noReply)
{
    call(
        QStringLiteral("getNowPlayingInfo"), {}, HelperProtocol::replyTimeoutMs,
        [reply, noReply](const QVariantList& args) {
            if (auto map = presentDictionary(args, "getNowPlayingInfo")) reply(*map);
            else if (noReply) noReply();
        },
        noReply);
}

void HelperConnection::getNowPlayingInfoForBundleIdentifier(const QString& bundleIdentifier, Reply<Dictionary> reply)
{
    // This one always completes, so a waiting artwork or link task ends.
    call(
        QStringLiteral("getNowPlayingInfoForBundleIdentifier"), {bundleIdentifier}, HelperProtocol::replyTimeoutMs,
        [reply](const QVariantList& args) { reply(plainDictionary(args, "getNowPlayingInfoForBundleIdentifier").value_or(Dictionary{})); },
        [reply] { reply({}); });
}

void HelperConnection::getNowPlayingSource(Reply<Dictionary> reply)
{
    call(QStringLiteral("getNowPlayingSource"), {}, HelperProtocol::replyTimeoutMs, [reply](const QVariantList& args) {
        if (auto map = plainDictionary(args, "getNowPlayingSource")) reply(*map);
    });
}

void HelperConnection::getNowPlayingBundle(Reply<QString> reply)
{
    call(QStringLiteral("getNowPlayingBundle"), {}, HelperProtocol::replyTimeoutMs, [reply](const QVariantList& args) {
        if (args.size() == 2 && isBool(args[0]) && isString(args[1])) {
            if (args[0].toBool()) reply(args[1].toString());
        } else {
            qCWarning(lcHelperLink) << "malformed reply to getNowPlayingBundle";
        }
    });
}

void HelperConnection::checkSupportedCommands(Reply<Dictionary> reply)
{
    call(QStringLiteral("checkSupportedCommands"), {}, HelperProtocol::replyTimeoutMs,
         [reply](const QVariantList& args) {
             if (auto map = plainDictionary(args, "checkSupportedCommands")) reply(*map);
         });
}

void HelperConnection::checkSupportedCommandsForBundleIdentifier(const QString& bundleIdentifier,
                                                                 Reply<Dictionary> reply)
{
    call(QStringLiteral("checkSupportedCommandsForBundleIdentifier"), {bundleIdentifier},
         HelperProtocol::replyTimeoutMs, [reply](const QVariantList& args) {
             if (auto map = plainDictionary(args, "checkSupportedCommandsForBundleIdentifier")) reply(*map);
         });
}

bool HelperConnection::startNowPlayingObservation() { return sendOneWay(QStringLiteral("startNowPlayingObservation")); }
bool HelperConnection::stopNowPlayingObservation() { return sendOneWay(QStringLiteral("stopNowPlayingObservation")); }
bool HelperConnection::postLockScreenWidgetIsShown() { return sendOneWay(QStringLiteral("postLockScreenWidgetIsShown")); }
bool HelperConnection::postLockScreenWidgetIsHidden()
{
    return sendOneWay(QStringLiteral("postLockScreenWidgetIsHidden"));
}

void HelperConnection::installUpdateWithZipPath(const QString& zipPath, const QString& appBundlePath,
                                                Reply<bool, QString> reply)
{
    call(QStringLiteral("installUpdateWithZipPath"), {zipPath, appBundlePath}, HelperProtocol::installReplyTimeoutMs,
         [reply](const QVariantList& args) {
             if (args.size() == 2 && isBool(args[0]) && isString(args[1])) reply(args[0].toBool(), args[1].toString());
             else qCWarning(lcHelperLink) << "malformed reply to installUpdateWithZipPath";
         });
}

bool HelperConnection::handleClientCall(const QDBusMessage& message)
{
    if (message.type() != QDBusMessage::MethodCallMessage) return false;
    auto refuse = [&](const QString& name, const QString& text) {
        m_bus.send(message.createErrorReply(name, text));
        return true;
    };
    if (message.interface() != ClientProtocolNames::interfaceName)
        return refuse(QStringLiteral("org.freedesktop.DBus.Error.UnknownInterface"), QStringLiteral("unknown interface"));
    // Only the trusted owner of the helper's name may drive the model.
    if (m_owner.isEmpty() || message.service() != m_owner)
        return refuse(QStringLiteral("org.freedesktop.DBus.Error.AccessDenied"),
                      QStringLiteral("only the helper may call this object"));
    ClientProtocol* target = client();
    const QString member = message.member();
    const QVariantList args = message.arguments();
    auto acknowledge = [&] {
        if (!message.isReplyRequired()) return true;
        m_bus.send(message.createReply());
        return true;
    };
    if (member == ClientProtocolNames::nowPlayingDidChange && message.signature().isEmpty()) {
        acknowledge();
        if (target) target->nowPlayingDidChange();
        return true;
    }
    if (member == ClientProtocolNames::playbackQueueDidChange && message.signature().isEmpty()) {
        acknowledge();
        if (target) target->playbackQueueDidChange();
        return true;
    }
    if (member == ClientProtocolNames::applicationDidChange && message.signature().isEmpty()) {
        acknowledge();
        if (target) target->applicationDidChange();
        return true;
    }
    if (member == ClientProtocolNames::applicationIsPlayingDidChange
        && message.signature() == ClientProtocolNames::applicationIsPlayingDidChangeSignature) {
        acknowledge();
        if (target)
            target->applicationIsPlayingDidChange(args[0].toBool(), args[1].toBool(), args[2].toBool(),
                                                  args[3].toString());
        return true;
    }
    return refuse(QStringLiteral("org.freedesktop.DBus.Error.UnknownMethod"),
                  QStringLiteral("no such method with this signature"));
}
