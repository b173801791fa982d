// The window keeps nothing between runs, and nor does Qt on its behalf:
// the file dialog would keep its history, last folder and sizes in
// ~/.config/QtProject.conf, which every Qt program's dialog shares.
#pragma once

// From here on every QSettings of the program finds nothing and keeps
// nothing.
void keep_settings_nowhere();
