#pragma once

#include "Platform/Platform.h"
#include "Runtime/TaskHandle.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPair>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

// HTTP GET for data the application fetches from the web. Every request names
// the hosts it may reach; anything else is refused before it leaves: only the
// allowed scheme (https), only those hosts, no redirects, status 200 only, and
// no body above the limit.
class HttpClient : public QObject {
    Q_OBJECT
public:
    struct AllowedHost {
        QString host;
        bool subdomains = false;             // also any host below it
        QString scheme = QStringLiteral("https");
        int port = -1;                       // -1: the scheme's default
    };
    struct Policy {
        QList<AllowedHost> hosts;
        qint64 maxBodyBytes = 10 * 1024 * 1024;
        bool allows(const QUrl& url) const;
    };
    struct Request {
        QUrl url;
        QList<QPair<QByteArray, QByteArray>> headers;
        int timeoutMs = 60000;
    };
    // The body on success; nullopt for a refused address, a transport error,
    // another status or an oversized body. Runs on the main thread, once.
    using Done = std::function<void(std::optional<QByteArray>)>;

    // Cancelling the handle drops the request; `done` is then not called.
    virtual TaskHandle get(const Request& request, const Policy& policy, Done done) = 0;

    static std::unique_ptr<HttpClient> create(Platform::Mode mode);
};

// Over QNetworkAccessManager, with the system's certificate checks.
class NativeHttpClient final : public HttpClient {
    Q_OBJECT
public:
    NativeHttpClient();
    ~NativeHttpClient() override;
    TaskHandle get(const Request& request, const Policy& policy, Done done) override;

private:
    class QNetworkAccessManager* m_manager;
};

// No network: each request is answered by the responder (nothing without one),
// on a later turn of the event loop, after the same address checks.
class SimulatedHttpClient final : public HttpClient {
    Q_OBJECT
public:
    using Responder = std::function<std::optional<QByteArray>(const QUrl&)>;
    void setResponder(Responder responder) { m_responder = std::move(responder); }
    TaskHandle get(const Request& request, const Policy& policy, Done done) override;
    QList<QUrl> requested() const { return m_requested; }

private:
    Responder m_responder;
    QList<QUrl> m_requested;
};
