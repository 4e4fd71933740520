#pragma once

#include "Platform/Platform.h"

#include <QList>
#include <QMap>
#include <QString>

#include <memory>

// One keyboard as the system describes it.
struct KeyboardInfo {
    int keyboardType = 0;      // what key events carry to name their keyboard
    QString product;           // product name
    QString transport;         // how it is attached ("usb", "i2c", ...)
    std::optional<bool> builtIn;   // when the system says so outright

    bool operator==(const KeyboardInfo&) const = default;
    // From a device's udev properties and its name: the bus is the transport, and a
    // keyboard behind the i8042 controller (serio) is built in.
    static KeyboardInfo fromUdev(int keyboardType, const QMap<QString, QString>& properties, const QString& name);
};

// The attached keyboards, looked up by keyboard type.
class Keyboards {
public:
    virtual ~Keyboards() = default;
    // Every keyboard of that type (usually one; none when unknown).
    virtual QList<KeyboardInfo> keyboards(int keyboardType) const = 0;
    virtual int firstKeyboardType() const = 0;

    static std::unique_ptr<Keyboards> create(Platform::Mode mode);
};

class SimulatedKeyboards final : public Keyboards {
public:
    SimulatedKeyboards() { m_keyboards = {defaultKeyboard()}; }
    QList<KeyboardInfo> keyboards(int keyboardType) const override;
    int firstKeyboardType() const override { return m_keyboards.isEmpty() ? 0 : m_keyboards.first().keyboardType; }
    void setKeyboards(const QList<KeyboardInfo>& keyboards) { m_keyboards = keyboards; }
    static KeyboardInfo defaultKeyboard();

private:
    QList<KeyboardInfo> m_keyboards;
};
