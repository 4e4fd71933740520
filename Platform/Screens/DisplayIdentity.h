#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <optional>

// How a display gets its identity on Linux. A display UUID must survive
// reboots, replugging and reordering of the screens, so it is derived from what
// the display reports about itself: its EDID, else its make, model and serial,
// and only as a last resort from the connector it hangs on.
namespace DisplayIdentity {

// The canonical text of a display UUID: 36 characters, upper-case hex in
// 8-4-4-4-12 groups. Every producer of a display UUID goes through this.
QString canonical(const QUuid& uuid);
// The canonical form of any text QUuid accepts (braces, lower case); nullopt
// for text that is not a UUID.
std::optional<QString> canonical(const QString& text);
// Display UUIDs are compared without regard to letter case.
bool same(const QString& a, const QString& b);

// True for a well-formed EDID base block (fixed header, checksum of the first
// 128 bytes).
bool isValidEdid(const QByteArray& edid);
// Name-based UUIDs under our own namespace; empty when the source holds
// nothing to identify the display by (invalid EDID, no make/model/serial,
// no connector name).
QString fromEdid(const QByteArray& edid);
QString fromMakeModelSerial(const QString& make, const QString& model, const QString& serial);
QString fromConnector(const QString& connector);
// The first of the three that yields a UUID.
QString derive(const QByteArray& edid, const QString& make, const QString& model, const QString& serial,
               const QString& connector);

// Identical monitors without serial numbers report the same EDID, so their
// UUIDs collide. Given the UUIDs derived for the screens and the connectors
// they hang on (same order), each later duplicate gets a UUID of its own,
// derived from the shared one and its connector; the one on the connector
// whose name sorts first keeps the shared UUID, so display choices stored
// before still find it, whatever order the screens are listed in.
QStringList distinct(const QStringList& uuids, const QStringList& connectors);

// Panels wired inside the machine: embedded DisplayPort, LVDS and DSI.
bool isInternalConnector(const QString& connector);

// The EDID the kernel exposes for a connector ("eDP-1", "HDMI-1") under a DRM
// class folder such as /sys/class/drm (folders "card0-eDP-1", "card0-HDMI-A-1").
// Empty when no connector matches or the file cannot be read.
QByteArray readEdid(const QString& drmRoot, const QString& connector);
// Whether this machine has a built-in panel, lit or not: a backlight device, or
// a DRM connector of an internal kind.
bool hasBuiltInPanel(const QString& backlightRoot, const QString& drmRoot);

}
