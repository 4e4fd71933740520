#pragma once

#include "RecordingNowPlayingNeighbours.h"

#include "Orvane/App/ShellFixture.h"
#include "Orvane/NowPlaying/MediaManager.h"
#include "Orvane/NowPlaying/SimulatedHelperProxy.h"
#include "Orvane/NowPlaying/XPCManager.h"
#include "Platform/Network/HttpClient.h"
#include "Platform/SessionEvents/SessionEvents.h"
#include "Platform/Workspace/Workspace.h"
#include "Runtime/Clock.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QImage>

// The model with the stand-in helper, a recording notch and virtual time;
// artwork is decoded on the calling thread so every step follows the scheduler.
struct NowPlayingScene : ShellFixture {
    SimulatedHelperProxy* helper = new SimulatedHelperProxy(scheduler);
    XPCManager xpc{std::unique_ptr<HelperLink>(helper), *settings, scheduler};
    SettableClock clock{QDateTime(QDate(2026, 1, 5), QTime(9, 0), QTimeZone::utc()), &scheduler};
    RecordingNowPlayingNeighbours notch;
    SimulatedSessionEvents sessionEvents;
    SimulatedHttpClient http;
    std::unique_ptr<MediaManager> media;

    NowPlayingScene()
    {
        settings->set(SettingsKeys::isFirstLaunch, false);
        settings->set(SettingsKeys::automaticMusicApp, false);
    }
    MediaManager& start()
    {
        media = std::make_unique<MediaManager>(MediaManager::Collaborators{
            *settings, get<Workspace>(), xpc, scheduler, clock, notch, sessionEvents, http});
        media->setArtworkDecoder([](const QByteArray& data, MediaManager::CancelToken token, auto done) {
            done(MediaManager::makeArtwork(data, token));
        });
        settle();
        return *media;
    }
    void settle()
    {
        QCoreApplication::processEvents();
        scheduler.runUntilIdle();
        QCoreApplication::processEvents();
        scheduler.runUntilIdle();
    }
    void advance(double seconds)
    {
        scheduler.advance(seconds);
        settle();
    }
    static SimulatedHelperProxy::Player player(const QString& title, bool playing, double duration = 200)
    {
        SimulatedHelperProxy::Player p;
        p.bundleIdentifier = QStringLiteral("org.example.Player");
        p.title = title;
        p.artist = QStringLiteral("Band");
        p.album = QStringLiteral("Record");
        p.duration = duration;
        p.playing = playing;
        return p;
    }
    static QByteArray png(QColor color, int size = 64)
    {
        QImage image(size, size, QImage::Format_ARGB32);
        image.fill(color);
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        return bytes;
    }
    void play(const SimulatedHelperProxy::Player& p)
    {
        helper->setPlayer(p);
        settle();
    }
};
