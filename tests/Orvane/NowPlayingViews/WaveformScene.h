#pragma once

#include "Orvane/NowPlayingViews/WaveformAnimationClock.h"
#include "Orvane/NowPlayingViews/WaveformBandsCenter.h"
#include "Orvane/NowPlayingViews/WaveformBandsSource.h"
#include "Orvane/NowPlayingViews/WaveformView.h"
#include "Runtime/Scheduler.h"

#include <QQuickWindow>

#include <functional>
#include <memory>

// A spectrum source whose process, levels and refusals the test sets.
class FakeBandsSource final : public WaveformBandsSource {
public:
    std::optional<qint32> pid = 42;
    bool accepts = true;
    QList<float> values;
    int reads = 0;
    QList<quintptr> removedOwners;
    std::function<void()> handler;
    QList<std::pair<float, float>> bands;

    std::optional<quintptr> makeSpectrumAnalyzer() override { return ++m_next; }
    bool configureBand(quintptr, float from, float to) override
    {
        bands.append({from, to});
        return true;
    }
    bool setUpdateHandler(quintptr, std::function<void()> h) override
    {
        handler = std::move(h);
        return true;
    }
    void releaseAnalyzer(quintptr) override {}
    std::optional<qint32> resolveNowPlayingAudioPID() override { return pid; }
    bool addSpectrumObserver(quintptr, quintptr, qint32) override { return accepts; }
    void removeSpectrumObserver(quintptr owner) override { removedOwners.append(owner); }
    QList<float> readSpectrumBands(quintptr, int count) override
    {
        ++reads;
        return values.mid(0, count);
    }

private:
    quintptr m_next = 0;
};

// Views in a shown window, as bars only move where they can be seen.
struct WaveformScene {
    ManualScheduler scheduler;
    FakeBandsSource source;
    WaveformAnimationClock clock{scheduler};
    WaveformBandsCenter center{source, scheduler};
    QQuickWindow window;

    WaveformScene()
    {
        window.resize(64, 64);
        window.show();
    }

    std::unique_ptr<WaveformView> view(double duration = 0.2, bool playing = true, bool live = false, int count = 6)
    {
        auto v = std::make_unique<WaveformView>();
        v->setParentItem(window.contentItem());
        v->setCollaborators(scheduler, clock, center);
        v->setSize(QSizeF(24, 24));
        v->setAmplitudeCount(count);
        v->setAmplitudeHeight(15);
        v->setAmplitudeWidth(2);
        v->setAmplitudeSpacing(2);
        v->setDuration(duration);
        v->setPlaying(playing);
        v->setUsesLiveSpectrum(live);
        v->setSeed(7);
        v->start();
        scheduler.runUntilIdle();
        return v;
    }
};
