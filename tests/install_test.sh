#!/usr/bin/env bash
# make install and make uninstall, into prefixes of the test's own (both
# packages' files, under a record of the test's own: the build's manifest
# and record are never touched):
# - an install to a prefix (no DESTDIR) updates its MIME and desktop
#   databases as a package's triggers do, and puts no lintian overrides
#   there; a staged one (DESTDIR) runs no triggers;
# - make uninstall leaves the prefix as it was before the install: every
#   folder the install made is gone, folders and files that were there
#   before stay, also after a second install over the first;
# - what has changed since the install is left and said, with its reason:
#   a file the user changed, a file reached through a folder replaced by a
#   link, a file replaced by a link, a record line outside the prefix or
#   naming a folder; no cache is written through a link; "Removed:" is
#   said only of what is gone.
#   tests/install_test.sh BUILD_DIR
set -euo pipefail
build=$(cd "$1" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
uninstall_script="$here/../packaging/uninstall.cmake"
work=$(mktemp -d)
trap 'if [ -n "${KEEP:-}" ]; then echo "kept $work"; else rm -rf "$work"; fi' EXIT
fail=0
say() { echo "$*"; fail=1; }

state_of() { if [ -e "$1" ]; then stat -c '%i %s %Y' "$1"; else echo absent; fi; }
manifest_before=$(state_of "$build/install_manifest.txt")
record_before=$(state_of "$build/install_record.txt")

# install PREFIX RECORD [DESTDIR]: both packages, as make install puts them.
install_into() {
  for component in encode encoder; do
    DESTDIR=${3:-} ZELVO_INSTALL_RECORD="$2" cmake --install "$build" --prefix "$1" \
      --component $component >>"$work/install.log" 2>&1 || { cat "$work/install.log"; exit 1; }
  done
}
# uninstall RECORD LOG: make uninstall's script; its status.
uninstall() {
  cmake -DBUILD="$build" -DRECORD="$1" -P "$uninstall_script" >"$2" 2>&1
}
# Every "Removed:" line names what is gone.
check_removed_lines() {
  sed -n 's/^-- Removed: //p' "$1" | while IFS= read -r path; do
    [ ! -e "$path" ] && [ ! -L "$path" ] || echo "said removed, still there: $path"
  done | grep . && fail=1
  return 0
}
listing() { (cd "$1" && find . | LC_ALL=C sort); }

# 1. A prefix that already holds another program's things.
prefix="$work/prefix"
mkdir -p "$prefix/share/man" "$prefix/share/applications"
printf '[Desktop Entry]\nType=Application\nName=Other\nExec=other %%f\nMimeType=text/plain;\n' \
  >"$prefix/share/applications/other.desktop"
listing "$prefix" >"$work/before"
install_into "$prefix" "$work/record"
if command -v update-mime-database >/dev/null; then
  [ -f "$prefix/share/mime/mime.cache" ] || say "no MIME database after make install"
  grep -q 'application/x-zelvo-encoded' "$prefix/share/mime/globs" 2>/dev/null ||
    say "the .zvx type is not in the MIME database"
fi
if command -v update-desktop-database >/dev/null; then
  grep -q 'application/x-zelvo-encoded=zelvo-encoder.desktop' \
    "$prefix/share/applications/mimeinfo.cache" 2>/dev/null || say "no desktop database after make install"
fi
[ ! -e "$prefix/share/lintian" ] || say "make install put lintian overrides in place"
# Installed again over itself (a rebuild): the first install's folders
# are still its own.
install_into "$prefix" "$work/record"
uninstall "$work/record" "$work/uninstall.log" || { cat "$work/uninstall.log"; say "make uninstall failed"; }
check_removed_lines "$work/uninstall.log"
listing "$prefix" >"$work/after"
# The other program's desktop database is brought up to date, not removed.
echo ./share/applications/mimeinfo.cache >>"$work/before"
LC_ALL=C sort -o "$work/before" "$work/before"
diff "$work/before" "$work/after" >"$work/diff" ||
  { echo "the prefix is not as it was before make install (< before, > after):"; cat "$work/diff"; fail=1; }
grep -q '^Left' "$work/uninstall.log" && { echo "left after a plain install:"; grep '^Left' "$work/uninstall.log"; fail=1; }
[ ! -e "$work/record" ] || say "the record stays after everything was removed"

# 2. What changed since the install is left, with the reason.
prefix="$work/changed"
install_into "$prefix" "$work/record2"
share="$prefix/share"
echo '<!-- mine -->' >>"$share/metainfo/org.zelvo.encoder.metainfo.xml"
mkdir "$work/elsewhere"
mv "$share/nemo/actions" "$work/elsewhere/actions"
ln -s "$work/elsewhere/actions" "$share/nemo/actions"
cp "$share/kio/servicemenus/zelvo-encoder.desktop" "$work/victim"
ln -sf "$work/victim" "$share/kio/servicemenus/zelvo-encoder.desktop"
mv "$share/applications" "$work/applications"
ln -s "$work/applications" "$share/applications"
rm -f "$work/applications/mimeinfo.cache"
echo "someone else's" >"$work/outside"
sum=$(sha256sum "$work/outside" | cut -d' ' -f1)
printf 'file\t%s\t%s\n' "$sum" "$work/outside" "$sum" "$prefix/share/../../outside" \
  "$sum" "$share/metainfo" >>"$work/record2"
uninstall "$work/record2" "$work/uninstall2.log" || { cat "$work/uninstall2.log"; say "make uninstall failed"; }
check_removed_lines "$work/uninstall2.log"
while IFS='|' read -r path reason; do
  [ -e "$path" ] || say "removed: $path"
  grep -qF "Left: $path ($reason" "$work/uninstall2.log" || say "not said: $path ($reason)"
done <<EOF
$share/metainfo/org.zelvo.encoder.metainfo.xml|changed since it was installed
$share/nemo/actions/zelvo-encoder.nemo_action|reached through the link $share/nemo/actions
$share/kio/servicemenus/zelvo-encoder.desktop|now a link
$share/applications/zelvo-encoder.desktop|reached through the link $share/applications
$work/outside|outside the prefix
$prefix/share/../../outside|outside the prefix
$share/metainfo|now a folder
EOF
[ -f "$work/elsewhere/actions/zelvo-encoder.nemo_action" ] && [ -f "$work/victim" ] &&
  [ -f "$work/applications/zelvo-encoder.desktop" ] || say "a file behind a link was removed"
[ ! -e "$work/applications/mimeinfo.cache" ] || say "the desktop database was written through a link"
grep -qF "Not updated: the cache in $share/applications" "$work/uninstall2.log" ||
  say "the cache not updated behind a link is not said"
[ ! -e "$share/mime" ] && [ ! -e "$prefix/bin" ] || say "make uninstall left what it could remove"
[ -e "$work/record2" ] || say "the record of what was left is gone"
if [ $fail -ne 0 ]; then cat "$work/uninstall2.log"; fi

# 3. A staged install (DESTDIR) runs no triggers, and is taken back too.
install_into /usr "$work/record3" "$work/staged"
[ ! -e "$work/staged/usr/share/mime/mime.cache" ] || say "a staged install ran the triggers"
[ -f "$work/staged/usr/bin/zelvo-encode" ] || say "the staged install put nothing in place"
uninstall "$work/record3" "$work/uninstall3.log" || { cat "$work/uninstall3.log"; say "make uninstall failed"; }
[ -z "$(ls -A "$work/staged")" ] || { echo "left of a staged install:"; listing "$work/staged"; fail=1; }

[ "$(state_of "$build/install_manifest.txt")" = "$manifest_before" ] &&
  [ "$(state_of "$build/install_record.txt")" = "$record_before" ] ||
  say "the build's own install manifest or record was touched"
exit $fail
