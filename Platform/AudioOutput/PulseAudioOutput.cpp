#include "Platform/AudioOutput/PulseAudioOutput.h"

#include "Platform/Bluetooth/Bluetooth.h"

#include <QLoggingCategory>
#include <QRegularExpression>
#include <QMetaObject>
#include <QPointer>
#include <QTimer>

#include <pulse/pulseaudio.h>

#include <algorithm>
#include <cmath>
#include <cstring>

Q_LOGGING_CATEGORY(lcPulse, "com.pruvelkaston.Orvane.AudioOutput")

namespace {
QString prop(const pa_proplist* list, const char* key)
{
    const char* value = list ? pa_proplist_gets(list, key) : nullptr;
    return value ? QString::fromUtf8(value) : QString();
}
}

PulseAudioOutput::PulseAudioOutput()
{
    m_loop = pa_threaded_mainloop_new();
    if (!m_loop) {
        qCWarning(lcPulse) << "could not create the sound server's main loop; no output device";
        return;
    }
    pa_threaded_mainloop_set_name(m_loop, "Orvane.AudioOutput");
    pa_threaded_mainloop_lock(m_loop);
    connectContext();
    pa_threaded_mainloop_unlock(m_loop);
    if (pa_threaded_mainloop_start(m_loop) < 0) {
        qCWarning(lcPulse) << "could not start the sound server's main loop; no output device";
        pa_threaded_mainloop_free(m_loop);
        m_loop = nullptr;
        m_context = nullptr;
        return;
    }
    // The context waits quietly for a server; say once when none has answered.
    QTimer::singleShot(3000, this, [this] {
        if (!m_mirror) qCInfo(lcPulse) << "no sound server or output device yet: the volume keys go to the desktop";
    });
}

PulseAudioOutput::~PulseAudioOutput()
{
    if (!m_loop) return;
    pa_threaded_mainloop_lock(m_loop);
    if (m_context) {
        pa_context_set_state_callback(m_context, nullptr, nullptr);
        pa_context_set_subscribe_callback(m_context, nullptr, nullptr);
        pa_context_disconnect(m_context);
        pa_context_unref(m_context);
        m_context = nullptr;
    }
    pa_threaded_mainloop_unlock(m_loop);
    pa_threaded_mainloop_stop(m_loop);
    pa_threaded_mainloop_free(m_loop);
}

// Runs with the loop locked (or on the loop thread).
void PulseAudioOutput::connectContext()
{
    pa_proplist* props = pa_proplist_new();
    pa_proplist_sets(props, PA_PROP_APPLICATION_NAME, "Orvane");
    pa_proplist_sets(props, PA_PROP_APPLICATION_ID, "com.pruvelkaston.Orvane");
    m_context = pa_context_new_with_proplist(pa_threaded_mainloop_get_api(m_loop), "Orvane", props);
    pa_proplist_free(props);
    if (!m_context) {
        qCWarning(lcPulse) << "could not create a sound server context; no output device";
        return;
    }
    pa_context_set_state_callback(m_context, &PulseAudioOutput::onContextState, this);
    // NOFAIL: wait for a server that is not there yet, and for one that restarts.
    if (pa_context_connect(m_context, nullptr, PA_CONTEXT_NOFAIL, nullptr) < 0)
        qCWarning(lcPulse) << "could not reach the sound server:" << pa_strerror(pa_context_errno(m_context));
}

void PulseAudioOutput::onContextState(pa_context* context, void* userdata)
{
    auto* self = static_cast<PulseAudioOutput*>(userdata);
    switch (pa_context_get_state(context)) {
    case PA_CONTEXT_READY: {
        self->m_loggedNoServer = false;
        pa_context_set_subscribe_callback(
            context,
            [](pa_context* c, pa_subscription_event_type_t t, uint32_t index, void* u) {
                onSubscription(c, int(t), index, u);
            },
            self);
        pa_operation* op = pa_context_subscribe(
            context, pa_subscription_mask_t(PA_SUBSCRIPTION_MASK_SINK | PA_SUBSCRIPTION_MASK_SERVER), nullptr, nullptr);
        if (op) pa_operation_unref(op);
        self->requestServerInfo();
        break;
    }
    case PA_CONTEXT_FAILED:
    case PA_CONTEXT_TERMINATED: {
        if (!self->m_loggedNoServer) {
            qCWarning(lcPulse) << "lost the sound server; no output device until it returns";
            self->m_loggedNoServer = true;
        }
        self->m_defaultSinkName.clear();
        self->m_defaultSinkIndex = quint32(-1);
        self->publish(std::nullopt);
        // Rejoin: a fresh context waits for the server to come back.
        pa_context_set_state_callback(context, nullptr, nullptr);
        pa_context_set_subscribe_callback(context, nullptr, nullptr);
        pa_context_unref(context);
        self->m_context = nullptr;
        self->connectContext();
        break;
    }
    default: break;
    }
}

void PulseAudioOutput::requestServerInfo()
{
    pa_operation* op = pa_context_get_server_info(
        m_context,
        [](pa_context*, const pa_server_info* info, void* u) {
            auto* self = static_cast<PulseAudioOutput*>(u);
            const QByteArray name = info && info->default_sink_name ? QByteArray(info->default_sink_name) : QByteArray();
            if (name.isEmpty()) {
                self->m_defaultSinkName.clear();
                self->m_defaultSinkIndex = quint32(-1);
                self->publish(std::nullopt);
                return;
            }
            self->m_defaultSinkName = name;
            self->requestSink(name);
        },
        this);
    if (op) pa_operation_unref(op);
}

void PulseAudioOutput::requestSink(const QByteArray& name)
{
    pa_operation* op = pa_context_get_sink_info_by_name(
        m_context, name.constData(),
        [](pa_context* c, const pa_sink_info* info, int eol, void* u) { onSinkInfo(c, info, eol, u); }, this);
    if (op) pa_operation_unref(op);
}

void PulseAudioOutput::onSubscription(pa_context*, int type, quint32 index, void* userdata)
{
    auto* self = static_cast<PulseAudioOutput*>(userdata);
    const int facility = type & PA_SUBSCRIPTION_EVENT_FACILITY_MASK;
    const int kind = type & PA_SUBSCRIPTION_EVENT_TYPE_MASK;
    if (facility == PA_SUBSCRIPTION_EVENT_SERVER) {
        self->requestServerInfo();
    } else if (facility == PA_SUBSCRIPTION_EVENT_SINK) {
        if (kind == PA_SUBSCRIPTION_EVENT_REMOVE && index == self->m_defaultSinkIndex) self->requestServerInfo();
        else if (kind == PA_SUBSCRIPTION_EVENT_CHANGE && index == self->m_defaultSinkIndex)
            self->requestSink(self->m_defaultSinkName);
    }
}

void PulseAudioOutput::onSinkInfo(pa_context*, const pa_sink_info* info, int eol, void* userdata)
{
    auto* self = static_cast<PulseAudioOutput*>(userdata);
    if (eol != 0 || !info) return;
    if (self->m_defaultSinkName != QByteArray(info->name)) return;   // an answer about a sink that is no longer default
    self->m_defaultSinkIndex = info->index;
    {
        std::lock_guard lock(self->m_volumeLock);
        self->m_volumeSinkName = QByteArray(info->name);
        self->m_channelVolumes = QByteArray(reinterpret_cast<const char*>(&info->volume), sizeof(pa_cvolume));
    }
    SinkFacts facts;
    facts.index = info->index;
    facts.name = QString::fromUtf8(info->name);
    facts.description = info->description ? QString::fromUtf8(info->description) : QString();
    facts.activePort = info->active_port && info->active_port->name ? QString::fromUtf8(info->active_port->name) : QString();
    if (info->proplist) {
        void* state = nullptr;
        while (const char* key = pa_proplist_iterate(info->proplist, &state))
            facts.properties.insert(QString::fromUtf8(key), prop(info->proplist, key));
    }
    AudioOutputDevice d = deviceFromSink(facts);
    // A sink's volume can always be written.
    d.volumeSettable = true;
    d.volume = std::min(1.0f, float(pa_cvolume_max(&info->volume)) / float(PA_VOLUME_NORM));
    d.muted = info->mute != 0;
    {
        std::lock_guard lock(self->m_volumeLock);
        self->m_volumeUid = d.uid;
    }
    self->publish(d);
}

QString PulseAudioOutput::bluetoothAddress(const QHash<QString, QString>& properties)
{
    for (const char* key : {"api.bluez5.address", "device.string"}) {
        const QString address = Bluetooth::normalizedAddress(properties.value(QLatin1String(key)));
        if (!address.isEmpty()) return address;
    }
    // "/org/bluez/hci0/dev_AA_BB_CC_DD_EE_FF"
    const QString path = properties.value(QStringLiteral("bluez.path"));
    const int at = path.lastIndexOf(QLatin1String("dev_"));
    return at < 0 ? QString() : Bluetooth::normalizedAddress(path.mid(at + 4));
}

QString PulseAudioOutput::modelUIDFromModalias(const QString& modalias)
{
    static const QRegularExpression pattern(QStringLiteral("^bluetooth:v([0-9A-Fa-f]{4})p([0-9A-Fa-f]{4})"));
    const auto match = pattern.match(modalias.trimmed());
    if (!match.hasMatch()) return {};
    return match.captured(2).toLower() + QLatin1Char(' ') + match.captured(1).toLower();
}

AudioOutputDevice PulseAudioOutput::deviceFromSink(const SinkFacts& sink, const QString& bluetoothModalias)
{
    AudioOutputDevice d;
    d.objectID = sink.index;
    d.name = sink.description.isEmpty() ? sink.name : sink.description;
    const QString bus = sink.properties.value(QStringLiteral(PA_PROP_DEVICE_BUS));
    const QString api = sink.properties.value(QStringLiteral(PA_PROP_DEVICE_API));
    const bool raop = sink.name.startsWith(QLatin1String("raop")) || api == QLatin1String("raop")
        || std::any_of(sink.properties.keyBegin(), sink.properties.keyEnd(),
                       [](const QString& key) { return key.startsWith(QLatin1String("raop.")); });
    if (raop) d.transport = QStringLiteral("airPlay");
    else if (api.startsWith(QLatin1String("bluez"))) d.transport = QStringLiteral("bluetooth");
    else if (api == QLatin1String("usb")) d.transport = QStringLiteral("usb");
    else d.transport = transportFor(bus, sink.properties.value(QStringLiteral(PA_PROP_DEVICE_FORM_FACTOR)), sink.activePort);

    d.uid = sink.name;
    if (d.transport == QLatin1String("bluetooth")) {
        const QString address = bluetoothAddress(sink.properties);
        if (!address.isEmpty()) d.uid = address + QStringLiteral(":output");
        d.modelUID = modelUIDFromModalias(bluetoothModalias);
    } else if (d.transport == QLatin1String("usb")) {
        const QString product = sink.properties.value(QStringLiteral(PA_PROP_DEVICE_PRODUCT_NAME));
        if (!product.isEmpty()) d.modelUID = product + QLatin1Char(':');
    } else if (d.transport == QLatin1String("builtIn")) {
        const QString port = sink.activePort.toLower();
        if (port.endsWith(QLatin1String("speaker"))) d.uid = QStringLiteral("BuiltInSpeakerDevice");
        else if (port.endsWith(QLatin1String("headphones"))) d.uid = QStringLiteral("BuiltInHeadphoneOutputDevice");
    }
    return d;
}

QString PulseAudioOutput::transportFor(const QString& bus, const QString& formFactor, const QString& port)
{
    const QString p = port.toLower();
    if (bus == QLatin1String("bluetooth")) return QStringLiteral("bluetooth");
    if (bus == QLatin1String("usb")) return QStringLiteral("usb");
    if (p.contains(QLatin1String("hdmi"))) return QStringLiteral("hdmi");
    if (p.contains(QLatin1String("displayport")) || p.contains(QLatin1String("-dp"))) return QStringLiteral("displayPort");
    if (bus == QLatin1String("pci") || bus == QLatin1String("isa") || bus == QLatin1String("platform")
        || formFactor == QLatin1String("internal"))
        return QStringLiteral("builtIn");
    return QStringLiteral("other");
}

void PulseAudioOutput::publish(std::optional<AudioOutputDevice> device)
{
    QMetaObject::invokeMethod(
        this, [self = QPointer(this), device = std::move(device)] { if (self) self->applyMirror(device); },
        Qt::QueuedConnection);
}

std::optional<AudioOutputDevice> PulseAudioOutput::withBluetoothModel(std::optional<AudioOutputDevice> device)
{
    if (!device || device->transport != QLatin1String("bluetooth") || !device->uid.endsWith(QLatin1String(":output")))
        return device;
    auto& bluetooth = Platform::current().get<Bluetooth>();
    if (!m_watchesBluetooth) {
        // The modalias may arrive after the sink: describe the sink again then.
        m_watchesBluetooth = true;
        connect(&bluetooth, &Bluetooth::devicesChanged, this, [this] {
            if (m_described) applyMirror(m_described);
        });
    }
    const QString address = device->uid.chopped(int(qstrlen(":output")));
    for (const auto& paired : bluetooth.pairedDevices())
        if (paired.address == address) device->modelUID = modelUIDFromModalias(paired.modalias);
    return device;
}

void PulseAudioOutput::applyMirror(const std::optional<AudioOutputDevice>& described)
{
    m_described = described;
    m_hasDescribed = true;
    const auto device = withBluetoothModel(described);
    if (m_mirror == device) return;
    const auto before = m_mirror;
    m_mirror = device;
    if (!before || !device || before->uid != device->uid || before->objectID != device->objectID
        || before->modelUID != device->modelUID || before->transport != device->transport) {
        emit defaultDeviceChanged();
        return;
    }
    if (before->volume != device->volume) emit deviceVolumeChanged(device->uid);
    if (before->muted != device->muted) emit deviceMuteChanged(device->uid);
}

void PulseAudioOutput::setVolume(const QString& uid, float level)
{
    if (!m_loop) return;
    QByteArray name;
    pa_cvolume volume;
    {
        std::lock_guard lock(m_volumeLock);
        if (m_volumeUid != uid || m_channelVolumes.size() != int(sizeof(pa_cvolume))) return;
        name = m_volumeSinkName;
        std::memcpy(&volume, m_channelVolumes.constData(), sizeof volume);
    }
    const double clamped = std::clamp(double(level), 0.0, 1.0);
    // Scaling keeps the balance between the channels; a silent sink starts even.
    const pa_volume_t target = pa_volume_t(std::lround(clamped * PA_VOLUME_NORM));
    if (pa_cvolume_max(&volume) == PA_VOLUME_MUTED) pa_cvolume_set(&volume, volume.channels, target);
    else pa_cvolume_scale(&volume, target);
    pa_threaded_mainloop_lock(m_loop);
    if (m_context && pa_context_get_state(m_context) == PA_CONTEXT_READY) {
        if (pa_operation* op = pa_context_set_sink_volume_by_name(m_context, name.constData(), &volume, nullptr, nullptr))
            pa_operation_unref(op);
    }
    pa_threaded_mainloop_unlock(m_loop);
}

void PulseAudioOutput::setMuted(const QString& uid, bool muted)
{
    if (!m_loop) return;
    QByteArray name;
    {
        std::lock_guard lock(m_volumeLock);
        if (m_volumeUid != uid) return;
        name = m_volumeSinkName;
    }
    pa_threaded_mainloop_lock(m_loop);
    if (m_context && pa_context_get_state(m_context) == PA_CONTEXT_READY) {
        if (pa_operation* op = pa_context_set_sink_mute_by_name(m_context, name.constData(), muted ? 1 : 0, nullptr, nullptr))
            pa_operation_unref(op);
    }
    pa_threaded_mainloop_unlock(m_loop);
}
