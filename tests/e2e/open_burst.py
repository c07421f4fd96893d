#!/usr/bin/python3
"""Sends MPRIS OpenUri for URI COUNT times at once on one session-bus connection, as a media panel
may, and prints each call's outcome in the order sent: "ok", or the D-Bus error's name.
    open_burst.py URI COUNT"""
import sys

from gi.repository import Gio, GLib

uri, count = sys.argv[1], int(sys.argv[2])
bus = Gio.bus_get_sync(Gio.BusType.SESSION)
loop = GLib.MainLoop()
outcomes = [None] * count


def answered(connection, result, index):
    try:
        connection.call_finish(result)
        outcomes[index] = "ok"
    except GLib.Error as error:
        outcomes[index] = Gio.DBusError.get_remote_error(error) or error.message
    if None not in outcomes:
        loop.quit()


for index in range(count):
    bus.call("org.mpris.MediaPlayer2.orrelin", "/org/mpris/MediaPlayer2", "org.mpris.MediaPlayer2.Player",
             "OpenUri", GLib.Variant("(s)", (uri,)), None, Gio.DBusCallFlags.NONE, 10000, None, answered, index)
GLib.timeout_add_seconds(15, loop.quit)
loop.run()
for outcome in outcomes:
    print(outcome or "no answer")
