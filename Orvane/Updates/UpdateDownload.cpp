#include "Orvane/Updates/UpdateDownload.h"

#include "Orvane/Updates/UpdateFeed.h"
#include "Orvane/Updates/UpdateRelease.h"
#include "Runtime/Scheduler.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

#include <algorithm>

UpdateDownload::UpdateDownload(QNetworkAccessManager& network, Scheduler& scheduler, QObject* parent)
    : QObject(parent), m_network(network), m_scheduler(scheduler)
{
}

UpdateDownload::~UpdateDownload()
{
    m_idle.cancel();
    if (m_reply) m_reply->abort();
}

double UpdateDownload::reportProgress(qint64 written, qint64 expected)
{
    const double span = progressEnd - progressStart;
    if (expected >= 1) {
        const double fraction = double(written) / double(expected);
        return fraction <= 0 ? progressStart : progressStart + span * std::min(fraction, 1.0);
    }
    // Unknown size: 100 MB count as complete, and the bar never passes 0.885.
    const double fraction = double(written) / 100000000.0;
    return fraction <= 0.025 ? 0.31625 : progressStart + span * std::min(fraction, 0.9);
}

void UpdateDownload::start(const QUrl& url, const std::optional<QString>& token, const QString& tokenOrigin,
                           const QString& destination, Progress progress, Done done)
{
    cancel();
    m_token = token;
    m_tokenOrigin = tokenOrigin;
    m_progress = std::move(progress);
    m_done = std::move(done);
    m_redirects = 0;
    m_written = 0;
    m_finished = false;
    m_file.setFileName(destination);
    if (!m_file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        finish(UpdateError::transport(QStringLiteral("Could not write the update archive: %1").arg(m_file.errorString())));
        return;
    }
    request(url);
}

void UpdateDownload::cancel()
{
    m_idle.cancel();
    if (m_reply) {
        m_reply->disconnect(this);
        m_reply->abort();
        m_reply->deleteLater();
    }
    m_reply = nullptr;
    if (m_file.isOpen()) m_file.close();
    m_finished = true;
}

void UpdateDownload::armIdle()
{
    m_idle.cancel();
    m_idle = m_scheduler.after(idleTimeout, [self = QPointer(this)] {
        if (self) self->finish(UpdateError::transport(QString::fromLatin1(UpdateFeed::timeoutText)));
    });
}

void UpdateDownload::request(const QUrl& url)
{
    if (!UpdateRelease::isAllowedUrl(url)) {
        finish(UpdateError::transport(QStringLiteral("The update download link is not allowed.")));
        return;
    }
    QNetworkRequest get(url);
    get.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    if (m_token && UpdateFeed::origin(url) == m_tokenOrigin)
        get.setRawHeader("Authorization", "Bearer " + m_token->toUtf8());
    QNetworkReply* reply = m_network.get(get);
    m_reply = reply;
    armIdle();
    auto isSuccess = [reply] {
        const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        return !status.isValid() || unsigned(status.toInt()) - 200u <= 99u;
    };
    connect(reply, &QNetworkReply::metaDataChanged, this, [this] { armIdle(); });
    connect(reply, &QNetworkReply::readyRead, this, [this, reply, isSuccess] {
        if (m_finished || reply != m_reply) return;
        armIdle();
        const QByteArray bytes = reply->readAll();
        if (!isSuccess()) return;   // an error page or a redirect's body is not the archive
        if (m_written + bytes.size() > maximumSize) {
            finish(UpdateError::transport(QStringLiteral("The update archive is larger than 512 MiB.")));
            return;
        }
        if (m_file.write(bytes) != bytes.size()) {
            finish(UpdateError::transport(QStringLiteral("Could not write the update archive: %1").arg(m_file.errorString())));
            return;
        }
        m_written += bytes.size();
    });
    connect(reply, &QNetworkReply::downloadProgress, this, [this, reply, isSuccess](qint64 received, qint64 total) {
        if (m_finished || reply != m_reply || !isSuccess()) return;
        if (total > maximumSize) {
            finish(UpdateError::transport(QStringLiteral("The update archive is larger than 512 MiB.")));
            return;
        }
        if (m_progress) m_progress(reportProgress(received, total));
    });
    connect(reply, &QNetworkReply::finished, this, [this, reply] {
        reply->deleteLater();
        if (m_finished || reply != m_reply) return;
        m_reply = nullptr;
        const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        if (!status.isValid()) {
            finish(reply->error() == QNetworkReply::NoError
                       ? UpdateError::transport(QStringLiteral("The update download returned no response."))
                       : UpdateError::transport(reply->errorString()));
            return;
        }
        const int code = status.toInt();
        if (code >= 300 && code <= 399 && reply->hasRawHeader("Location")) {
            const QUrl from = reply->url();
            const QUrl next = from.resolved(QUrl::fromEncoded(reply->rawHeader("Location")));
            if (++m_redirects > maximumRedirects) {
                finish(UpdateError::transport(QStringLiteral("The update download was redirected too often.")));
                return;
            }
            if (from.scheme() == QLatin1String("https") && next.scheme() != QLatin1String("https")) {
                finish(UpdateError::transport(QStringLiteral("The update download was redirected to an insecure link.")));
                return;
            }
            if (m_progress) m_progress(redirectProgress);
            this->request(next);
            return;
        }
        if (unsigned(code) - 200u > 99u) {
            finish(code == 401 ? UpdateError::downloadUnauthorized() : UpdateError::downloadFailed(code));
            return;
        }
        const QByteArray rest = reply->readAll();
        if (m_written + rest.size() > maximumSize) {
            finish(UpdateError::transport(QStringLiteral("The update archive is larger than 512 MiB.")));
            return;
        }
        if (!rest.isEmpty() && m_file.write(rest) != rest.size()) {
            finish(UpdateError::transport(QStringLiteral("Could not write the update archive: %1").arg(m_file.errorString())));
            return;
        }
        if (!m_file.flush()) {
            finish(UpdateError::transport(QStringLiteral("Could not write the update archive: %1").arg(m_file.errorString())));
            return;
        }
        finish(std::nullopt);
    });
}

void UpdateDownload::finish(std::optional<UpdateError> error)
{
    if (m_finished) return;
    Done done = std::move(m_done);
    m_done = nullptr;
    m_progress = nullptr;
    cancel();
    if (done) done(std::move(error));
}
