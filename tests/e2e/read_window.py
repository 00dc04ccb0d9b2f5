#!/usr/bin/python3
"""Reads a program's window from the accessibility bus, as a screen reader does.

    read_window.py SESSION-BUS-ADDRESS          prints the accessibility bus's address
    read_window.py SESSION-BUS-ADDRESS TITLE    prints the shown window of that title as JSON
    read_window.py SESSION-BUS-ADDRESS --listen prints "listening", then a line of JSON for each
                                                object whose name a program announces as changed

Each object is {"role", "name", "text", "children"}; "text" is what an object with a text holds,
such as a pick list's edit field. Exits with 1 when the bus or the window is not there (yet).
The journeys run it in a process of its own, so that no D-Bus library runs in theirs.
"""

import json
import sys

import dbus

ACCESSIBLE = "org.a11y.atspi.Accessible"
# The bit of the "showing" state in the first word of an object's states.
SHOWING = 1 << 25
# A program slowed down by a sanitizer may take a while to answer.
TIMEOUT = 10


def accessibility_bus(session_address):
    session = dbus.bus.BusConnection(session_address)
    launcher = session.get_object("org.a11y.Bus", "/org/a11y/bus")
    return str(launcher.GetAddress(dbus_interface="org.a11y.Bus", timeout=TIMEOUT))


def children(bus, service, path):
    proxy = bus.get_object(service, path, introspect=False)
    return [(str(s), str(p)) for s, p in proxy.GetChildren(dbus_interface=ACCESSIBLE, timeout=TIMEOUT)]


def showing(proxy):
    # A hidden window stays on the bus, named as before, until the program destroys it.
    states = proxy.GetState(dbus_interface=ACCESSIBLE, timeout=TIMEOUT)
    return bool(int(states[0]) & SHOWING)


def read(bus, service, path):
    proxy = bus.get_object(service, path, introspect=False)
    role = str(proxy.GetRoleName(dbus_interface=ACCESSIBLE, timeout=TIMEOUT))
    name = str(proxy.Get(ACCESSIBLE, "Name", dbus_interface="org.freedesktop.DBus.Properties", timeout=TIMEOUT))
    text = ""
    if role == "text":
        text = str(proxy.GetText(0, -1, dbus_interface="org.a11y.atspi.Text", timeout=TIMEOUT))
    return {
        "role": role,
        "name": name,
        "text": text,
        "children": [read(bus, s, p) for s, p in children(bus, service, path)],
    }


def listen(address):
    """Tells the programs, through the registry, that a screen reader hears name changes, and
    prints each as {"role", "name"} of the object that changed, until it is ended."""
    import dbus.mainloop.glib
    from gi.repository import GLib

    dbus.mainloop.glib.DBusGMainLoop(set_as_default=True)
    bus = dbus.bus.BusConnection(address)

    def changed(kind, _detail1, _detail2, _value, _application, sender=None, path=None):
        if str(kind) != "accessible-name":
            return
        try:
            proxy = bus.get_object(sender, path, introspect=False)
            role = str(proxy.GetRoleName(dbus_interface=ACCESSIBLE, timeout=TIMEOUT))
            name = str(proxy.Get(ACCESSIBLE, "Name", dbus_interface="org.freedesktop.DBus.Properties",
                                 timeout=TIMEOUT))
        except dbus.exceptions.DBusException:
            return
        print(json.dumps({"role": role, "name": name}), flush=True)

    bus.add_signal_receiver(changed, signal_name="PropertyChange", dbus_interface="org.a11y.atspi.Event.Object",
                            sender_keyword="sender", path_keyword="path")
    registry = bus.get_object("org.a11y.atspi.Registry", "/org/a11y/atspi/registry", introspect=False)
    # Qt's bridge reads the registered events by their D-Bus names.
    registry.RegisterEvent("Object:PropertyChange:AccessibleName", dbus_interface="org.a11y.atspi.Registry",
                           timeout=TIMEOUT)
    print("listening", flush=True)
    GLib.MainLoop().run()


def main(arguments):
    try:
        address = accessibility_bus(arguments[0])
        if len(arguments) == 1:
            print(address)
            return 0
        if arguments[1] == "--listen":
            listen(address)
            return 0
        bus = dbus.bus.BusConnection(address)
        for application in children(bus, "org.a11y.atspi.Registry", "/org/a11y/atspi/accessible/root"):
            for window in children(bus, *application):
                proxy = bus.get_object(*window, introspect=False)
                name = proxy.Get(ACCESSIBLE, "Name", dbus_interface="org.freedesktop.DBus.Properties", timeout=TIMEOUT)
                if str(name) == arguments[1] and showing(proxy):
                    print(json.dumps(read(bus, *window)))
                    return 0
    except dbus.exceptions.DBusException as error:
        print(error, file=sys.stderr)
    return 1


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
