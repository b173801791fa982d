#!/usr/bin/env bash
# `make setup` as a user who is not root and has no sudo: it names the
# missing packages and the command that installs them, and stops with an
# error instead of "sudo: not found".
set -u
source_dir=$1
if [ "$(id -u)" -eq 0 ]; then
  command -v setpriv >/dev/null || { echo "no setpriv"; exit 77; }
  as_user=(setpriv --reuid=65534 --regid=65534 --clear-groups)
elif command -v sudo >/dev/null; then
  echo "this user has sudo: nothing to check"; exit 77
else
  as_user=()
fi
. "$(dirname "$0")/reachable_folder.sh"
reachable_folder setup
cp "$source_dir/Makefile" "$work/"
chmod 644 "$work/Makefile"
# A PATH without sudo, whatever this machine has.
bin=$work/bin
mkdir "$bin"
for tool in make sh bash dpkg-query grep id locale echo nproc; do
  found=$(command -v "$tool") && ln -s "$found" "$bin/$tool"
done
chmod -R a+rX "$work"
out=$(cd "$work" && "${as_user[@]}" env -i PATH="$bin" HOME="$work" make -s setup \
  DEB_PACKAGES="zelvo-no-such-package make" 2>&1)
status=$?
echo "$out"
[ "$status" -ne 0 ] || { echo "FAIL: make setup succeeded"; exit 1; }
grep -q "These Debian packages are missing: zelvo-no-such-package" <<<"$out" ||
  { echo "FAIL: the missing package is not named"; exit 1; }
grep -q "apt-get install -y --no-install-recommends zelvo-no-such-package" <<<"$out" ||
  { echo "FAIL: the command is not given"; exit 1; }
grep -q "sudo: not found" <<<"$out" && { echo "FAIL: sudo was run"; exit 1; }
echo "1 passed, 0 failed"
