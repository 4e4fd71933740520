#pragma once

#include "Platform/Platform.h"

#include <QList>
#include <QUrl>

#include <memory>

// Opens links with the user's applications. The simulated opener records them.
class UrlOpener {
public:
    virtual ~UrlOpener() = default;
    virtual bool open(const QUrl& url) = 0;
    static std::unique_ptr<UrlOpener> create(Platform::Mode mode);
};

class RecordingUrlOpener final : public UrlOpener {
public:
    bool open(const QUrl& url) override
    {
        opened.append(url);
        return true;
    }
    QList<QUrl> opened;
};

class DesktopUrlOpener final : public UrlOpener {
public:
    bool open(const QUrl& url) override;
};
