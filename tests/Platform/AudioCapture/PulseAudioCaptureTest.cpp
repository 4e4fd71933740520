// The capture against a private sound server with a null sink: a tone this
// process plays peaks in its band; nothing is tapped for a process that plays nothing.
#include "Platform/AudioCapture/AudioCapture.h"

#include <QCoreApplication>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <pulse/simple.h>

#include <atomic>
#include <cmath>

namespace {
// Bands are equally wide in log frequency, from 40 Hz up to 16 kHz or half the sample rate,
// whichever is lower. For 1000 Hz at 48000 the position is ln 25 / ln 400, about 0.537 of
// bandCount, rounded down. The frequency must be at least 40 and below the top, since the top
// itself gives bandCount, one past the last index.
int bandOf(double frequency, double sampleRate)
{
    const double top = std::min(16000.0, sampleRate / 2);
    return int(std::floor(SpectrumAnalyzer::bandCount * std::log(frequency / 40.0) / std::log(top / 40.0)));
}

// The samples are interleaved and every channel of a frame gets the same value, so 4096 frames of
// 2 channels make 8192 floats.
QList<float> sine(double frequency, double amplitude, int frames, int channels, double rate)
{
    QList<float> samples;
    for (int i = 0; i < frames; ++i)
        for (int c = 0; c < channels; ++c) samples.append(float(amplitude * std::sin(2 * M_PI * frequency * i / rate)));
    return samples;
}
}

class PulseAudioCaptureTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    QProcess m_server;
    // Must be set before serverEnvironment() is called, because the server and pactl both find
    // each other through this path.
    QString m_socket;

    // Points home, runtime and state folders into the temporary folder, so the server neither
    // reads nor changes the user's own sound settings.
    QProcessEnvironment serverEnvironment() const
    {
        auto env = QProcessEnvironment::systemEnvironment();
        env.insert("HOME", m_dir.path());
        env.insert("XDG_RUNTIME_DIR", m_dir.path());
        env.insert("PULSE_RUNTIME_PATH", m_dir.filePath("runtime"));
        env.insert("PULSE_STATE_PATH", m_dir.filePath("state"));
        env.insert("PULSE_SERVER", "unix:" + m_socket);
        // Without this the server would inherit the desktop's session bus and could meet the
        // user's real sound server there.
        env.remove("DBUS_SESSION_BUS_ADDRESS");
        return env;
    }
    QString pactl(const QStringList& arguments)
    {
        QProcess p;
        p.setProcessEnvironment(serverEnvironment());
        p.start("pactl", arguments);
        // A pactl that cannot start or reach the server leaves no useful output, so callers look
        // for expected text and poll again.
        p.waitForFinished(5000);
        return QString::fromUtf8(p.readAllStandardOutput());
    }

private slots:
    void analyzerBands()
    {
        SpectrumAnalyzer analyzer;
        analyzer.setFormat(48000, 2);
        analyzer.addObserver(1);
        const QList<float> tone = sine(1000, 1.0, 4096, 2, 48000);
        analyzer.feed(tone.constData(), 4096);
        const int band = bandOf(1000, 48000);
        float loudest = -1000;
        int loudestBand = -1;
        for (int i = 0; i < SpectrumAnalyzer::bandCount; ++i) {
            if (analyzer.bandLevel(1, i) > loudest) {
                loudest = analyzer.bandLevel(1, i);
                loudestBand = i;
            }
        }
        QCOMPARE(loudestBand, band);
        // Levels behave like decibels below full scale: amplitude 1.0 should read close to 0, and
        // the 1.5 of slack covers what the analysis loses.
        QVERIFY2(loudest > -1.5f && loudest <= 0.0f, qPrintable(QString::number(loudest)));
        // Silence reads as minus infinity; an unknown observer reads nothing.
        const QList<float> silence(4096 * 2, 0.0f);
        // One silent block as long as the tone must clear the level completely, so no trace of the
        // earlier feed may remain.
        analyzer.feed(silence.constData(), 4096);
        QVERIFY(std::isinf(analyzer.bandLevel(1, band)) && analyzer.bandLevel(1, band) < 0);
        QVERIFY(std::isinf(analyzer.bandLevel(2, band)));
    }

    void tapsThisProcessesTone()
    {
        if (QStandardPaths::findExecutable("pulseaudio").isEmpty() || QStandardPaths::findExecutable("pactl").isEmpty())
            QSKIP("pulseaudio is not installed");
        m_socket = m_dir.filePath("native");
        m_server.setProcessEnvironment(serverEnvironment());
        m_server.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // With -n no default script is loaded, so the server has just the socket and the null sink
        // named here. Staying in the foreground keeps it a child that terminate() can reach, and
        // the idle time of -1 keeps it alive between clients.
        m_server.start("pulseaudio", {"-n", "--daemonize=no", "--exit-idle-time=-1", "--use-pid-file=no",
                                      "--disable-shm=yes", "--log-level=error", "-L",
                                      "module-native-protocol-unix socket=" + m_socket + " auth-anonymous=1", "-L",
                                      "module-null-sink sink_name=room sink_properties=device.description=Room"});
        QVERIFY(m_server.waitForStarted(5000));
        // A started process may not have opened its socket yet, so pactl is asked until it gets an
        // answer.
        QTRY_VERIFY_WITH_TIMEOUT(pactl({"info"}).contains("Default Sink"), 5000);
        // The capture and the player run in this process and take the server from its environment,
        // so these must be set before either connects.
        qputenv("PULSE_SERVER", ("unix:" + m_socket).toUtf8());
        qputenv("PULSE_RUNTIME_PATH", m_dir.filePath("runtime").toUtf8());
        qputenv("HOME", m_dir.path().toUtf8());

        PulseAudioCapture capture;
        QCOMPARE(capture.preflight(), AudioCapture::Permission::authorized);
        auto analyzer = capture.makeAnalyzer();
        QVERIFY(!capture.makeTap(qint32(QCoreApplication::applicationPid()), *analyzer));   // plays nothing yet

        // This process plays a 1 kHz tone on the sink.
        std::atomic_bool playing{true};
        // pa_simple_write blocks while the server's buffer is full, so the tone gets its own
        // thread and the test's event loop stays free.
        QThread* player = QThread::create([&] {
            pa_sample_spec spec{PA_SAMPLE_FLOAT32LE, 44100, 2};
            int error = 0;
            pa_simple* out = pa_simple_new(nullptr, "tone", PA_STREAM_PLAYBACK, nullptr, "tone", &spec, nullptr, nullptr, &error);
            if (!out) return;
            int frame = 0;
            while (playing) {
                QList<float> chunk;
                // A chunk is 441 frames, 10 ms at 44100. The frame count runs on from chunk to
                // chunk, so the sine has no jumps that would spread into other bands.
                for (int i = 0; i < 441; ++i, ++frame) {
                    const float v = float(0.5 * std::sin(2 * M_PI * 1000.0 * frame / 44100));
                    chunk << v << v;
                }
                pa_simple_write(out, chunk.constData(), size_t(chunk.size()) * sizeof(float), &error);
            }
            pa_simple_free(out);
        });
        player->start();
        std::unique_ptr<CaptureTap> tap;
        // The stream shows up on the server some time after the thread starts, so makeTap is
        // repeated until it returns a tap.
        QTRY_VERIFY_WITH_TIMEOUT((tap = capture.makeTap(qint32(QCoreApplication::applicationPid()), *analyzer)) != nullptr, 5000);
        QVERIFY(tap->objectIdentifier() != 0 && tap->objectIdentifier() != 0xFFFFFFFFu);
        QCOMPARE(tap->sampleRate(), 44100u);
        QCOMPARE(tap->channelCount(), 2u);
        analyzer->addObserver(1);
        QVERIFY(tap->start());
        const int band = bandOf(1000, 44100);
        // Amplitude 0.5 is about -6 dB, so the limit of -12 leaves 6 dB of room while the first
        // captured blocks arrive.
        QTRY_VERIFY_WITH_TIMEOUT(analyzer->bandLevel(1, band) > -12.0f, 5000);
        // The bands next to the peak are left out, because a tone near a band's edge can spill
        // into its neighbour.
        for (int i = 0; i < SpectrumAnalyzer::bandCount; ++i)
            if (std::abs(i - band) > 1) QVERIFY2(analyzer->bandLevel(1, i) < analyzer->bandLevel(1, band), qPrintable(QString::number(i)));
        tap->stop();
        playing = false;
        // The thread uses `playing` by reference, so it has to end before this function returns.
        player->wait(5000);
        delete player;
        m_server.terminate();
        m_server.waitForFinished(3000);
    }
};

QTEST_GUILESS_MAIN(PulseAudioCaptureTest)
#include "PulseAudioCaptureTest.moc"
