"""The window as a screen reader sees it, through the AT-SPI bus (pyatspi):
the roles and names of its controls, the gauge's value, and the result
line's change, heard as an event when a run ends. Run by
accessibility-test.sh, on Xvfb, in a D-Bus session of its own, with the
window program already started in a folder of three files."""

import sys
import time

import pyatspi
from gi.repository import GLib


def fail(message):
    print("FAIL: " + message)
    sys.exit(1)


def application():
    for _ in range(100):
        for app in pyatspi.Registry.getDesktop(0):
            if app is not None and app.name == "kolbrant":
                return app
        time.sleep(0.1)
    fail("the window program never reached the accessibility bus")


def controls(frame):
    return [(child.getRoleName(), child.name, child) for child in frame if child is not None]


app = application()
frames = [child for child in app if child is not None and child.getRoleName() == "frame"]
if len(frames) != 1 or frames[0].name != "Vemarik - Kolbrant v0.3":
    fail("no frame named as the window: %r" % [(c.getRoleName(), c.name) for c in app])
frame = frames[0]
found = controls(frame)
roles = {name: role for role, name, _ in found}
expected = {
    "Prohledáno: 0 / 3          ": "label",
    "Prohledané soubory": "progress bar",
    "Složky": "tree",
    "Soubory": "list",
    "Go!": "push button",
}
for name, role in expected.items():
    if roles.get(name) != role:
        fail("%r is %r, not a %s; the window holds %r" % (name, roles.get(name), role,
                                                           [(r, n) for r, n, _ in found]))
if "filler" in roles.values():
    fail("a control with no role: %r" % [(r, n) for r, n, _ in found])
gauge = next(node for role, _, node in found if role == "progress bar")
value = gauge.queryValue()
if (value.currentValue, value.maximumValue) != (0, 3):
    fail("the gauge's value is %s of %s" % (value.currentValue, value.maximumValue))

# The result line's change is told to the bus when "Go!" has run.
heard = []


def on_name(event):
    if event.source is not None and event.source.getRoleName() == "label":
        heard.append(event.source.name)


pyatspi.Registry.registerEventListener(on_name, "object:property-change:accessible-name")
button = next(node for role, name, node in found if name == "Go!")
action = button.queryAction()
press = next(i for i in range(action.nActions) if action.getName(i) in ("Press", "press", "click"))
action.doAction(press)
deadline = time.time() + 10
context = GLib.MainContext.default()
while time.time() < deadline and not any(text.startswith("Nalezeno: 2") for text in heard):
    context.iteration(False)
    time.sleep(0.02)
pyatspi.Registry.deregisterEventListener(on_name, "object:property-change:accessible-name")
if not any(text.startswith("Nalezeno: 2") for text in heard):
    fail("no change of the result line was heard; heard %r" % heard)
if gauge.queryValue().currentValue != 3:
    fail("after the run the gauge's value is %s" % gauge.queryValue().currentValue)
print("PASS: roles, names, the gauge's value and the result line's change")
