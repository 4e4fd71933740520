// Runs the lock-screen layer's view tests (tst_*.qml here) with the application's
// QML module, virtual time, the simulated platform, and a fixture that hands the
// layer's model a state described by a map.
#include "../../UI/QuickTestClock.h"

#include "Orvane/App/QmlWarningGate.h"
#include "Orvane/LockScreen/LockViewModel.h"
#include "Orvane/LockScreen/LoginWindowContainerModel.h"
#include "Orvane/NowPlaying/ArtworkImageProvider.h"
#include "Orvane/NowPlaying/MediaManager.h"
#include "Orvane/NowPlaying/Track.h"

#include <QApplication>
#include <QColor>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QQmlEngine>
#include <QtQuickTest>

namespace {
template <class T>
std::optional<T> optional(const QVariantMap& m, const char* key)
{
    const QVariant v = m.value(QLatin1String(key));
    if (!v.isValid() || v.isNull()) return std::nullopt;
    return v.value<T>();
}
}   // namespace

class LockViewFixture : public QuickTestClock {
    Q_OBJECT
public:
    using QuickTestClock::QuickTestClock;

    // Feeds the layer's model by hand (keys as in LockViewInputs; absent keys keep
    // their defaults) and stops it following the services.
    Q_INVOKABLE void apply(QObject* viewModel, const QVariantMap& m)
    {
        auto* model = qobject_cast<LockViewModel*>(viewModel);
        if (!model) return;
        model->setFollowsServices(false);
        LockViewInputs in;
        in.mainScreenHeight = optional<double>(m, "screenHeight");
        in.isVisible = m.value("isVisible", true).toBool();
        in.hasClock = m.value("hasClock", true).toBool();
        in.hasMessage = m.value("hasMessage", false).toBool();
        in.hasAvatar = m.value("hasAvatar", true).toBool();
        in.userAccountCount = m.value("userAccountCount", 1).toInt();
        in.isWallpaperNearlyWhite = m.value("nearlyWhite", false).toBool();
        if (m.contains("order")) {
            in.widgetOrder.clear();
            for (const QVariant& v : m.value("order").toList())
                if (const auto kind = enumFromRawValue<LockScreenWidgetType>(v.toString())) in.widgetOrder.append(*kind);
        }
        in.allowBattery = m.value("allowBattery", true).toBool();
        in.allowConnectivity = m.value("allowConnectivity", true).toBool();
        in.allowFocus = m.value("allowFocus", true).toBool();
        in.allowNowPlaying = m.value("allowNowPlaying", true).toBool();
        in.allowCalendar = m.value("allowCalendar", false).toBool();
        in.allowWeather = m.value("allowWeather", false).toBool();
        if (const auto style = enumFromRawValue<NowPlayingStyle>(m.value("style").toString())) in.nowPlayingStyle = *style;
        if (const auto style = enumFromRawValue<WeatherStyle>(m.value("weatherStyle").toString())) in.weatherStyle = *style;
        in.nowPlayingWidgetOffset = m.value("offset", 0.0).toDouble();
        in.remainingTime = optional<int>(m, "remainingTime");
        in.isCharging = optional<bool>(m, "isCharging");
        in.isAirPods = m.value("isAirPods", false).toBool();
        in.stateSymbolName = m.value("stateSymbolName").toString();
        in.headphoneBatteryLevel = optional<double>(m, "headphoneBattery");
        in.isFocus = m.value("isFocus", false).toBool();
        if (m.contains("focusMode")) {
            const QVariantMap f = m.value("focusMode").toMap();
            in.focusMode = FocusManager::FocusMode{f.value("identifier").toString(), f.value("symbol").toString(),
                                                   f.value("tint").toString(), optional<QString>(f, "rawName"),
                                                   optional<QString>(f, "nameKey")};
        }
        in.calendarAuthorization = m.value("calendarAuthorization", 0).toInt();
        if (m.contains("eventInMinutes"))
            in.eventStart = QDateTime(QDate(2026, 1, 5), QTime(9, 0)).addSecs(m.value("eventInMinutes").toInt() * 60);
        in.eventShortTitle = m.value("eventTitle").toString();
        in.weatherAuthorization = m.value("weatherAuthorization", 0).toInt();
        in.hasWeather = m.value("hasWeather", false).toBool();
        in.conditionSymbol = optional<QString>(m, "conditionSymbol");
        in.temperature = optional<int>(m, "temperature");
        in.mediaIsHidden = m.value("mediaIsHidden", true).toBool();
        in.systemMajor = m.value("systemMajor", 26).toInt();
        in.isDark = m.value("isDark", true).toBool();
        model->setInputs(in);
    }

    // A track in the media model, with a drawn cover, for the card to show.
    Q_INVOKABLE void setTrack(const QString& title, const QString& artist)
    {
        auto& media = MediaManager::shared();
        Track track;
        track.title = title;
        track.artist = artist;
        track.album = QStringLiteral("Stand-in album");
        QImage cover(168, 168, QImage::Format_ARGB32_Premultiplied);
        QPainter p(&cover);
        QLinearGradient g(0, 0, 168, 168);
        g.setColorAt(0, QColor("#ff6482"));
        g.setColorAt(1, QColor("#5e5ce6"));
        p.fillRect(cover.rect(), g);
        p.end();
        track.albumArt = cover;
        track.albumArtOriginal = cover;
        track.albumArtBrightened = cover;
        track.albumArtDataDigest = QStringLiteral("lock-view-cover");
        track.colors = {QColor("#ff6482"), QColor("#5e5ce6")};
        media.setCurrentTrack(track);
        media.setTrackDuration(215);
        media.setSeekerPosition(64);
        media.setIsPlaying(true);
        media.setIsHidden(false);
    }

    Q_INVOKABLE QString lockArtifactsDir() const
    {
        const QString dir = artifactsDir() + QStringLiteral("/lock-view");
        QDir().mkpath(dir);
        return dir;
    }
};

// The shared setup, and the artwork images the card's player draws.
class LockViewSetup : public QObject {
    Q_OBJECT
public slots:
    void applicationAvailable() { m_setup.applicationAvailable(); }
    void qmlEngineAvailable(QQmlEngine* engine)
    {
        m_setup.qmlEngineAvailable(engine);
        engine->addImageProvider(QStringLiteral("artwork"), new ArtworkImageProvider);
    }

private:
    QuickTestSetup m_setup{[](VirtualAnimationDriver* driver, ManualScheduler* scheduler) -> QuickTestClock* {
                               return new LockViewFixture(driver, scheduler);
                           },
                           QuickTestSetup::Strings::installed};
};

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    LockViewSetup setup;
    return QmlWarningGate::finish(quick_test_main_with_setup(argc, argv, "LockView", nullptr, &setup));
}

#include "LockViewQuickMain.moc"
