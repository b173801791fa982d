"""The Files (Nautilus) extension, run against stand-ins for the modules
that Files hands it: one local file gives one menu item that opens the
window on that file; several files, a folder or a remote file give none.
    nautilus_extension_test.py EXTENSION"""

import importlib.util
import subprocess
import sys
import types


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
sys.modules["gi"] = types.ModuleType("gi")
sys.modules["gi.repository"] = types.SimpleNamespace(GObject=gobject, Nautilus=nautilus)

found = importlib.util.spec_from_file_location("zelvo_encoder_extension", sys.argv[1])
extension = importlib.util.module_from_spec(found)
found.loader.exec_module(extension)
menu = extension.ZelvoEncoderMenu()

started = []
subprocess.Popen = lambda arguments: started.append(arguments)
failures = 0
passes = 0


def check(what, held):
    global failures, passes
    if held:
        passes += 1
    else:
        print("FAIL:", what)
        failures += 1


one = File("/home/u/rapor \u00e7.pdf")
for arguments in ((one,), ("window", [one])):  # both APIs
    files = arguments[-1] if isinstance(arguments[-1], list) else [arguments[-1]]
    items = menu.get_file_items(*arguments[:-1], files)
    check("one file gives one item", len(items) == 1)
    check("its label", items[0].label in ("Encode with Zelvo's Encoder",
                                            "Zelvo's Encoder ile \u015fifrele"))
    signal, handler, data = items[0].handlers[0]
    handler(items[0], *data)
    check("it opens the window on that file",
          signal == "activate" and started[-1] == ["zelvo-encoder", "--", one.path])
check("two files give none", menu.get_file_items([one, File("/b")]) == [])
check("a folder gives none", menu.get_file_items([File("/d", folder=True)]) == [])
check("a remote file gives none", menu.get_file_items([File("/r", scheme="sftp")]) == [])
print("%d passed, %d failed" % (passes, failures))
sys.exit(1 if failures else 0)
