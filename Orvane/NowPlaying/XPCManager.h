#pragma once

#include "Orvane/NowPlaying/HelperLink.h"
#include "Shared/ClientProtocol.h"

#include <QObject>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <optional>

class MediaManager;
class Scheduler;
class SettingsStore;

// The application's end of the link to the helper program: it starts and stops
// the helper's observation, answers its callbacks, and applies the source,
// playing, info and supported-command replies to the now-playing model.
class XPCManager final : public QObject, public ClientProtocol {
    Q_OBJECT
public:
    XPCManager(std::unique_ptr<HelperLink> link, SettingsStore& settings, Scheduler& scheduler,
               QObject* parent = nullptr);
    ~XPCManager() override;
    static XPCManager& shared();

    // The link, for the parts that send commands themselves.
    HelperLink* connection() const { return m_link.get(); }
    void setModel(MediaManager* model) { m_model = model; }

    bool isNowPlayingObservationEnabled() const { return m_isNowPlayingObservationEnabled; }
    void startNowPlayingObservation();
    void stopNowPlayingObservation();

    void getNowPlayingInfo(std::function<void()> completion, std::function<void()> noReply = {});
    void getNowPlayingInfoForBundleIdentifier(const QString& bundleIdentifier,
                                              std::function<void(QVariantMap)> completion);
    void getNowPlayingSource(std::function<void()> completion);
    void getIsPlaying();
    void getSeekerPosition(std::function<void(QVariantMap)> completion);
    void checkSupportedCommands(std::function<void()> completion);
    bool isCurrentSource(const std::optional<QString>& bundleIdentifier) const;

    // ClientProtocol
    void nowPlayingDidChange() override;
    void playbackQueueDidChange() override;
    void applicationDidChange() override;
    void applicationIsPlayingDidChange(bool isPlaying, bool playbackState, bool hasBundleIdentifier,
                                       const QString& bundleIdentifier) override;

private:
    bool guardPasses() const;
    void applySource(const QVariantMap& reply);
    void applyIsPlaying(bool isPlaying);
    void helperOwnerChanged();

    std::unique_ptr<HelperLink> m_link;
    SettingsStore& m_settings;
    Scheduler& m_scheduler;
    MediaManager* m_model = nullptr;
    bool m_isNowPlayingObservationEnabled = false;   // set once the start was sent
    bool m_wantsObservation = false;                 // the model asked for it
};
