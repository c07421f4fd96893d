"""Reads the running player over AT-SPI as a screen reader would, and checks what it finds.

    accessibility_client.py PID

The main window and its controls by role and name, the track bar's range; the About button pressed
through its action shows the About window with its links; Play pressed through its action plays the
opened song, and the track bar announces its moving value while the clock announces its new times.
"""
import sys
import warnings

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi, GLib  # noqa: E402

# The interface getters that Debian 12's libatspi marks deprecated are the ones its Python binding serves.
warnings.filterwarnings("ignore", category=DeprecationWarning)


def fail(message):
    print("FAIL: " + message, file=sys.stderr)
    sys.exit(1)


def wait_for(what, find, seconds=10):
    deadline = GLib.get_monotonic_time() + seconds * 1000000
    while GLib.get_monotonic_time() < deadline:
        found = find()
        if found:
            return found
        run_loop(0.1)
    fail("no " + what)


def run_loop(seconds):
    loop = GLib.MainLoop()
    GLib.timeout_add(int(seconds * 1000), loop.quit)
    loop.run()


def application(pid):
    desktop = Atspi.get_desktop(0)
    for i in range(desktop.get_child_count()):
        app = desktop.get_child_at_index(i)
        if app is not None and app.get_process_id() == pid:
            return app
    return None


def descendants(node):
    for i in range(node.get_child_count()):
        child = node.get_child_at_index(i)
        if child is not None:
            yield child
            yield from descendants(child)


def showing(node):
    return node.get_state_set().contains(Atspi.StateType.SHOWING)


def window(app, name):
    for i in range(app.get_child_count()):
        child = app.get_child_at_index(i)
        if child is not None and child.get_name() == name and showing(child):
            return child
    return None


def by_role(node, role):
    return {child.get_name(): child for child in descendants(node) if child.get_role() == role}


def press(node):
    actions = node.get_action_iface()
    if actions is None:
        fail(node.get_name() + " has no actions")
    names = [actions.get_action_name(i).lower() for i in range(actions.get_n_actions())]
    if "press" not in names:
        fail("%s offers %s, no press" % (node.get_name(), names))
    actions.do_action(names.index("press"))


def expect_controls(window_node, role, names):
    found = by_role(window_node, role)
    missing = [name for name in names if name not in found]
    if missing:
        fail("%s: no %s %s among %s" % (window_node.get_name(), role.value_nick, missing, sorted(found)))
    return found


def main():
    pid = int(sys.argv[1])
    app = wait_for("application over AT-SPI", lambda: application(pid))
    main_window = wait_for("main window 'Orrelin'", lambda: window(app, "Orrelin"))
    if main_window.get_role() not in (Atspi.Role.WINDOW, Atspi.Role.FRAME):
        fail("the main window's role is " + main_window.get_role_name())

    buttons = expect_controls(main_window, Atspi.Role.PUSH_BUTTON, ["Play", "Stop", "Open", "About"])
    expect_controls(main_window, Atspi.Role.LABEL, ["E2E Title", "E2E Artist", "E2E Album", "Genre:Rock",
                                                    "E2E comment", "Orrelin"])
    sliders = list(by_role(main_window, Atspi.Role.SLIDER).values())
    if len(sliders) != 1:
        fail("sliders: %d" % len(sliders))
    value = sliders[0].get_value_iface()
    if (value.get_minimum_value(), value.get_maximum_value()) != (0, 99999):
        fail("the slider's range is %s..%s" % (value.get_minimum_value(), value.get_maximum_value()))
    print("-- the main window: push buttons, labels with the tag, a slider over 0..99999")

    press(buttons["About"])
    about = wait_for("About window after pressing About", lambda: window(app, "About"))
    links = expect_controls(about, Atspi.Role.LINK, ["Email: orrelin@example.org",
                                                     "Internet: https://example.org/orrelin/"])
    expect_controls(about, Atspi.Role.LABEL, ["Orrelin", "Version 1"])
    ok = expect_controls(about, Atspi.Role.PUSH_BUTTON, ["OK"])["OK"]
    for link in links.values():
        if link.get_action_iface() is None:
            fail(link.get_name() + " cannot be followed")
    print("-- About pressed: the About window with its links, labels and OK")
    press(ok)
    wait_for("About window hidden after pressing OK", lambda: window(app, "About") is None)
    print("-- OK pressed: the About window hidden")

    values, times = [], set()

    def heard(event):
        if event.type.startswith("object:property-change:accessible-value") or event.type == "object:value-changed":
            values.append(event.source.get_value_iface().get_current_value())
        elif event.type.startswith("object:property-change:accessible-name") and ":" in (event.source.get_name() or ""):
            times.add(event.source.get_name())

    listener = Atspi.EventListener.new(heard)
    for kind in ("object:property-change:accessible-value", "object:value-changed",
                 "object:property-change:accessible-name"):
        listener.register(kind)
    run_loop(0.5)  # the player learns of the new listeners
    press(buttons["Play"])
    run_loop(2.5)
    # The values follow what is heard, which may step back once the sound server tells its delay.
    if len(set(values)) < 3 or max(values) <= values[0]:
        fail("the slider announced %s while playing" % values)
    if not times:
        fail("the clock announced no new time")
    print("-- Play pressed: the slider announced %d values up to %d; the clock %d times" %
          (len(values), max(values), len(times)))


main()
