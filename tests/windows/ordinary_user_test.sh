#!/usr/bin/env bash
# zelvo-encode.exe run by an ordinary user under wine, whom a read-only
# file's missing write bits bind (root's wine writes anything): in place
# a read-only file is encoded and stays read-only; an output over one is
# refused with "Access denied" and the file left as it was. As root the
# check runs as nobody, in a wine prefix of that user's own (wine uses no
# prefix another user owns); as anyone else, in the build's prefix.
set -u
program=$1
prefix=$2
if [ "$(id -u)" -eq 0 ]; then
  command -v setpriv >/dev/null || { echo "no setpriv"; exit 77; }
  as_user=(setpriv --reuid=65534 --regid=65534 --clear-groups)
else
  as_user=()
fi
. "$(dirname "$0")/../reachable_folder.sh"
reachable_folder ordinary
cp "$program" "$work/zelvo-encode.exe"
chmod 755 "$work/zelvo-encode.exe"
if [ ${#as_user[@]} -gt 0 ]; then
  chown 65534:65534 "$work"
  prefix=$work/prefix
fi
cat > "$work/check.sh" <<'CHECK'
set -u
cd "$1" || exit 1
export WINEPREFIX=$2 WINEDEBUG=-all WINEARCH=win64 WINEDLLOVERRIDES="mscoree,mshtml=" HOME=$1
unset DISPLAY WAYLAND_DISPLAY
own_prefix=
if [ ! -d "$WINEPREFIX" ]; then
  own_prefix=1
  # Wine keeps its server's socket under TMPDIR, which may be one this user
  # cannot enter; a prefix of its own has a server of its own.
  export TMPDIR=$1
  wineboot --init >/dev/null 2>&1
  wine reg add 'HKCU\Software\Wine\Drivers' /v Graphics /d null /f >/dev/null 2>&1
  wineserver --wait
fi
failed=0
printf 'k\n' > pw
printf 'the first\n' > ro
printf 'left alone\n' > kept
printf 'new\n' > src
chmod a-w ro kept
# The user may not write them: wine says so as Windows would.
[ -w ro ] && { echo "this user may write a read-only file: nothing to check"; exit 77; }
wine zelvo-encode.exe -i --password-file pw ro 2> err.txt
status=$?
[ "$status" -eq 0 ] || { cat err.txt; echo "in place: status $status"; failed=1; }
[ "$(od -An -tx1 ro | tr -d ' \n')" = "1f030e4b0d0219181f61" ] ||
  { od -c ro; echo "in place: not encoded"; failed=1; }
[ -w ro ] && { echo "in place: no longer read-only"; failed=1; }
[ ! -e rozelvo ] || { echo "in place: the temporary file stayed"; failed=1; }
wine zelvo-encode.exe --password-file pw -o kept src 2> err.txt
status=$?
[ "$status" -eq 1 ] || { cat err.txt; echo "over a read-only file: status $status"; failed=1; }
grep -q 'cannot create kept: Access denied' err.txt ||
  { cat err.txt; echo "over a read-only file: not the message"; failed=1; }
[ "$(cat kept)" = "left alone" ] || { echo "over a read-only file: it changed"; failed=1; }
[ -w kept ] && { echo "over a read-only file: no longer read-only"; failed=1; }
[ ! -e keptzelvo ] || { echo "over a read-only file: a temporary file stayed"; failed=1; }
# The wine server of a prefix made for this check alone goes with it.
[ -n "$own_prefix" ] && wineserver -k 2>/dev/null
exit $failed
CHECK
chmod 644 "$work/check.sh"
"${as_user[@]}" bash "$work/check.sh" "$work" "$prefix"
