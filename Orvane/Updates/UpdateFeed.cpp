#include "Orvane/Updates/UpdateFeed.h"

#include "Orvane/Settings/AppInfo.h"
#include "Orvane/Settings/DeviceInfo.h"
#include "Orvane/Updates/UpdateTokenSource.h"
#include "Runtime/Scheduler.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>

#include <memory>

UpdateFeed::UpdateFeed(QNetworkAccessManager& network, Scheduler& scheduler, UpdateTokenSource& tokens, QUrl baseUrl)
    : m_network(network), m_scheduler(scheduler), m_tokens(tokens), m_baseUrl(std::move(baseUrl))
{
}

std::optional<QUrl> UpdateFeed::configuredBaseUrl()
{
    QString text = qEnvironmentVariable("ORVANE_UPDATE_BASE_URL");
#ifdef ORVANE_UPDATE_BASE_URL
    if (text.isEmpty()) text = QStringLiteral(ORVANE_UPDATE_BASE_URL);
#endif
    if (text.trimmed().isEmpty()) return std::nullopt;
    return QUrl(text.trimmed(), QUrl::StrictMode);
}

UpdateFeed::Headers UpdateFeed::requestHeaders()
{
    return {{"X-App-Version", AppInfo::version().toUtf8()},
            {"X-App-Build", AppInfo::build().toUtf8()},
            {"X-macOS-Version", DeviceInfo::osVersion().toUtf8()}};
}

QString UpdateFeed::origin(const QUrl& url)
{
    const int defaultPort = url.scheme() == QLatin1String("https") ? 443 : 80;
    return QStringLiteral("%1://%2:%3").arg(url.scheme(), url.host().toLower()).arg(url.port(defaultPort));
}

void UpdateFeed::fetchLatestRelease(bool beta, Done done)
{
    Headers headers = requestHeaders();
    if (beta) headers.append(qMakePair(QByteArray("X-Channel"), QByteArray("beta")));
    const UpdateTokenSource::Result token = m_tokens.token(beta);
    if (!token.error.isEmpty()) {
        done(std::nullopt, UpdateError::transport(token.error));
        return;
    }
    if (token.token) headers.append(qMakePair(QByteArray("Authorization"), "Bearer " + token.token->toUtf8()));

    QUrl url = m_baseUrl;
    if (!UpdateRelease::isAllowedUrl(url) || url.hasQuery() || url.hasFragment()) {
        done(std::nullopt, UpdateError::invalidURL());
        return;
    }
    QString path = url.path();
    while (path.endsWith(QLatin1Char('/'))) path.chop(1);
    url.setPath(path + QStringLiteral("/updates/latest"));

    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    request.setRawHeader("Accept", "application/json");
    for (const auto& [name, value] : headers) request.setRawHeader(name, value);

    // What the reply's handlers share; `done` runs once, whichever ends it.
    struct Exchange {
        Done done;
        QByteArray body;
        TaskHandle idle;
        bool finished = false;
    };
    auto exchange = std::make_shared<Exchange>();
    exchange->done = std::move(done);
    QNetworkReply* reply = m_network.get(request);
    const QPointer<QNetworkReply> weakReply(reply);
    Scheduler* scheduler = &m_scheduler;
    auto finish = [exchange](std::optional<UpdateRelease> release, std::optional<UpdateError> error) {
        if (exchange->finished) return;
        exchange->finished = true;
        exchange->idle.cancel();
        exchange->done(std::move(release), std::move(error));
    };
    auto armIdle = [exchange, scheduler, weakReply, finish] {
        exchange->idle.cancel();
        exchange->idle = scheduler->after(idleTimeout, [weakReply, finish] {
            finish(std::nullopt, UpdateError::transport(QString::fromLatin1(timeoutText)));
            if (weakReply) weakReply->abort();
        });
    };
    armIdle();
    QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, armIdle);
    QObject::connect(reply, &QNetworkReply::readyRead, reply, [reply, exchange, armIdle, finish] {
        if (exchange->finished) return;
        armIdle();
        exchange->body += reply->readAll();
        if (exchange->body.size() > UpdateRelease::maximumBodySize) {
            finish(std::nullopt, UpdateError::decodingFailed(QStringLiteral("The response is larger than 1 MiB.")));
            reply->abort();
        }
    });
    QObject::connect(reply, &QNetworkReply::finished, reply, [reply, exchange, finish] {
        reply->deleteLater();
        if (exchange->finished) return;
        exchange->body += reply->readAll();
        const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        if (!status.isValid()) {
            if (reply->error() != QNetworkReply::NoError) finish(std::nullopt, UpdateError::transport(reply->errorString()));
            else finish(std::nullopt, UpdateError::invalidResponse());
            return;
        }
        if (exchange->body.size() > UpdateRelease::maximumBodySize) {
            finish(std::nullopt, UpdateError::decodingFailed(QStringLiteral("The response is larger than 1 MiB.")));
            return;
        }
        const int code = status.toInt();
        // Tested as an unsigned difference, so negative or huge codes count as failures.
        if (unsigned(code) - 200u <= 99u) {
            QString reason;
            auto release = UpdateRelease::decode(exchange->body, &reason);
            if (release) finish(std::move(release), std::nullopt);
            else finish(std::nullopt, UpdateError::decodingFailed(reason));
            return;
        }
        std::optional<QString> message;
        const QJsonDocument document = QJsonDocument::fromJson(exchange->body);
        if (document.isObject() && document.object().value(QLatin1String("message")).isString())
            message = document.object().value(QLatin1String("message")).toString();
        finish(std::nullopt, UpdateError::api(code, message));
    });
}
