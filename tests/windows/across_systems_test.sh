#!/bin/sh
# A file encoded by the Linux build decodes with zelvo-encode.exe, and the
# other way round: the same key bytes (the password's Windows-1254 bytes)
# and the same format on both systems.
set -u
windows=$1
export WINEPREFIX=$2 WINEDEBUG=-all
linux=${3:-}
[ -x "$linux" ] || { echo "no Linux build to compare with (make test first)"; exit 77; }
work=$(mktemp -d) || exit 1
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
head -c 1000003 /dev/urandom > plain
printf '\305\237ifre \304\260\304\237\n' > pw  # "şifre İğ"
failed=0
"$linux" --password-file pw -o from-linux plain || failed=1
wine "$windows" -d --password-file pw -o back-on-windows from-linux || failed=1
cmp -s plain back-on-windows || { echo "Linux to Windows differs"; failed=1; }
wine "$windows" --password-file pw -o from-windows plain || failed=1
cmp -s from-linux from-windows || { echo "the two encodings differ"; failed=1; }
"$linux" -d --password-file pw -o back-on-linux from-windows || failed=1
cmp -s plain back-on-linux || { echo "Windows to Linux differs"; failed=1; }
exit $failed
