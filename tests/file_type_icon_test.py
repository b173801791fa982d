"""The .zvx type's icon, as the window's package installs it: every icon
name of the MIME type is an installed icon at each size it is drawn in,
in folders that the hicolor theme reads; and GTK, which GNOME Files and
Nemo draw with, finds the type's own icon for a .zvx file under a theme
that has a generic file icon of its own (Adwaita), at every size the file
managers ask for, where a theme's generic icon once won.
    file_type_icon_test.py BUILD_DIR     (77: GTK or Adwaita is missing)"""

import os
import struct
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ElementTree

TYPE = "application/x-zelvo-encoded"
PNG_SIZES = (16, 24, 32, 48, 64, 128, 256)
# Files' list and grid views and Nemo's zoom levels.
DRAWN_SIZES = (16, 24, 32, 48, 64, 96, 128, 256)


def gtk_lookup(version, themes):
    """Run in a process of its own (one GTK version a process): prints
    the file GTK picks for the type at each size under each theme."""
    import gi

    gi.require_version("Gtk", version)
    from gi.repository import Gio, Gtk

    icon = Gio.content_type_get_icon(TYPE)
    guessed = Gio.content_type_guess("report.pdf.zvx", None)[0]
    print("type\t%s" % guessed)
    for theme_name in themes:
        theme = Gtk.IconTheme.new()
        if version == "3.0":
            theme.set_custom_theme(theme_name)
        else:
            theme.set_theme_name(theme_name)
        for size in DRAWN_SIZES:
            if version == "3.0":
                found = theme.lookup_by_gicon(icon, size, 0)
                path = found.get_filename() if found else None
            else:
                found = theme.lookup_by_gicon(icon, size, 1, Gtk.TextDirection.NONE, 0)
                path = found.get_file().get_path() if found and found.get_file() else None
            print("icon\t%s\t%d\t%s" % (theme_name, size, path))


def png_size(path):
    with open(path, "rb") as png:
        head = png.read(24)
    if head[:8] != b"\x89PNG\r\n\x1a\n" or head[12:16] != b"IHDR":
        return None
    return struct.unpack(">II", head[16:24])


def hicolor_folders():
    """The folders the hicolor theme reads, from its index.theme."""
    index = "/usr/share/icons/hicolor/index.theme"
    if not os.path.exists(index):
        return None
    for line in open(index, encoding="utf-8"):
        if line.startswith("Directories="):
            return set(line.split("=", 1)[1].strip().strip(",").split(","))
    return None


def main():
    if len(sys.argv) == 4 and sys.argv[1] == "--lookup":
        gtk_lookup(sys.argv[2], sys.argv[3].split(","))
        return 0
    build = sys.argv[1]
    failures = []
    work = tempfile.TemporaryDirectory()
    stage = os.path.join(work.name, "stage")
    subprocess.run(["cmake", "--install", build, "--prefix", "/usr", "--component", "encoder"],
                   env=dict(os.environ, DESTDIR=stage), check=True, stdout=subprocess.DEVNULL)
    share = os.path.join(stage, "usr", "share")
    hicolor = os.path.join(share, "icons", "hicolor")

    definition = ElementTree.parse(os.path.join(share, "mime", "packages", "zelvo-encoder.xml"))
    ns = {"m": "http://www.freedesktop.org/standards/shared-mime-info"}
    kind = definition.find("m:mime-type[@type='%s']" % TYPE, ns)
    names = {element.get("name") for tag in ("icon", "generic-icon")
             for element in kind.findall("m:" + tag, ns)}
    names.add(TYPE.replace("/", "-"))  # the name every toolkit tries first
    theme_folders = hicolor_folders()
    for name in sorted(names):
        for size in PNG_SIZES:
            folder = "%dx%d/mimetypes" % (size, size)
            path = os.path.join(hicolor, folder, name + ".png")
            if not os.path.exists(path):
                failures.append("no %s" % os.path.relpath(path, stage))
            elif png_size(path) != (size, size):
                failures.append("%s is %s, not %dx%d" % (path, png_size(path), size, size))
            if theme_folders is not None and folder not in theme_folders:
                failures.append("hicolor does not read %s" % folder)
        if not os.path.exists(os.path.join(hicolor, "scalable", "mimetypes", name + ".svg")):
            failures.append("no scalable %s.svg" % name)

    # GTK reads the type's icon names from the MIME database of the data
    # folders, and the icons from their themes: only the staged ones and
    # the system's, none of the user's.
    subprocess.run(["update-mime-database", os.path.join(share, "mime")], check=True,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    home = os.path.join(work.name, "home")
    os.mkdir(home)
    environment = dict(os.environ, XDG_DATA_DIRS=share + ":/usr/share", HOME=home,
                       XDG_DATA_HOME=os.path.join(home, "data"),
                       XDG_CACHE_HOME=os.path.join(home, "cache"))
    environment.pop("DISPLAY", None)
    environment.pop("WAYLAND_DISPLAY", None)
    themes = [theme for theme in sorted(os.listdir("/usr/share/icons"))
              if any(os.path.exists(os.path.join(root, "application-x-generic" + suffix))
                     for root, _, _ in os.walk(os.path.join("/usr/share/icons", theme))
                     for suffix in (".png", ".svg"))]
    tried = []
    if "Adwaita" in themes:
        for version in ("3.0", "4.0"):
            run = subprocess.run(["/usr/bin/python3", __file__, "--lookup", version,
                                  ",".join(themes)],
                                 env=environment, capture_output=True, text=True)
            if run.returncode != 0:
                print("GTK %s not tried: %s" % (version, run.stderr.strip().splitlines()[-1:]))
                continue
            tried.append(version)
            for line in run.stdout.splitlines():
                fields = line.split("\t")
                if fields[0] == "type" and fields[1] != TYPE:
                    failures.append("GTK %s takes a .zvx file for %s" % (version, fields[1]))
                if fields[0] == "icon" and not fields[3].startswith(hicolor + os.sep):
                    failures.append("GTK %s draws %s for a .zvx file at %s under %s"
                                    % (version, fields[3], fields[2], fields[1]))
    for failure in failures:
        print("FAIL:", failure)
    if failures:
        return 1
    if not tried:
        print("GTK (python3-gi, gir1.2-gtk-3.0 or 4.0) or Adwaita is missing: not tried")
        return 77
    print("the type's icon is found, GTK %s, themes %s" % (" and ".join(tried), ", ".join(themes)))
    return 0


if __name__ == "__main__":
    sys.exit(main())
