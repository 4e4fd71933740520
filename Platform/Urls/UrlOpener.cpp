#include "Platform/Urls/UrlOpener.h"

#include <QDesktopServices>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcUrls, "com.pruvelkaston.Orvane.UrlOpener")

std::unique_ptr<UrlOpener> UrlOpener::create(Platform::Mode mode)
{
    if (mode == Platform::Mode::simulated) return std::make_unique<RecordingUrlOpener>();
    return std::make_unique<DesktopUrlOpener>();
}

bool DesktopUrlOpener::open(const QUrl& url)
{
    const bool opened = QDesktopServices::openUrl(url);
    // Only the scheme: a link's path and query may carry personal data.
    if (!opened) qCInfo(lcUrls) << "No application opened a" << url.scheme() << "link";
    return opened;
}
