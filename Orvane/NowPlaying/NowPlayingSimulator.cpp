#include "Orvane/NowPlaying/NowPlayingSimulator.h"

#include "Orvane/NowPlaying/MediaManager.h"
#include "Orvane/NowPlaying/SimulatedHelperProxy.h"
#include "Orvane/NowPlaying/XPCManager.h"
#include "Orvane/Settings/SettingsKeys.h"
#include "Orvane/Settings/SettingsStore.h"
#include "Platform/SessionEvents/SessionEvents.h"
#include "Platform/Simulator/SimulatorControl.h"
#include "Platform/Workspace/Workspace.h"
#include "Shared/AppIdentities.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {
QJsonValue optionalText(const std::optional<QString>& text) { return text ? QJsonValue(*text) : QJsonValue(); }

QJsonObject nowPlayingState()
{
    const MediaManager& m = MediaManager::shared();
    const Track& t = m.currentTrack();
    QJsonValue artwork;
    if (t.albumArtDataDigest) {
        QJsonArray colors;
        for (const QColor& c : t.colors) colors.append(c.name(QColor::HexRgb));
        artwork = QJsonObject{{"digest", *t.albumArtDataDigest}, {"colors", colors}};
    }
    return QJsonObject{
        {"isPlaying", m.isPlaying()},
        {"songChangeToken", m.songChangeToken()},
        {"isFlipped", m.isFlipped()},
        {"isPodcast", m.isPodcast()},
        {"isLive", m.isLive()},
        {"isHidden", m.isHidden()},
        {"trackDuration", m.trackDuration()},
        {"hasRewind", m.hasRewind()},
        {"hasFastForward", m.hasFastForward()},
        {"hasPreviousSkip", m.hasPreviousSkip()},
        {"hasNextSkip", m.hasNextSkip()},
        {"hasPlaybackSpeed", m.hasPlaybackSpeed()},
        {"hasShuffle", m.hasShuffle()},
        {"hasRecentlyPaused", m.hasRecentlyPaused()},
        {"isSourceAppActive", m.isSourceAppActive()},
        {"playbackSpeed", m.playbackSpeed() ? QJsonValue(*m.playbackSpeed()) : QJsonValue()},
        {"appBundleId", optionalText(m.appBundleId())},
        {"shareUrl", optionalText(m.shareUrl())},
        {"isExplicit", t.isExplicit},
        {"title", t.title},
        {"artist", t.artist},
        {"album", t.album},
        {"artwork", artwork},
        {"musicApp", rawValue(SettingsStore::shared().get(SettingsKeys::musicApp))},
    };
}

SimulatedHelperProxy* simulatedHelper()
{
    return dynamic_cast<SimulatedHelperProxy*>(XPCManager::shared().connection());
}
}

void installNowPlayingSimulator()
{
    auto& control = SimulatorControl::shared();
    control.addMethod("SetNowPlaying", "s", "", {"player"}, [](const QVariantList& args) -> QVariantList {
        SimulatedHelperProxy* helper = simulatedHelper();
        if (!helper) {
            SimulatorControl::fail(QStringLiteral("SetNowPlaying needs ORVANE_PLATFORM=simulated"));
            return {};
        }
        QJsonParseError error{};
        const QJsonDocument doc = QJsonDocument::fromJson(args.value(0).toString().toUtf8(), &error);
        if (error.error != QJsonParseError::NoError && args.value(0).toString().trimmed() != QLatin1String("null")) {
            SimulatorControl::fail(QStringLiteral("SetNowPlaying: not JSON: ") + error.errorString());
            return {};
        }
        if (doc.isNull() || args.value(0).toString().trimmed() == QLatin1String("null")) {
            helper->setPlayer(std::nullopt);
            return {};
        }
        if (!doc.isObject()) {
            SimulatorControl::fail(QStringLiteral("SetNowPlaying: expected an object or null"));
            return {};
        }
        QString field;
        const auto player = SimulatedHelperProxy::playerFromJson(doc.object(), &field);
        if (!player) {
            SimulatorControl::fail(QStringLiteral("SetNowPlaying: bad field: ") + field);
            return {};
        }
        helper->setPlayer(player);
        return {};
    });
    control.addMethod("SetSleeping", "b", "", {"sleeping"}, [](const QVariantList& args) -> QVariantList {
        auto* events = dynamic_cast<SimulatedSessionEvents*>(&Platform::current().get<SessionEvents>());
        if (!events) {
            SimulatorControl::fail(QStringLiteral("SetSleeping needs ORVANE_PLATFORM=simulated"));
            return {};
        }
        events->setSleeping(args.value(0).toBool());
        return {};
    });
    control.addMethod("SetSessionActive", "b", "", {"active"}, [](const QVariantList& args) -> QVariantList {
        auto* events = dynamic_cast<SimulatedSessionEvents*>(&Platform::current().get<SessionEvents>());
        if (!events) {
            SimulatorControl::fail(QStringLiteral("SetSessionActive needs ORVANE_PLATFORM=simulated"));
            return {};
        }
        events->setSessionActive(args.value(0).toBool());
        return {};
    });
    control.addMethod("ActivateApplication", "s", "", {"bundleIdentifier"}, [](const QVariantList& args) -> QVariantList {
        auto* workspace = dynamic_cast<SimulatedWorkspace*>(&Platform::current().get<Workspace>());
        if (!workspace) {
            SimulatorControl::fail(QStringLiteral("ActivateApplication needs ORVANE_PLATFORM=simulated"));
            return {};
        }
        const QString id = args.value(0).toString();
        if (id.isEmpty()) {
            workspace->activate(std::nullopt);
            return {};
        }
        if (id == QLatin1String("com.pruvelkaston.Orvane")) {
            workspace->activate(RunningApplication{QCoreApplication::applicationPid(), id,
                                                   QCoreApplication::applicationFilePath(),
                                                   QCoreApplication::applicationName()});
            return {};
        }
        for (const RunningApplication& app : workspace->runningApplications()) {
            if (app.bundleIdentifier && AppIdentities::fromLinux(*app.bundleIdentifier) == AppIdentities::fromLinux(id)) {
                workspace->activate(app);
                return {};
            }
        }
        SimulatorControl::fail(QStringLiteral("ActivateApplication: not running: ") + id);
        return {};
    });
    control.addStateProvider("nowPlaying", [] { return QJsonValue(nowPlayingState()); });
    control.addStateProvider("helper", [] {
        XPCManager& xpc = XPCManager::shared();
        HelperLink* link = xpc.connection();
        return QJsonValue(QJsonObject{
            {"ownerVerified", link && link->isOwnerVerified()},
            {"observing", xpc.isNowPlayingObservationEnabled()},
            {"requests", QJsonArray::fromStringList(link ? link->requests() : QStringList())},
        });
    });
}
