#pragma once

#include "Orvane/Updates/UpdateError.h"
#include "Orvane/Updates/UpdateRelease.h"

#include <QList>
#include <QPair>
#include <QUrl>

#include <functional>
#include <optional>

class QNetworkAccessManager;
class Scheduler;
class UpdateTokenSource;

// The update service's latest-release request. Redirects are not followed, so
// the token never leaves the service's origin; a response that stays silent for
// 60 s (on the scheduler) fails.
class UpdateFeed {
public:
    using Headers = QList<QPair<QByteArray, QByteArray>>;
    using Done = std::function<void(std::optional<UpdateRelease> release, std::optional<UpdateError> error)>;
    static constexpr double idleTimeout = 60;
    static constexpr const char* timeoutText = "The update service did not answer in time.";

    UpdateFeed(QNetworkAccessManager& network, Scheduler& scheduler, UpdateTokenSource& tokens, QUrl baseUrl);

    // The service's base URL: the environment variable ORVANE_UPDATE_BASE_URL,
    // else the build setting of that name; none when neither is set.
    static std::optional<QUrl> configuredBaseUrl();
    // X-App-Version, X-App-Build and X-macOS-Version, built afresh.
    static Headers requestHeaders();
    // The origin (scheme, host, port) of a URL, for comparing where a token may go.
    static QString origin(const QUrl& url);

    QUrl baseUrl() const { return m_baseUrl; }
    // Asks for the latest release of the channel; `done` runs once, on the main thread.
    void fetchLatestRelease(bool beta, Done done);

private:
    QNetworkAccessManager& m_network;
    Scheduler& m_scheduler;
    UpdateTokenSource& m_tokens;
    QUrl m_baseUrl;
};
