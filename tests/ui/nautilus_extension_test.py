"""The Files (Nautilus) extension, run against stand-ins for the modules
of Files that it is handed, with GLib's own Gio: one local file gives one
menu item that starts the window on that file (its name's bytes as they
are), and the window, once it has ended, is left neither running nor as
a zombie of the file manager; several files, a folder, a remote file or
one without a local path give none.
    nautilus_extension_test.py EXTENSION     (77: python3-gi is missing)"""

import importlib.util
import os
import stat
import sys
import tempfile
import time
import types

try:
    from gi.repository import Gio
except ImportError:
    print("python3-gi is missing")
    sys.exit(77)


class MenuItem:
    def __init__(self, name, label, icon):
        self.name, self.label, self.icon = name, label, icon
        self.handlers = []

    def connect(self, signal, handler, *data):
        self.handlers.append((signal, handler, data))


class File:
    def __init__(self, path, folder=False, scheme="file"):
        self.path, self.folder, self.scheme = path, folder, scheme

    def is_directory(self):
        return self.folder

    def get_uri_scheme(self):
        return self.scheme

    def get_location(self):
        return types.SimpleNamespace(get_path=lambda: self.path)


nautilus = types.SimpleNamespace(MenuProvider=object, MenuItem=MenuItem)
gobject = types.SimpleNamespace(GObject=type("GObject", (), {}))
sys.modules["gi.repository"] = types.SimpleNamespace(GObject=gobject, Nautilus=nautilus, Gio=Gio)

found = importlib.util.spec_from_file_location("zelvo_encoder_extension", sys.argv[1])
extension = importlib.util.module_from_spec(found)
found.loader.exec_module(extension)
menu = extension.ZelvoEncoderMenu()

failures = 0
passes = 0


def check(what, held):
    global failures, passes
    if held:
        passes += 1
    else:
        print("FAIL:", what)
        failures += 1


def gone(pid):
    """True once the process has ended and been reaped by its parent."""
    try:
        os.kill(pid, 0)
    except ProcessLookupError:
        return True
    return False


def wait_for(held, seconds=30):
    deadline = time.monotonic() + seconds
    while not held():
        if time.monotonic() > deadline:
            return False
        time.sleep(0.02)
    return True


# The window is a script on PATH that writes down its pid and its
# arguments, byte for byte, and ends at once.
work = tempfile.TemporaryDirectory()
program = os.path.join(work.name, "zelvo-encoder")
said = os.path.join(work.name, "said")
with open(program, "w") as script:
    script.write('#!/bin/sh\n{ echo $$; printf "%%s\\n" "$@"; } > "%s.part"\nmv "%s.part" "%s"\n'
                 % (said, said, said))
os.chmod(program, stat.S_IRWXU)
os.environ["PATH"] = work.name + os.pathsep + os.environ.get("PATH", "")

# Files hands a path as the system's bytes, decoded as Python decodes
# names: a name that is not UTF-8 keeps its bytes as surrogates.
one = File(os.fsdecode(b"/home/u/rapor \xe7.pdf"))
for arguments in ((one,), ("window", [one])):  # both APIs
    files = arguments[-1] if isinstance(arguments[-1], list) else [arguments[-1]]
    items = menu.get_file_items(*arguments[:-1], files)
    check("one file gives one item", len(items) == 1)
    check("its label", items[0].label in ("Encode with Zelvo's Encoder",
                                            "Zelvo's Encoder ile \u015fifrele"))
    signal, handler, data = items[0].handlers[0]
    check("the item is activated", signal == "activate")
    if os.path.exists(said):
        os.unlink(said)
    handler(items[0], *data)
    check("the window is started", wait_for(lambda: os.path.exists(said)))
    with open(said, "rb") as lines:
        pid, *argv = lines.read().split(b"\n")[:-1]
    check("it opens the window on that file, its bytes as they are",
          argv == [b"--", b"/home/u/rapor \xe7.pdf"])
    check("the ended window is reaped, not left a zombie of Files",
          wait_for(lambda: gone(int(pid))))
try:
    os.waitpid(-1, os.WNOHANG)
    check("no child of Files is left", False)
except ChildProcessError:
    check("no child of Files is left", True)

check("two files give none", menu.get_file_items([one, File("/b")]) == [])
check("a folder gives none", menu.get_file_items([File("/d", folder=True)]) == [])
check("a remote file gives none", menu.get_file_items([File("/r", scheme="sftp")]) == [])
try:
    check("a file without a local path gives none", menu.get_file_items([File(None)]) == [])
except TypeError as error:
    check("a file without a local path gives none (TypeError: %s)" % error, False)
print("%d passed, %d failed" % (passes, failures))
sys.exit(1 if failures else 0)
