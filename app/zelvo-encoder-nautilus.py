"""Files (Nautilus): "Encode with Zelvo's Encoder" on one selected file."""

import locale
import os

from gi.repository import Gio, GObject, Nautilus


def _label():
    language = (locale.getlocale(locale.LC_MESSAGES)[0] or os.environ.get("LANG", ""))
    if language.startswith("tr"):
        return "Zelvo's Encoder ile şifrele"
    return "Encode with Zelvo's Encoder"


class ZelvoEncoderMenu(GObject.GObject, Nautilus.MenuProvider):
    # Files 43 passes (window, files), later ones (files) alone.
    def get_file_items(self, *arguments):
        files = arguments[-1]
        if len(files) != 1:
            return []
        chosen = files[0]
        if chosen.is_directory() or chosen.get_uri_scheme() != "file":
            return []
        # The path's own bytes: a name that is not UTF-8 still names the
        # file. A file without a local path has nothing for the window.
        path = chosen.get_location().get_path()
        if path is None:
            return []
        item = Nautilus.MenuItem(
            name="ZelvoEncoder::encode", label=_label(), icon="zelvo-encoder")
        item.connect("activate", self._open, path)
        return [item]

    @staticmethod
    def _open(_item, path):
        # GLib reaps the window when it ends (it watches it from a thread
        # of its own), so no closed window stays a zombie of Files; and it
        # takes the path's bytes as they are (GLib.spawn_async's binding
        # takes UTF-8 alone).
        Gio.Subprocess.new(["zelvo-encoder", "--", path], Gio.SubprocessFlags.NONE)
