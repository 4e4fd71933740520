/*
 * Answers which keyboard a key event came from, either from a settable list or from the live
 * system. The native lookup runs in a chain: the device id gives a name and a device node through
 * XInput, and the node gives the bus and path through udev. A break anywhere in that chain yields
 * an empty list. The X connection is opened at the first lookup that needs it and kept until
 * destruction.
 */
#include "Platform/MediaKeys/Keyboards.h"

#include <QLoggingCategory>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>
#include <libudev.h>

Q_LOGGING_CATEGORY(lcKeyboards, "com.pruvelkaston.Orvane.Keyboards")

KeyboardInfo KeyboardInfo::fromUdev(int keyboardType, const QMap<QString, QString>& properties, const QString& name)
{
    KeyboardInfo info;
    info.keyboardType = keyboardType;
    info.product = name;
    info.transport = properties.value(QStringLiteral("ID_BUS"));
    const QString path = properties.value(QStringLiteral("ID_PATH")).toLower();
    // A path such as platform-i8042-serio-0 matches. Other paths leave builtIn unset rather than
    // false, so callers can tell "not known" from "external".
    if (path.contains(QLatin1String("i8042")) || path.contains(QLatin1String("serio"))) info.builtIn = true;
    return info;
}

QList<KeyboardInfo> SimulatedKeyboards::keyboards(int keyboardType) const
{
    QList<KeyboardInfo> found;
    for (const auto& k : m_keyboards)
        if (k.keyboardType == keyboardType) found.append(k);
    return found;
}

KeyboardInfo SimulatedKeyboards::defaultKeyboard()
{
    KeyboardInfo k;
    k.keyboardType = 1;
    k.product = QStringLiteral("Internal Keyboard");
    k.transport = QStringLiteral("builtin");
    k.builtIn = true;
    return k;
}

namespace {
// Natively a keyboard type is the input device the key came from; its device node
// leads to the udev record that tells how it is attached.
class NativeKeyboards final : public Keyboards {
public:
    QList<KeyboardInfo> keyboards(int keyboardType) const override
    {
        // 0 is XIAllDevices to XInput: the query would return the whole device list, and
        // devices[0] would be an arbitrary one.
        if (keyboardType <= 0) return {};
        Display* display = this->display();
        if (!display) return {};
        int count = 0;
        XIDeviceInfo* devices = XIQueryDevice(display, keyboardType, &count);
        if (!devices || count < 1) {
            if (devices) XIFreeDeviceInfo(devices);
            return {};
        }
        // Copied before the free, since the name belongs to the device array.
        const QString name = QString::fromUtf8(devices[0].name);
        XIFreeDeviceInfo(devices);

        const QString node = deviceNode(display, keyboardType);
        QMap<QString, QString> properties;
        if (!node.isEmpty()) properties = udevProperties(node);
        if (properties.isEmpty()) return {};
        return {KeyboardInfo::fromUdev(keyboardType, properties, name)};
    }
    int firstKeyboardType() const override { return 0; }
    ~NativeKeyboards() override
    {
        if (m_display) XCloseDisplay(m_display);
    }

private:
    Display* display() const
    {
        // One attempt only: after a failure, later lookups return empty at once, without a new
        // connection attempt or log line.
        if (!m_display && !m_triedDisplay) {
            m_triedDisplay = true;
            m_display = XOpenDisplay(nullptr);
            if (!m_display) qCWarning(lcKeyboards) << "no X display: keyboards stay unidentified";
        }
        return m_display;
    }
    mutable Display* m_display = nullptr;
    mutable bool m_triedDisplay = false;

    static QString deviceNode(Display* display, int device)
    {
        // True means look up without creating: with no such atom on the server, no device can
        // carry the property.
        const Atom property = XInternAtom(display, "Device Node", True);
        if (property == None) return {};
        Atom type = None;
        int format = 0;
        unsigned long items = 0, after = 0;
        unsigned char* data = nullptr;
        // The length counts 32-bit units, so 1024 reads at most 4096 bytes; with format 8, items
        // is the byte count.
        const int status = XIGetProperty(display, device, property, 0, 1024, False, AnyPropertyType, &type, &format,
                                         &items, &after, &data);
        QString node;
        if (status == Success && data && format == 8) node = QString::fromUtf8(reinterpret_cast<char*>(data), int(items));
        if (data) XFree(data);
        return node;
    }

    static QMap<QString, QString> udevProperties(const QString& node)
    {
        QMap<QString, QString> result;
        if (!node.startsWith(QLatin1String("/dev/input/"))) return result;
        udev* u = udev_new();
        if (!u) return result;
        // /dev/input/event5 becomes event5, the name udev knows the device by.
        const QByteArray sysname = node.mid(int(qstrlen("/dev/input/"))).toUtf8();
        if (udev_device* device = udev_device_new_from_subsystem_sysname(u, "input", sysname.constData())) {
            udev_list_entry* entry = udev_device_get_properties_list_entry(device);
            // The entries belong to the device, so they are copied before it is released.
            for (; entry; entry = udev_list_entry_get_next(entry))
                result.insert(QString::fromUtf8(udev_list_entry_get_name(entry)),
                              QString::fromUtf8(udev_list_entry_get_value(entry)));
            udev_device_unref(device);
        }
        udev_unref(u);
        return result;
    }
};
}

std::unique_ptr<Keyboards> Keyboards::create(Platform::Mode mode)
{
    if (mode == Platform::Mode::simulated) return std::make_unique<SimulatedKeyboards>();
    return std::make_unique<NativeKeyboards>();
}
