#!/usr/bin/python3
"""A host of the measuring agent written without any of the project's code:
plain python3-dbus, following src/bus/PROTOCOL.md. On the bus given as the
first argument it has the launcher start an agent process of its own, handing
over the installation's registry hive (the second argument) and an offscreen
display; creates the agent there, reads and sets properties, checks the
errors, passes a context object of its own that the agent calls back while
Initialize waits, and checks that a second connection can neither use the
agent nor its process. Prints one line per check and exits 0 when every check
passed."""

import sys

import dbus
import dbus.lowlevel
import dbus.mainloop.glib
import dbus.service
from gi.repository import GLib

AUTOMATION = 'org.corvimo.Automation'
AUTOMATION_ERROR = 'org.corvimo.Automation.Error'
AGENT_BUS_NAME = 'org.corvimo.progid.corvimo.measure'
METHOD, GET, LET = 1, 2, 4

failures = []
checks = []


class AutomationError(Exception):
    """An error reply of the agent: its D-Bus name and, for automation
    errors, the number, source and description."""

    def __init__(self, name, args):
        Exception.__init__(self, name, *args)
        self.name = name
        self.description = args[0] if len(args) > 0 else ''
        self.number = int(args[1]) if len(args) > 1 else 0
        self.source = args[2] if len(args) > 2 else ''


def check(what, ok, detail=''):
    checks.append(what)
    print(('ok   ' if ok else 'FAIL ') + what + ('' if ok else ': ' + str(detail)))
    if not ok:
        failures.append(what)


def wait_for_reply(connection, message, timeout=60.0):
    """Sends a call and runs the main loop until its answer is in: incoming
    calls (the agent calling back our context) are served meanwhile, as the
    protocol asks of every host."""
    loop = GLib.MainLoop()
    replies = []

    def done(reply):
        replies.append(reply)
        loop.quit()

    connection.send_message_with_reply(message, done, timeout)
    if not replies:
        loop.run()
    reply = replies[0]
    if isinstance(reply, dbus.lowlevel.ErrorMessage):
        raise AutomationError(reply.get_error_name(), reply.get_args_list())
    return reply.get_args_list()


def invoke(connection, owner, path, member, kind, *args):
    message = dbus.lowlevel.MethodCallMessage(owner, path, AUTOMATION, 'Invoke')
    message.append(member, kind, dbus.Array(args, signature='v'), signature='siav')
    result, changed = wait_for_reply(connection, message)
    return result


def error_of(call):
    try:
        call()
    except AutomationError as e:
        return e
    return None


def empty():
    """Empty, as the protocol writes it: the tagged struct (0, <y 0>)."""
    return dbus.Struct((dbus.Byte(0), dbus.Byte(0, variant_level=1)), signature='yv', variant_level=1)


class Context(dbus.service.Object):
    """The host's context, as far as the agent's Initialize asks it: session
    properties, the language and error events. Every other member answers
    Empty."""

    def __init__(self, connection, path):
        dbus.service.Object.__init__(self, connection, path)
        self.calls = []

    @dbus.service.method(AUTOMATION, in_signature='siav', out_signature='va(iv)')
    def Invoke(self, member, kind, arguments):
        self.calls.append(str(member))
        if member.lower() == 'sessionproperty':
            return dbus.Boolean(False, variant_level=1), dbus.Array([], signature='(iv)')
        if member.lower() == 'language':
            return dbus.Int32(1033, variant_level=1), dbus.Array([], signature='(iv)')
        return empty(), dbus.Array([], signature='(iv)')

    @dbus.service.method(AUTOMATION, in_signature='u', out_signature='')
    def Release(self, count):
        pass


def main(address, registry):
    dbus.mainloop.glib.DBusGMainLoop(set_as_default=True)
    bus = dbus.bus.BusConnection(address)

    # The launcher starts an agent process for this client, with its
    # installation and display; the agent is created there.
    start = dbus.lowlevel.MethodCallMessage(AGENT_BUS_NAME, '/org/corvimo/Launcher', 'org.corvimo.Launcher', 'Start')
    start.append('Corvimo.Measure', dbus.Dictionary({'CORVIMO_REGISTRY': registry, 'QT_QPA_PLATFORM': 'offscreen'},
                                                   signature='ss'), signature='sa{ss}')
    process, = wait_for_reply(bus, start)
    create = dbus.lowlevel.MethodCallMessage(process, '/org/corvimo/Factory', 'org.corvimo.Factory', 'CreateObject')
    create.append('Corvimo.Measure', signature='s')
    (owner, path), = wait_for_reply(bus, create)
    check('the agent lives in the process the launcher named', owner == process, (owner, process))

    def on_agent(member, kind, *args):
        return invoke(bus, owner, path, member, kind, *args)

    name = on_agent('Name', GET)
    check('Name reads "Corvimo"', name == 'Corvimo' and isinstance(name, dbus.String), repr(name))

    on_agent('Mode', LET, dbus.Int16(1))
    mode = on_agent('Mode', GET)
    check('Mode set to 1 reads 1 as a 16-bit Integer', mode == 1 and isinstance(mode, dbus.Int16), repr(mode))

    # The feature command library holds Offset; the agent creates it on first use.
    library_owner, library_path = on_agent('Kestor', GET)
    check('Kestor is an object of the agent', library_owner == owner, library_owner)
    on_agent('Offset', LET, dbus.Double(12.5))
    offset = on_agent('Offset', GET)
    check('Offset set to 12.5 reads 12.5', offset == 12.5 and isinstance(offset, dbus.Double), repr(offset))
    bus.get_object(library_owner, library_path, introspect=False).Release(
        dbus.UInt32(1), dbus_interface=AUTOMATION, signature='u', ignore_reply=True)

    e = error_of(lambda: on_agent('NoSuchMember', METHOD))
    check('an unknown member raises automation error 438',
          e is not None and e.name == AUTOMATION_ERROR and e.number == 438 and e.source != '',
          e and (e.name, e.number, e.source))

    second = dbus.bus.BusConnection(address)
    e = error_of(lambda: invoke(second, owner, path, 'Mode', LET, dbus.Int16(0)))
    check('a second connection finds no object there',
          e is not None and e.name == 'org.freedesktop.DBus.Error.UnknownObject', e and e.name)
    theirs = dbus.lowlevel.MethodCallMessage(process, '/org/corvimo/Factory', 'org.corvimo.Factory', 'CreateObject')
    theirs.append('Corvimo.Measure', signature='s')
    e = error_of(lambda: wait_for_reply(second, theirs))
    check('a second connection finds no factory in our agent process',
          e is not None and e.name == 'org.freedesktop.DBus.Error.UnknownObject', e and e.name)
    check('the refused call changed nothing', on_agent('Mode', GET) == 1)

    # A context of our own: the agent calls it back while Initialize waits.
    context = Context(bus, '/org/example/Context')
    reference = dbus.Struct((bus.get_unique_name(), dbus.ObjectPath('/org/example/Context')), signature='so')
    ready = on_agent('Initialize', METHOD, reference, dbus.String('CIRCLE'))
    check('Initialize with our own context answers a Boolean', isinstance(ready, dbus.Boolean), repr(ready))
    check('the agent called our context back during Initialize',
          context.calls.count('SessionProperty') >= 2, context.calls)

    on_agent('Terminate', METHOD)
    bus.get_object(owner, path, introspect=False).Release(
        dbus.UInt32(1), dbus_interface=AUTOMATION, signature='u', ignore_reply=True)
    bus.flush()
    print('%d passed, %d failed' % (len(checks) - len(failures), len(failures)))
    return 1 if failures else 0


if __name__ == '__main__':
    sys.exit(main(sys.argv[1], sys.argv[2]))
