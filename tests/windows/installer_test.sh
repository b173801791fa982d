#!/usr/bin/env bash
# The installer under wine, in a fresh wine prefix of its own: /S installs
# silently into the user's own program folder, without asking for
# administrator rights; the installed zelvo-encode.exe runs; the entry of
# the list of installed programs names the version, the publisher and the
# size; with the window, the Start-menu entry, the .zvx type and the
# context menu's verb are in the user's classes; /S uninstalls silently,
# and afterwards (and after a restart, which takes the uninstaller's own
# temporary copy away) nothing the installer wrote is left, in the folders
# or in the registry.
#   installer_test.sh INSTALLER RUN_VERB VERSION [stand-in]
# With "stand-in" the installer holds tests/windows/window_stand_in.exe as
# its window: the verbs' commands are then started as Explorer starts them
# and must hand the window the file's path whole, the texts are checked in
# Turkish too, and an uninstall keeps what is not the installer's. That run is an ordinary user's when root runs the test.
set -u
installer=$1
run_verb=$2
version=$3
stand_in=${4:-}
[ -f "$installer" ] || { echo "no $installer: make windows builds it"; exit 1; }
as_user=()
if [ -n "$stand_in" ] && [ "$(id -u)" -eq 0 ]; then
  command -v setpriv >/dev/null || { echo "no setpriv"; exit 77; }
  as_user=(setpriv --reuid=65534 --regid=65534 --clear-groups)
fi
. "$(dirname "$0")/../reachable_folder.sh"
reachable_folder installer
cp "$installer" "$work/setup.exe"
cp "$run_verb" "$work/run_verb.exe"
chmod 755 "$work/setup.exe" "$work/run_verb.exe"
[ ${#as_user[@]} -gt 0 ] && chown 65534:65534 "$work"

cat > "$work/check.sh" <<'CHECK'
set -u
work=$1 version=$2 stand_in=$3
cd "$work" || exit 1
# The prefix and everything wine writes for the desktop stay here: no
# menu entries or file types of the user's own desktop.
# TMPDIR too: wine keeps its server's socket there.
export WINEPREFIX=$work/prefix WINEDEBUG=-all WINEARCH=win64 HOME=$work TMPDIR=$work
export XDG_DATA_HOME=$work/.local/share XDG_CONFIG_HOME=$work/.config
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d" LANG=C
unset DISPLAY WAYLAND_DISPLAY
failed=0
fail() { echo "FAILED: $*"; failed=1; }

wineboot --init >/dev/null 2>&1
wine reg add 'HKCU\Software\Wine\Drivers' /v Graphics /d null /f >/dev/null 2>&1
wineserver --wait
users=$WINEPREFIX/drive_c/users
list_files() { (cd "$users" && find . | LC_ALL=C sort); }
list_files > files-before

# A 64-bit program (a 32-bit one does nothing on a 64-bit-only wine),
# whose manifest asks Windows for no elevation.
pe=$(od -An -tu4 -j60 -N4 setup.exe | tr -d ' ')
[ "$(od -An -tx2 -j"$pe" -N6 setup.exe | tr -d ' ')" = "455000008664" ] ||
  fail "the installer is not an x86-64 program"
grep -aq 'requestedExecutionLevel level="asInvoker"' setup.exe ||
  fail "the installer asks for administrator rights"

# KEY VALUE: the value's data as reg prints it (empty when there is none);
# KEY alone: true when the key is there.
value() {
  local found
  if [ "$2" = "" ]; then found=$(wine reg query "$1" /ve 2>/dev/null); else
    found=$(wine reg query "$1" /v "$2" 2>/dev/null); fi
  printf '%s\n' "$found" | tr -d '\r' | sed -n 's/^    [^ ].*    REG_[A-Z_]*    //p'
}
has_key() { wine reg query "$1" >/dev/null 2>&1; }
# KEY: the key and its values as a .reg file, in UTF-8, for the Turkish texts.
exported() {
  rm -f exported.reg
  wine reg export "$1" exported.reg /y >/dev/null 2>&1 && iconv -f UTF-16 -t UTF-8 exported.reg | tr -d '\r'
}
uninstall_key='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\ZelvoEncoder'
verb_key='HKCU\Software\Classes\*\shell\ZelvoEncoder.encode'
type_key='HKCU\Software\Classes\ZelvoEncoder.zvx'
extension_key='HKCU\Software\Classes\.zvx'
application_key='HKCU\Software\Classes\Applications\zelvo-encoder.exe'

# LANGUAGE VERB TYPE [kept]: installs in that language, checks,
# uninstalls. With "kept", another program has taken the .zvx type and the
# user has put a file of their own in the program's folder before the
# uninstall: both are left alone.
install_and_uninstall() {
  local language=$1 verb=$2 type=$3 kept=${4:-}
  LANG=$language wine setup.exe /S
  local status=$?
  [ "$status" -eq 0 ] || fail "$language: the installer ended with $status"
  local folder
  folder=$(ls -d "$users"/*/AppData/Local/Programs/"Zelvo's Encoder" 2>/dev/null)
  [ -d "$folder" ] || { fail "$language: nothing in the user's program folder"; return; }
  local windows_folder
  windows_folder=$(wine winepath -w "$folder" 2>/dev/null | tr -d '\r')
  for file in zelvo-encode.exe uninstall.exe README.txt BENIOKU.txt HELP.txt YARDIM.txt \
              MANUAL.txt KILAVUZ.txt LICENSE.txt; do
    [ -f "$folder/$file" ] || fail "$language: no $file"
  done
  [ "$(wine "$folder/zelvo-encode.exe" --version | head -n1 | tr -d '\r')" = \
    "zelvo-encode (Zelvo's Encoder) $version" ] || fail "$language: the installed program does not run"

  # The list of installed programs.
  [ "$(value "$uninstall_key" DisplayName)" = "Zelvo's Encoder" ] || fail "no DisplayName"
  [ "$(value "$uninstall_key" DisplayVersion)" = "$version" ] || fail "no DisplayVersion"
  [ "$(value "$uninstall_key" Publisher)" = "Zelvo" ] || fail "no Publisher"
  [ "$(value "$uninstall_key" InstallLocation)" = "$windows_folder" ] || fail "no InstallLocation"
  [ "$(value "$uninstall_key" UninstallString)" = "\"$windows_folder\\uninstall.exe\"" ] ||
    fail "UninstallString: $(value "$uninstall_key" UninstallString)"
  [ "$(value "$uninstall_key" QuietUninstallString)" = "\"$windows_folder\\uninstall.exe\" /S" ] ||
    fail "QuietUninstallString: $(value "$uninstall_key" QuietUninstallString)"
  # The folder's size in KiB, as the list shows it (each file rounded).
  local size bytes files
  size=$(( $(value "$uninstall_key" EstimatedSize) ))
  bytes=$(find "$folder" -type f -printf '%s\n' | awk '{ s += $1 } END { print s }')
  files=$(find "$folder" -type f | wc -l)
  [ "$size" -ge $(( bytes / 1024 - files )) ] && [ "$size" -le $(( bytes / 1024 + files )) ] ||
    fail "EstimatedSize $size KiB for $bytes bytes"

  local window=$folder/zelvo-encoder.exe
  local start_menu
  start_menu=$(ls -d "$users"/*/AppData/Roaming/Microsoft/Windows/"Start Menu"/Programs)
  if [ -f "$window" ]; then
    [ -f "$start_menu/Zelvo's Encoder.lnk" ] || fail "no Start-menu entry"
    local command="\"$windows_folder\\zelvo-encoder.exe\" \"%1\""
    exported "$verb_key" | grep -qxF "@=\"$verb\"" || { exported "$verb_key"; fail "$language: not the verb's text"; }
    [ "$(value "$verb_key\\command" "")" = "$command" ] || fail "the verb's command: $(value "$verb_key\\command" "")"
    [ "$(value "$verb_key" MultiSelectModel)" = "Single" ] || fail "the verb takes several files"
    [ "$(value "$extension_key" "")" = "ZelvoEncoder.zvx" ] || fail ".zvx is not the program's type"
    exported "$type_key" | grep -qxF "@=\"$type\"" || { exported "$type_key"; fail "$language: not the type's name"; }
    [ "$(value "$type_key\\shell\\open\\command" "")" = "$command" ] || fail ".zvx does not open in the window"
    local icon
    icon=$(value "$type_key\\DefaultIcon" "")
    [ -f "$(wine winepath -u "$icon" 2>/dev/null | tr -d '\r')" ] || fail ".zvx's icon $icon is not there"
    [ "$(value "$application_key\\shell\\open\\command" "")" = "$command" ] || fail "not in Open with"
    if [ -n "$stand_in" ]; then
      # Started as Explorer starts them, on a name with spaces and
      # Turkish letters: the window gets the path whole.
      mkdir -p "şu klasör"
      printf 'x' > "şu klasör/bir dosya.zvx"
      local file
      file=$(wine winepath -w "$work/şu klasör/bir dosya.zvx" 2>/dev/null | tr -d '\r')
      export ZELVO_STAND_IN_RECORD
      ZELVO_STAND_IN_RECORD=$(wine winepath -w "$work/record.txt" 2>/dev/null | tr -d '\r')
      for key in 'Software\Classes\*\shell\ZelvoEncoder.encode' 'Software\Classes\ZelvoEncoder.zvx\shell\open'; do
        rm -f record.txt
        wine run_verb.exe "$key" "$file" || fail "$key: the command did not start the window"
        [ "$(cat record.txt 2>/dev/null)" = "$file" ] || fail "$key: the window got $(cat record.txt 2>/dev/null)"
      done
    fi
  else
    # The command line alone: nothing that would start a missing window.
    [ ! -e "$start_menu/Zelvo's Encoder.lnk" ] || fail "a Start-menu entry without the window"
    for key in "$verb_key" "$type_key" "$extension_key" "$application_key"; do
      has_key "$key" && fail "$key without the window"
    done
  fi

  if [ -n "$kept" ]; then
    wine reg add "$extension_key" /ve /d Other.zvx /f >/dev/null 2>&1
    printf 'mine\n' > "$folder/notes.txt"
  fi
  LANG=$language wine "$folder/uninstall.exe" /S
  status=$?
  [ "$status" -eq 0 ] || fail "$language: the uninstaller ended with $status"
  # The uninstaller starts a copy of itself from the temporary folder and
  # ends: the copy has done its work once every program of the prefix has
  # ended.
  wineserver --wait
  [ ! -e "$start_menu/Zelvo's Encoder.lnk" ] || fail "$language: the Start-menu entry is still there"
  for key in "$uninstall_key" "$verb_key" "$type_key" "$application_key"; do
    has_key "$key" && fail "$language: $key is still there"
  done
  if [ -n "$kept" ]; then
    [ "$(value "$extension_key" "")" = "Other.zvx" ] || fail "another program's .zvx was taken away"
    has_key "$extension_key\OpenWithProgids" && fail "the program is still in .zvx's Open with"
    [ "$(ls -A "$folder" 2>/dev/null)" = "notes.txt" ] || fail "the user's file went, or more stayed: $(ls -A "$folder")"
    wine reg delete "$extension_key" /f >/dev/null 2>&1
    rm -r "$folder"
    rmdir "$(dirname "$folder")"
  else
    has_key "$extension_key" && fail "$language: $extension_key is still there"
    [ ! -e "$folder" ] || { ls -la "$folder"; fail "$language: the program folder is still there"; }
  fi
}

install_and_uninstall C "Encode with Zelvo's Encoder" "Zelvo's Encoder file"
if [ -n "$stand_in" ]; then
  install_and_uninstall tr_TR.UTF-8 "Zelvo's Encoder ile şifrele" "Zelvo's Encoder dosyası" kept
fi

# A restart takes the uninstaller's copy away; then no name of the
# program is in the registry, and the user's folders are as they were
# (but for the empty folder the copy ran in, which Windows keeps too).
wineboot --restart >/dev/null 2>&1
wineserver --wait
if grep -il 'zelvo\|zvx' "$WINEPREFIX/user.reg" "$WINEPREFIX/system.reg"; then
  grep -i 'zelvo\|zvx' "$WINEPREFIX/user.reg" "$WINEPREFIX/system.reg"
  fail "the registry still names the program"
fi
list_files > files-after
while IFS= read -r name; do
  case "$name" in
    ./*/Temp/~nsu*.tmp) [ -d "$users/$name" ] && [ -z "$(ls -A "$users/$name")" ] && continue ;;
  esac
  fail "left in the user's folders: $name"
done < <(LC_ALL=C comm -13 files-before files-after)
wineserver -k 2>/dev/null
exit $failed
CHECK
chmod 644 "$work/check.sh"
"${as_user[@]}" bash "$work/check.sh" "$work" "$version" "$stand_in"
