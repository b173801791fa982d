"""What a screen reader hears: every edit box of the window by its name
through AT-SPI, and the boxes that a walk with Tab reaches."""
import subprocess
import sys
import time

import pyatspi

EXPECTED = {"Kaynak", "Hedef", "Sifre 1", "Sifre 2", "Sifre 3", "Tekrar Sifre 1",
            "Tekrar Sifre 2", "Tekrar Sifre 3", "Eski", "Yeni"}
BOXES = ("text", "password text")


def find_app():
    desktop = pyatspi.Registry.getDesktop(0)
    for _ in range(100):
        for i in range(desktop.childCount):
            app = desktop.getChildAtIndex(i)
            if app is not None and "zelvo" in (app.name or "").lower():
                return app
        time.sleep(0.1)
    return None


def nodes(node):
    yield node
    for i in range(node.childCount):
        child = node.getChildAtIndex(i)
        if child is not None:
            yield from nodes(child)


def focused(app):
    """What has the keyboard focus, as (role, name, x, y): two controls with
    the same role and name are told apart by their place. A page tab keeps
    its focused state whatever has the focus, so it does not count."""
    found = None
    for node in nodes(app):
        role = node.getRoleName()
        if role not in ("page tab", "filler") and node.getState().contains(pyatspi.STATE_FOCUSED):
            extents = node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
            found = (role, node.name, extents.x, extents.y)
    return found


def focus_after_tab(app, before):
    """What has the focus once a Tab has moved it away from `before`."""
    subprocess.run(["xdotool", "key", "Tab"])
    for _ in range(400):
        now = focused(app)
        if now is not None and now != before:
            return now
        time.sleep(0.025)
    return None


app = find_app()
if app is None:
    sys.exit("the program did not show up on the accessibility bus")
names = [node.name for node in nodes(app) if node.getRoleName() in BOXES]
if sorted(names) != sorted(EXPECTED):
    sys.exit(f"boxes heard: {names}")
# No button is named after the group it sits in (the two small buttons
# have no caption, and no name).
buttons = [node.name for node in nodes(app) if node.getRoleName() == "push button"]
print("buttons heard:", buttons)
if "Karakter Belirleyin" in buttons:
    sys.exit("a button is named after its group")

window = subprocess.run(["xdotool", "search", "--name", "Zelvo"], capture_output=True,
                        text=True).stdout.split()[0]
subprocess.run(["xdotool", "windowactivate", window], stderr=subprocess.DEVNULL)
# Keys go to the window once it is active and a control has the focus.
at = None
for _ in range(400):
    frame = app.getChildAtIndex(0)
    if frame is not None and frame.getState().contains(pyatspi.STATE_ACTIVE):
        at = focused(app)
        if at is not None:
            break
    time.sleep(0.025)
else:
    sys.exit("the window did not become active")
heard = []
for _ in range(14):
    at = focus_after_tab(app, at)
    if at is None:
        sys.exit("a Tab did not move the focus")
    role, name = at[0], at[1]
    if role in BOXES and name not in heard:
        heard.append(name)
print("Tab reaches:", heard)
if not {"Kaynak", "Hedef", "Eski", "Yeni"} <= set(heard):
    sys.exit("the Tab walk missed a box")
