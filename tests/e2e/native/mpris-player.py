#!/usr/bin/env python3
"""A small MPRIS player of the native scene's own.

It owns org.mpris.MediaPlayer2.<name> on the session bus and answers the root and
Player interfaces from its state. Every method called on it is printed on a line of
its own ("call Next"), as is every full reading of an interface ("read
org.mpris.MediaPlayer2.Player"); "ready" is printed once the name is owned. Standard input takes
one JSON object per line and applies it as the player's own change, announced with
PropertiesChanged:
    {"status": "Playing"}
    {"metadata": {"xesam:title": "...", "xesam:artist": ["..."], "mpris:artUrl": "file:///...",
                  "mpris:length": 200000000, "mpris:trackid": "/org/orvane/track/1"}}
    {"quit": true}
Usage: mpris-player.py NAME IDENTITY
"""
import json
import sys

import dbus
import dbus.mainloop.glib
import dbus.service
from gi.repository import GLib

ROOT = 'org.mpris.MediaPlayer2'
PLAYER = 'org.mpris.MediaPlayer2.Player'
PROPERTIES = 'org.freedesktop.DBus.Properties'
PATH = '/org/mpris/MediaPlayer2'


def say(line):
    print(line, flush=True)


def metadata(values):
    typed = {}
    for key, value in values.items():
        if key == 'mpris:trackid':
            typed[key] = dbus.ObjectPath(value)
        elif key == 'mpris:length':
            typed[key] = dbus.Int64(value)
        elif isinstance(value, list):
            typed[key] = dbus.Array(value, signature='s')
        else:
            typed[key] = dbus.String(value)
    return dbus.Dictionary(typed, signature='sv')


class Player(dbus.service.Object):
    def __init__(self, bus, name, identity):
        super().__init__(bus, PATH)
        self.interfaces = {
            ROOT: {
                'Identity': identity, 'DesktopEntry': name, 'CanQuit': False, 'CanRaise': False,
                'HasTrackList': False, 'SupportedUriSchemes': dbus.Array([], signature='s'),
                'SupportedMimeTypes': dbus.Array([], signature='s'),
            },
            PLAYER: {
                'PlaybackStatus': 'Stopped', 'LoopStatus': 'None', 'Rate': 1.0, 'Shuffle': False,
                'Metadata': dbus.Dictionary({}, signature='sv'), 'Volume': 1.0, 'Position': dbus.Int64(0),
                'MinimumRate': 1.0, 'MaximumRate': 1.0, 'CanGoNext': True, 'CanGoPrevious': True,
                'CanPlay': True, 'CanPause': True, 'CanSeek': True, 'CanControl': True,
            },
        }

    def change(self, changed):
        self.interfaces[PLAYER].update(changed)
        self.PropertiesChanged(PLAYER, changed, dbus.Array([], signature='s'))

    # Properties

    @dbus.service.method(PROPERTIES, in_signature='ss', out_signature='v')
    def Get(self, interface, name):
        return self.interfaces[interface][name]

    @dbus.service.method(PROPERTIES, in_signature='s', out_signature='a{sv}')
    def GetAll(self, interface):
        say('read ' + interface)
        return dbus.Dictionary(self.interfaces.get(interface, {}), signature='sv')

    @dbus.service.method(PROPERTIES, in_signature='ssv')
    def Set(self, interface, name, value):
        say('set ' + name)
        self.change({name: value})

    @dbus.service.signal(PROPERTIES, signature='sa{sv}as')
    def PropertiesChanged(self, interface, changed, invalidated):
        pass

    # Root

    @dbus.service.method(ROOT)
    def Raise(self):
        say('call Raise')

    @dbus.service.method(ROOT)
    def Quit(self):
        say('call Quit')

    # Player: every command is recorded; what it changes, the scene sends as the player's change.

    @dbus.service.method(PLAYER)
    def Play(self):
        say('call Play')

    @dbus.service.method(PLAYER)
    def Pause(self):
        say('call Pause')

    @dbus.service.method(PLAYER)
    def PlayPause(self):
        say('call PlayPause')

    @dbus.service.method(PLAYER)
    def Stop(self):
        say('call Stop')

    @dbus.service.method(PLAYER)
    def Next(self):
        say('call Next')

    @dbus.service.method(PLAYER)
    def Previous(self):
        say('call Previous')

    @dbus.service.method(PLAYER, in_signature='x')
    def Seek(self, offset):
        say('call Seek')

    @dbus.service.method(PLAYER, in_signature='ox')
    def SetPosition(self, track, position):
        say('call SetPosition')

    @dbus.service.signal(PLAYER, signature='x')
    def Seeked(self, position):
        pass


def main():
    name, identity = sys.argv[1], sys.argv[2]
    dbus.mainloop.glib.DBusGMainLoop(set_as_default=True)
    bus = dbus.SessionBus()
    player = Player(bus, name, identity)
    loop = GLib.MainLoop()

    def command(source, condition):
        line = sys.stdin.readline()
        if not line:
            loop.quit()
            return False
        order = json.loads(line)
        changed = {}
        if 'status' in order:
            changed['PlaybackStatus'] = order['status']
        if 'metadata' in order:
            changed['Metadata'] = metadata(order['metadata'])
        if changed:
            player.change(changed)
        if order.get('quit'):
            loop.quit()
            return False
        return True

    GLib.io_add_watch(sys.stdin, GLib.IO_IN | GLib.IO_HUP, command)
    # The object answers before the name is announced, so the first reading finds it.
    _name = dbus.service.BusName(ROOT + '.' + name, bus, do_not_queue=True)
    say('ready')
    loop.run()


if __name__ == '__main__':
    main()
