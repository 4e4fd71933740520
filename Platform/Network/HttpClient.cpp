/*
 * Fetches URLs that a policy allows and hands the body, or nullopt, to a callback.
 * Policy::allows() decides before a request goes out, and the size limit is applied to what comes
 * back. The native and the simulated client both answer from the event loop, not from within
 * get(), and a cancelled task gets no answer.
 */
#include "Platform/Network/HttpClient.h"

#include <QLoggingCategory>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QTimer>

Q_LOGGING_CATEGORY(lcHttp, "com.pruvelkaston.Orvane.HttpClient")

bool HttpClient::Policy::allows(const QUrl& url) const
{
    if (!url.isValid() || url.host().isEmpty() || !url.userInfo().isEmpty()) return false;
    const QString scheme = url.scheme().toLower();
    const QString host = url.host().toLower();
    for (const AllowedHost& allowed : hosts) {
        if (scheme != allowed.scheme) continue;
        // port(-1) is -1 when the URL names no port, so an entry with -1 does not match a URL that
        // spells out :443.
        if (url.port(-1) != allowed.port) continue;
        const QString h = allowed.host.toLower();
        // The added dot makes whole labels match: for example.org, cdn.example.org passes and
        // notexample.org does not.
        if (host == h || (allowed.subdomains && host.endsWith(QLatin1Char('.') + h))) return true;
    }
    return false;
}

std::unique_ptr<HttpClient> HttpClient::create(Platform::Mode mode)
{
    if (mode == Platform::Mode::simulated) return std::make_unique<SimulatedHttpClient>();
    return std::make_unique<NativeHttpClient>();
}

NativeHttpClient::NativeHttpClient() : m_manager(new QNetworkAccessManager(this)) {}
NativeHttpClient::~NativeHttpClient() = default;

TaskHandle NativeHttpClient::get(const Request& request, const Policy& policy, Done done)
{
    auto state = std::make_shared<TaskHandle::State>();
    if (!policy.allows(request.url)) {
        // The host alone: paths and queries of outside links stay out of the log.
        qCWarning(lcHttp) << "refused a request to" << request.url.scheme() << request.url.host();
        QTimer::singleShot(0, this, [state, done] {
            if (!state->cancelled) done(std::nullopt);
        });
        return TaskHandle(state);
    }
    QNetworkRequest r(request.url);
    // A redirect is not followed, as its target has not been through the policy; its 3xx status
    // ends in nullopt below.
    r.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    r.setTransferTimeout(request.timeoutMs);
    for (const auto& [name, value] : request.headers) r.setRawHeader(name, value);
    QPointer<QNetworkReply> reply = m_manager->get(r);
    auto body = std::make_shared<QByteArray>();
    auto tooLarge = std::make_shared<bool>(false);
    const qint64 limit = policy.maxBodyBytes;
    connect(reply, &QNetworkReply::metaDataChanged, reply, [reply, limit, tooLarge] {
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        // Refuses on the declared length, before the body is read. The flag is set ahead of
        // abort(), because abort() emits finished() and that handler reads it.
        if (length.isValid() && length.toLongLong() > limit) {
            *tooLarge = true;
            reply->abort();
        }
    });
    connect(reply, &QNetworkReply::readyRead, reply, [reply, body, limit, tooLarge] {
        if (*tooLarge) return;
        body->append(reply->readAll());
        // Counts the bytes that came, for answers without a declared length: with a limit of 1000,
        // 1000 bytes pass here and 1001 abort.
        if (body->size() > limit) {
            *tooLarge = true;
            reply->abort();
        }
    });
    connect(reply, &QNetworkReply::finished, this, [reply, body, tooLarge, state, done, host = request.url.host()] {
        if (!reply) return;
        reply->deleteLater();
        if (state->cancelled) return;
        if (*tooLarge) {
            qCWarning(lcHttp) << "refused an oversized body from" << host;
            done(std::nullopt);
            return;
        }
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (reply->error() != QNetworkReply::NoError || status != 200) {
            qCInfo(lcHttp) << "no body from" << host << "status" << status << reply->error();
            done(std::nullopt);
            return;
        }
        body->append(reply->readAll());
        done(*body);
    });
    // The QPointer is null once the reply is deleted, so a late cancel does not touch a dead
    // reply.
    state->onCancel = [reply] {
        if (reply) reply->abort();
    };
    return TaskHandle(state);
}

TaskHandle SimulatedHttpClient::get(const Request& request, const Policy& policy, Done done)
{
    auto state = std::make_shared<TaskHandle::State>();
    std::optional<QByteArray> answer;
    // A refused URL is neither recorded nor shown to the responder; it answers nullopt, as do an
    // oversized body and a missing responder.
    if (policy.allows(request.url)) {
        m_requested.append(request.url);
        if (m_responder) answer = m_responder(request.url);
        if (answer && answer->size() > policy.maxBodyBytes) answer.reset();
    }
    QTimer::singleShot(0, this, [state, done, answer] {
        if (!state->cancelled) done(answer);
    });
    return TaskHandle(state);
}
