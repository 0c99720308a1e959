#!/usr/bin/python3
"""A stand-in for the desktop portal's file chooser on a private session bus.

Owns org.freedesktop.portal.Desktop and serves
org.freedesktop.portal.FileChooser.OpenFile on /org/freedesktop/portal/desktop.
Each call appends one JSON line to --log (title, filters and the caller's
handle token) and then does what the first word of --answer says:

  uri PATH   Response 0 with {"uris": [file:// URI of PATH]} (PATH: raw bytes)
  cancel     Response 1
  vanish     accepts the request, then leaves the bus without an answer
  hang       accepts the request and never answers

The Response signal goes out before the method's reply, so a caller that
subscribes only after its call returns misses it. Writes "ready" to standard
error once it owns its name.

  /usr/bin/python3 fake_portal.py --answer FILE --log FILE
"""
import argparse
import json
import sys
import urllib.parse

import gi

gi.require_version("Gio", "2.0")
from gi.repository import Gio, GLib  # noqa: E402

INTERFACE_XML = """
<node>
  <interface name="org.freedesktop.portal.FileChooser">
    <method name="OpenFile">
      <arg type="s" name="parent_window" direction="in"/>
      <arg type="s" name="title" direction="in"/>
      <arg type="a{sv}" name="options" direction="in"/>
      <arg type="o" name="handle" direction="out"/>
    </method>
    <property name="version" type="u" access="read"/>
  </interface>
  <interface name="org.freedesktop.portal.Request">
    <method name="Close"/>
  </interface>
</node>
"""

BUS_NAME = "org.freedesktop.portal.Desktop"
OBJECT_PATH = "/org/freedesktop/portal/desktop"


def request_path(sender, token):
    return "%s/request/%s/%s" % (OBJECT_PATH, sender[1:].replace(".", "_"), token)


class FakePortal:
    def __init__(self, answer_path, log_path, loop):
        self.answer_path = answer_path
        self.log_path = log_path
        self.loop = loop
        self.node = Gio.DBusNodeInfo.new_for_xml(INTERFACE_XML)
        self.connection = None
        self.requests = []

    def on_bus(self, connection, _name):
        self.connection = connection
        connection.register_object(OBJECT_PATH, self.node.interfaces[0], self.on_call,
                                   self.on_get, None)

    def on_name(self, _connection, _name):
        sys.stderr.write("ready\n")
        sys.stderr.flush()

    def on_lost(self, _connection, _name):
        self.loop.quit()

    def on_get(self, _connection, _sender, _path, _interface, prop):
        return GLib.Variant("u", 3) if prop == "version" else None

    def answer(self):
        with open(self.answer_path, "rb") as f:
            words = f.read().rstrip(b"\n").split(b" ", 1)
        return words[0].decode(), words[1] if len(words) > 1 else b""

    def on_call(self, connection, sender, _path, _interface, method, params, invocation):
        parent, title, options = params.unpack()
        token = options.get("handle_token", "t")
        handle = request_path(sender, token)
        with open(self.log_path, "a") as log:
            log.write(json.dumps({"method": method, "title": title, "token": token,
                                  "filters": options.get("filters"),
                                  "multiple": options.get("multiple")}) + "\n")
        # Keep the request object alive: Close is called on it on cancel.
        self.requests.append(connection.register_object(
            handle, self.node.interfaces[1], lambda *a: a[-1].return_value(None), None, None))
        kind, arg = self.answer()
        if kind == "uri":
            uri = "file://" + urllib.parse.quote(arg)
            self.respond(connection, sender, handle, 0, {"uris": GLib.Variant("as", [uri])})
        elif kind == "cancel":
            self.respond(connection, sender, handle, 1, {})
        invocation.return_value(GLib.Variant("(o)", (handle,)))
        if kind == "vanish":
            # Off the bus once the reply has left: the program sees the
            # request taken, then the portal gone.
            connection.flush_sync(None)
            self.loop.quit()

    def respond(self, connection, sender, handle, code, results):
        connection.emit_signal(sender, handle, "org.freedesktop.portal.Request", "Response",
                               GLib.Variant("(ua{sv})", (code, results)))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--answer", required=True)
    parser.add_argument("--log", required=True)
    args = parser.parse_args()
    loop = GLib.MainLoop()
    portal = FakePortal(args.answer, args.log, loop)
    Gio.bus_own_name(Gio.BusType.SESSION, BUS_NAME, Gio.BusNameOwnerFlags.NONE, portal.on_bus,
                     portal.on_name, portal.on_lost)
    loop.run()
    return 0


if __name__ == "__main__":
    sys.exit(main())
