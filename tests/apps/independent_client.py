#!/usr/bin/python3
"""A host of the measuring agent written without any of the project's code:
plain python3-dbus, following src/bus/PROTOCOL.md. It creates an agent on the
bus given as the first argument, reads and sets properties, checks the
errors, and that a second connection may not use the agent. Prints one line
per check and exits 0 when every check passed."""

import sys

import dbus
import dbus.lowlevel

AUTOMATION = 'org.corvimo.Automation'
AUTOMATION_ERROR = 'org.corvimo.Automation.Error'
METHOD, GET, LET = 1, 2, 4

failures = []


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
    print(('ok   ' if ok else 'FAIL ') + what + ('' if ok else ': ' + str(detail)))
    if not ok:
        failures.append(what)


def invoke(connection, owner, path, member, kind, *args):
    """Invoke through the low-level API: the blocking proxy call keeps only the
    text of an error reply, and the number and source are the arguments
    after it."""
    message = dbus.lowlevel.MethodCallMessage(owner, path, AUTOMATION, 'Invoke')
    message.append(member, kind, dbus.Array(args, signature='v'), signature='siav')
    replies = []
    pending = connection.send_message_with_reply(message, replies.append, 30.0, require_main_loop=False)
    pending.block()
    reply = replies[0]
    if isinstance(reply, dbus.lowlevel.ErrorMessage):
        raise AutomationError(reply.get_error_name(), reply.get_args_list())
    result, changed = reply.get_args_list()
    return result


def error_of(call):
    try:
        call()
    except AutomationError as e:
        return e
    return None


def main(address):
    bus = dbus.bus.BusConnection(address)
    factory = bus.get_object('org.corvimo.progid.corvimo.measure', '/org/corvimo/Factory', introspect=False)
    owner, path = factory.CreateObject('Corvimo.Measure', dbus_interface='org.corvimo.Factory', signature='s')
    agent = bus.get_object(owner, path, introspect=False)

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
        dbus.UInt32(1), dbus_interface=AUTOMATION, signature='u')

    e = error_of(lambda: on_agent('NoSuchMember', METHOD))
    check('an unknown member raises automation error 438',
          e is not None and e.name == AUTOMATION_ERROR and e.number == 438 and e.source != '',
          e and (e.name, e.number, e.source))

    second = dbus.bus.BusConnection(address)
    e = error_of(lambda: invoke(second, owner, path, 'Mode', LET, dbus.Int16(0)))
    check('a second connection is refused',
          e is not None and e.name == 'org.freedesktop.DBus.Error.AccessDenied', e and e.name)
    check('the refused call changed nothing', on_agent('Mode', GET) == 1)

    on_agent('Terminate', METHOD)
    agent.Release(dbus.UInt32(1), dbus_interface=AUTOMATION, signature='u')
    print('%d passed, %d failed' % (7 - len(failures), len(failures)))
    return 1 if failures else 0


if __name__ == '__main__':
    sys.exit(main(sys.argv[1]))
