// GLib's headers use the word Qt defines as a macro, so they come first.
#pragma push_macro("signals")
#undef signals
#include <gio/gio.h>
#pragma pop_macro("signals")

#include "Platform/DoNotDisturb/DoNotDisturb.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcDoNotDisturb, "com.pruvelkaston.Orvane.DoNotDisturb")

namespace {
const QString notifications = QStringLiteral("org.freedesktop.Notifications");
const QString notificationsPath = QStringLiteral("/org/freedesktop/Notifications");
const QString properties = QStringLiteral("org.freedesktop.DBus.Properties");
const char* bannersKey = "show-banners";

void bannersChanged(GSettings*, gchar*, gpointer self) { static_cast<NativeDoNotDisturb*>(self)->readBanners(); }
}

std::unique_ptr<DoNotDisturb> DoNotDisturb::create(Platform::Mode mode)
{
    if (mode == Platform::Mode::simulated) return std::make_unique<SimulatedDoNotDisturb>();
    return std::make_unique<NativeDoNotDisturb>();
}

void SimulatedDoNotDisturb::setOn(bool on)
{
    if (on == m_on) return;
    m_on = on;
    emit isOnChanged();
}

NativeDoNotDisturb::NativeDoNotDisturb(QDBusConnection bus, const QString& schemaId) : m_bus(std::move(bus))
{
    // A schema that is not installed makes g_settings_new abort the program, so
    // it is looked up first.
    GSettingsSchemaSource* source = g_settings_schema_source_get_default();
    GSettingsSchema* schema =
        source ? g_settings_schema_source_lookup(source, schemaId.toUtf8().constData(), TRUE) : nullptr;
    if (schema && g_settings_schema_has_key(schema, bannersKey)) {
        m_settings = g_settings_new_full(schema, nullptr, nullptr);
        m_handler = g_signal_connect(m_settings, "changed::show-banners", G_CALLBACK(bannersChanged), this);
        g_settings_schema_unref(schema);
        readBanners();
        return;
    }
    if (schema) g_settings_schema_unref(schema);
    followServer();
}

NativeDoNotDisturb::~NativeDoNotDisturb()
{
    if (m_settings) {
        g_signal_handler_disconnect(m_settings, m_handler);
        g_object_unref(m_settings);
    }
}

void NativeDoNotDisturb::readBanners()
{
    // Banners off is the desktop's do-not-disturb.
    report(!g_settings_get_boolean(m_settings, bannersKey));
}

void NativeDoNotDisturb::followServer()
{
    if (!m_bus.isConnected()) return unavailable(QStringLiteral("no session bus"));
    // Connected by the server's name, so only its current owner is heard.
    m_bus.connect(notifications, notificationsPath, properties, QStringLiteral("PropertiesChanged"), this,
                  SLOT(serverPropertiesChanged(QString, QVariantMap, QStringList)));
    QDBusMessage get = QDBusMessage::createMethodCall(notifications, notificationsPath, properties, QStringLiteral("Get"));
    get << notifications << QStringLiteral("Inhibited");
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(get, 5000), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, watcher] {
        watcher->deleteLater();
        QDBusPendingReply<QDBusVariant> reply = *watcher;
        const QVariant value = reply.isError() ? QVariant() : reply.value().variant();
        if (value.typeId() != QMetaType::Bool) {
            // A later change of the property still makes it known.
            return unavailable(reply.isError() ? reply.error().message() : QStringLiteral("Inhibited is not a Boolean"));
        }
        report(value.toBool());
    });
}

void NativeDoNotDisturb::serverPropertiesChanged(const QString& interface, const QVariantMap& changed, const QStringList&)
{
    if (interface != notifications) return;
    const QVariant value = changed.value(QStringLiteral("Inhibited"));
    if (value.typeId() == QMetaType::Bool) report(value.toBool());
}

void NativeDoNotDisturb::report(bool on)
{
    if (!m_available) {
        m_available = true;
        m_on = on;
        emit availabilityChanged();
        return;
    }
    if (on == m_on) return;
    m_on = on;
    emit isOnChanged();
}

void NativeDoNotDisturb::unavailable(const QString& why)
{
    qCInfo(lcDoNotDisturb).noquote() << "The desktop's do-not-disturb cannot be read:" << why;
}
