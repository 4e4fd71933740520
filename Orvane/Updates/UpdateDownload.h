#pragma once

#include "Orvane/Updates/UpdateError.h"
#include "Runtime/TaskHandle.h"

#include <QFile>
#include <QObject>
#include <QPointer>
#include <QUrl>

#include <functional>
#include <optional>

class QNetworkAccessManager;
class QNetworkReply;
class Scheduler;

// One archive download, streamed into a file. Redirects are followed here, at
// most five, each to https (or http on a loopback address) and never from https
// down to http; the token goes only to the update service's own origin. A
// download that stays silent for 60 s, or grows past 512 MiB, fails.
class UpdateDownload : public QObject {
    Q_OBJECT
public:
    using Progress = std::function<void(double)>;
    using Done = std::function<void(std::optional<UpdateError> error)>;
    static constexpr double idleTimeout = 60;
    static constexpr qint64 maximumSize = qint64(512) * 1024 * 1024;
    static constexpr int maximumRedirects = 5;
    static constexpr double progressStart = 0.3;
    static constexpr double progressEnd = 0.95;
    static constexpr double redirectProgress = 0.275;

    UpdateDownload(QNetworkAccessManager& network, Scheduler& scheduler, QObject* parent = nullptr);
    ~UpdateDownload() override;

    // Downloads `url` into the file at `destination` (made and truncated here).
    // `token` is sent only while the request stays on `tokenOrigin`.
    void start(const QUrl& url, const std::optional<QString>& token, const QString& tokenOrigin,
               const QString& destination, Progress progress, Done done);
    void cancel();

    // The bar's value for W bytes written of E expected (E < 1: size unknown).
    static double reportProgress(qint64 written, qint64 expected);

private:
    void request(const QUrl& url);
    void armIdle();
    void finish(std::optional<UpdateError> error);

    QNetworkAccessManager& m_network;
    Scheduler& m_scheduler;
    QPointer<QNetworkReply> m_reply;
    QFile m_file;
    std::optional<QString> m_token;
    QString m_tokenOrigin;
    Progress m_progress;
    Done m_done;
    TaskHandle m_idle;
    int m_redirects = 0;
    qint64 m_written = 0;
    bool m_finished = true;
};
