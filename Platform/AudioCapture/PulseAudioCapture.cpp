#include "Platform/AudioCapture/AudioCapture.h"

#include <QElapsedTimer>
#include <QThread>
#include <QLoggingCategory>

#include <pulse/pulseaudio.h>

Q_LOGGING_CATEGORY(lcAudioCapture, "com.pruvelkaston.Orvane.AudioCapture")

namespace {
constexpr int waitMs = 2000;
}

// One connection to the sound server on its own thread, made on first use.
struct PulseAudioCapture::Connection {
    pa_threaded_mainloop* loop = nullptr;
    pa_context* context = nullptr;
    bool ready = false;

    ~Connection()
    {
        if (loop) pa_threaded_mainloop_stop(loop);
        if (context) {
            pa_context_disconnect(context);
            pa_context_unref(context);
        }
        if (loop) pa_threaded_mainloop_free(loop);
    }
    // Waits (the loop locked) until `done` holds or the bound passes.
    bool waitFor(const std::function<bool()>& done)
    {
        QElapsedTimer clock;
        clock.start();
        while (!done()) {
            if (clock.elapsed() > waitMs) return false;
            pa_threaded_mainloop_unlock(loop);
            QThread::msleep(2);
            pa_threaded_mainloop_lock(loop);
        }
        return true;
    }
};

PulseAudioCapture::PulseAudioCapture() = default;
PulseAudioCapture::~PulseAudioCapture() = default;

std::unique_ptr<SpectrumAnalyzer> PulseAudioCapture::makeAnalyzer() { return std::make_unique<SpectrumAnalyzer>(); }

namespace {
struct SinkInput {
    bool found = false;
    bool done = false;
    uint32_t index = PA_INVALID_INDEX;
    uint32_t sink = PA_INVALID_INDEX;
    pa_sample_spec spec{};
};

struct SinkMonitor {
    bool done = false;
    std::string monitor;
};

class PulseTap final : public CaptureTap {
public:
    PulseTap(std::shared_ptr<PulseAudioCapture::Connection> connection, uint32_t input, std::string monitor,
             pa_sample_spec spec, SpectrumAnalyzer& analyzer)
        : m_connection(std::move(connection)), m_input(input), m_monitor(std::move(monitor)), m_spec(spec),
          m_analyzer(analyzer)
    {
    }
    ~PulseTap() override { stop(); }
    quint32 objectIdentifier() const override { return m_input + 1; }
    quint32 sampleRate() const override { return m_spec.rate; }
    quint32 channelCount() const override { return m_spec.channels; }

    bool start() override
    {
        if (m_stream) return true;
        pa_threaded_mainloop_lock(m_connection->loop);
        pa_sample_spec spec{PA_SAMPLE_FLOAT32LE, m_spec.rate, m_spec.channels};
        m_analyzer.setFormat(spec.rate, spec.channels);
        m_stream = pa_stream_new(m_connection->context, "Orvane spectrum", &spec, nullptr);
        bool started = false;
        if (m_stream) {
            // Only this input's audio, not everything the sink plays.
            pa_stream_set_monitor_stream(m_stream, m_input);
            pa_stream_set_read_callback(m_stream, &PulseTap::readable, this);
            pa_buffer_attr attributes{};
            attributes.maxlength = uint32_t(-1);
            attributes.fragsize = uint32_t(pa_usec_to_bytes(20000, &spec));
            started = pa_stream_connect_record(m_stream, m_monitor.c_str(), &attributes, PA_STREAM_ADJUST_LATENCY) == 0
                && m_connection->waitFor([&] {
                       const auto state = pa_stream_get_state(m_stream);
                       return state == PA_STREAM_READY || !PA_STREAM_IS_GOOD(state);
                   })
                && pa_stream_get_state(m_stream) == PA_STREAM_READY;
        }
        pa_threaded_mainloop_unlock(m_connection->loop);
        if (!started) {
            qCWarning(lcAudioCapture) << "the capture stream did not start";
            stop();
        }
        return started;
    }

    void stop() override
    {
        if (!m_stream) return;
        pa_threaded_mainloop_lock(m_connection->loop);
        pa_stream_set_read_callback(m_stream, nullptr, nullptr);
        pa_stream_disconnect(m_stream);
        pa_stream_unref(m_stream);
        m_stream = nullptr;
        pa_threaded_mainloop_unlock(m_connection->loop);
    }

private:
    static void readable(pa_stream* stream, size_t, void* opaque)
    {
        auto* self = static_cast<PulseTap*>(opaque);
        const void* data = nullptr;
        size_t bytes = 0;
        while (pa_stream_readable_size(stream) > 0) {
            if (pa_stream_peek(stream, &data, &bytes) < 0) return;
            if (bytes == 0) return;
            const size_t frame = sizeof(float) * self->m_spec.channels;
            if (data) self->m_analyzer.feed(static_cast<const float*>(data), qsizetype(bytes / frame));
            pa_stream_drop(stream);
        }
    }

    std::shared_ptr<PulseAudioCapture::Connection> m_connection;
    uint32_t m_input;
    std::string m_monitor;
    pa_sample_spec m_spec;
    SpectrumAnalyzer& m_analyzer;
    pa_stream* m_stream = nullptr;
};
}

std::shared_ptr<PulseAudioCapture::Connection> PulseAudioCapture::connection()
{
    if (m_connection && m_connection->ready
        && pa_context_get_state(m_connection->context) == PA_CONTEXT_READY)
        return m_connection;
    auto made = std::make_shared<Connection>();
    made->loop = pa_threaded_mainloop_new();
    if (!made->loop) return nullptr;
    made->context = pa_context_new(pa_threaded_mainloop_get_api(made->loop), "Orvane");
    if (!made->context || pa_threaded_mainloop_start(made->loop) < 0) return nullptr;
    pa_threaded_mainloop_lock(made->loop);
    bool ready = pa_context_connect(made->context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) >= 0
        && made->waitFor([&] {
               const auto state = pa_context_get_state(made->context);
               return state == PA_CONTEXT_READY || !PA_CONTEXT_IS_GOOD(state);
           })
        && pa_context_get_state(made->context) == PA_CONTEXT_READY;
    pa_threaded_mainloop_unlock(made->loop);
    if (!ready) {
        if (!m_loggedAbsent) qCWarning(lcAudioCapture) << "no sound server; the live spectrum is off";
        m_loggedAbsent = true;
        return nullptr;
    }
    made->ready = true;
    m_connection = made;
    return made;
}

std::unique_ptr<CaptureTap> PulseAudioCapture::makeTap(qint32 pid, SpectrumAnalyzer& analyzer)
{
    if (pid <= 0) return nullptr;
    const auto c = connection();
    if (!c) return nullptr;
    SinkInput input;
    struct Ask {
        SinkInput* input;
        qint32 pid;
    } ask{&input, pid};
    pa_threaded_mainloop_lock(c->loop);
    pa_operation* list = pa_context_get_sink_input_info_list(
        c->context,
        [](pa_context*, const pa_sink_input_info* info, int eol, void* opaque) {
            auto* a = static_cast<Ask*>(opaque);
            if (eol) {
                a->input->done = true;
                return;
            }
            const char* owner = pa_proplist_gets(info->proplist, PA_PROP_APPLICATION_PROCESS_ID);
            if (a->input->found || !owner || QByteArray(owner).toLongLong() != a->pid) return;
            a->input->found = true;
            a->input->index = info->index;
            a->input->sink = info->sink;
            a->input->spec = info->sample_spec;
        },
        &ask);
    const bool listed = list && c->waitFor([&] { return input.done; });
    if (list) pa_operation_unref(list);
    SinkMonitor monitor;
    if (listed && input.found) {
        pa_operation* sink = pa_context_get_sink_info_by_index(
            c->context, input.sink,
            [](pa_context*, const pa_sink_info* info, int eol, void* opaque) {
                auto* m = static_cast<SinkMonitor*>(opaque);
                if (eol) {
                    m->done = true;
                    return;
                }
                if (info->monitor_source_name) m->monitor = info->monitor_source_name;
            },
            &monitor);
        if (sink) {
            c->waitFor([&] { return monitor.done; });
            pa_operation_unref(sink);
        }
    }
    pa_threaded_mainloop_unlock(c->loop);
    if (!input.found || monitor.monitor.empty()) return nullptr;
    return std::make_unique<PulseTap>(c, input.index, monitor.monitor, input.spec, analyzer);
}
