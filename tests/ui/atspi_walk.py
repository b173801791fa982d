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


def focused_box(app):
    for node in nodes(app):
        if node.getRoleName() in BOXES and node.getState().contains(pyatspi.STATE_FOCUSED):
            return node.name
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
time.sleep(0.3)
heard = []
for _ in range(14):
    subprocess.run(["xdotool", "key", "Tab"])
    time.sleep(0.15)
    name = focused_box(app)
    if name and name not in heard:
        heard.append(name)
print("Tab reaches:", heard)
if not {"Kaynak", "Hedef", "Eski", "Yeni"} <= set(heard):
    sys.exit("the Tab walk missed a box")
