// Runs the settings panes' view tests (tst_*.qml here) with the application's
// QML module and strings, the main scheduler on virtual time, and the simulated
// platform, which the helper below drives.
#include "../UI/QuickTestClock.h"

#include "Orvane/App/QmlTypes.h"
#include "Orvane/App/QmlWarningGate.h"
#include "Orvane/App/StringCatalogue.h"
#include "Orvane/Calendar/CalendarManager.h"
#include "Orvane/NowPlaying/AudioManager.h"
#include "Orvane/Settings/Palette.h"
#include "Orvane/Settings/SymbolImage.h"
#include "Orvane/Status/WallpaperChangeMonitor.h"
#include "Orvane/Updates/UpdateManager.h"
#include "Platform/AudioCapture/AudioCapture.h"
#include "Platform/CalendarStore/CalendarStore.h"
#include "Platform/Haptics/HapticPerformer.h"
#include "Platform/Location/LocationService.h"
#include "Platform/Platform.h"
#include "Platform/SystemVersion/SystemVersion.h"
#include "Platform/Urls/UrlOpener.h"
#include "Platform/Wallpaper/Wallpaper.h"
#include "Runtime/Scheduler.h"
#include "Runtime/VirtualAnimationDriver.h"

#include <QApplication>
#include <QDir>
#include <QLinearGradient>
#include <QPainter>
#include <QQmlContext>
#include <QQmlEngine>
#include <QtQuickTest>

class PaneTestHelper : public QuickTestClock {
    Q_OBJECT
public:
    using QuickTestClock::QuickTestClock;

    // "notDetermined", "denied" or "authorized"; whether a request grants.
    Q_INVOKABLE void setAudio(const QString& permission, bool grants = false)
    {
        auto* capture = dynamic_cast<SimulatedAudioCapture*>(&Platform::current().get<AudioCapture>());
        if (!capture) return;
        capture->setPermission(permission == QLatin1String("authorized") ? AudioCapture::Permission::authorized
                               : permission == QLatin1String("denied")   ? AudioCapture::Permission::denied
                                                                         : AudioCapture::Permission::notDetermined);
        capture->setGrants(grants);
        AudioManager::shared().refreshAuthorizationStatus();
        runPending();
    }
    // The store as the simulator's SetCalendarStore takes it.
    Q_INVOKABLE bool setCalendarStore(const QString& json)
    {
        auto* store = dynamic_cast<SimulatedCalendarStore*>(&Platform::current().get<CalendarStore>());
        if (!store) return false;
        QString error;
        const auto description = SimulatedCalendarStore::parseDescription(json.toUtf8(), &error);
        if (!description) {
            qWarning() << "setCalendarStore:" << error;
            return false;
        }
        store->setDescription(*description);
        CalendarManager::shared().refreshAuthorizationStatus();
        runPending();
        return true;
    }
    Q_INVOKABLE void setLocation(const QString& status)
    {
        auto* location = dynamic_cast<SimulatedLocationService*>(&Platform::current().get<LocationService>());
        const auto value = LocationService::statusFromName(status);
        if (!location || !value) return;
        location->setAuthorizationStatus(*value);
        runPending();
    }
    Q_INVOKABLE void setNetwork(bool satisfied) { UpdateManager::shared().isNetworkSatisfied = satisfied; }
    // The release fetch: "newer" offers 99.0 (build 7), "same" the running version,
    // "fail" answers with an error, "none" restores the unconfigured service.
    Q_INVOKABLE void setReleaseFetch(const QString& kind)
    {
        auto& updates = UpdateManager::shared();
        ++m_fetches;
        if (kind == QLatin1String("none")) {
            updates.setReleaseFetch([](const UpdateManager::FetchResult& done) {
                done(std::nullopt, QString::fromLatin1(UpdateManager::noServiceError));
            });
            return;
        }
        updates.setReleaseFetch([kind](const UpdateManager::FetchResult& done) {
            if (kind == QLatin1String("newer")) done(UpdateManager::Release{QStringLiteral("99.0"), QStringLiteral("7")}, {});
            else if (kind == QLatin1String("same")) done(UpdateManager::Release{QStringLiteral("0.0.1"), std::nullopt}, {});
            else done(std::nullopt, QStringLiteral("The release feed answered 503."));
        });
    }
    Q_INVOKABLE void resetUpdates()
    {
        auto& updates = UpdateManager::shared();
        updates.setUpdateState(UpdateManager::UpdateAvailability::notChecked);
    }
    Q_INVOKABLE QStringList openedUrls() const
    {
        QStringList list;
        if (auto* urls = dynamic_cast<RecordingUrlOpener*>(&Platform::current().get<UrlOpener>()))
            for (const QUrl& url : urls->opened) list.append(url.toString());
        return list;
    }
    // A soft gradient stands in for the desktop picture; the monitor announces it.
    Q_INVOKABLE void setWallpaper(const QString& from, const QString& to)
    {
        auto* wallpaper = dynamic_cast<SimulatedWallpaper*>(&Platform::current().get<Wallpaper>());
        if (!wallpaper) return;
        QImage image(640, 400, QImage::Format_ARGB32_Premultiplied);
        QPainter painter(&image);
        QLinearGradient gradient(0, 0, 640, 400);
        gradient.setColorAt(0, QColor(from));
        gradient.setColorAt(1, QColor(to));
        painter.fillRect(image.rect(), gradient);
        painter.end();
        wallpaper->setPicture(image);
        emit WallpaperChangeMonitor::shared().didChange();
    }

private:
    int m_fetches = 0;
};


int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QuickTestSetup setup([](VirtualAnimationDriver* driver, ManualScheduler* scheduler) -> QuickTestClock* {
        return new PaneTestHelper(driver, scheduler);
    }, QuickTestSetup::Strings::installed);
    return QmlWarningGate::finish(quick_test_main_with_setup(argc, argv, "OrvanePanes", nullptr, &setup));
}

#include "PaneQuickMain.moc"
