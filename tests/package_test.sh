#!/usr/bin/env bash
# Builds the Debian package into a temporary folder, unpacks it and checks
# that everything the install puts in place is there, that every library
# of the programs is found, and that the unpacked programs answer.
#   tests/package_test.sh BUILD_DIR
set -euo pipefail
build=$(cd "$1" && pwd)
command -v dpkg-deb >/dev/null && command -v dpkg-shlibdeps >/dev/null || exit 77
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

(cd "$work" && cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1) ||
  { cat "$work/cpack.log"; exit 1; }
deb=$(ls "$work"/out/*.deb)
dpkg-deb -x "$deb" "$work/root"
fail=0
for file in usr/bin/zelvo-encoder usr/bin/zelvo-encode \
  usr/share/man/man1/zelvo-encode.1 \
  usr/share/locale/tr/LC_MESSAGES/zelvo-encode.mo \
  usr/share/bash-completion/completions/zelvo-encode \
  usr/share/bash-completion/completions/zelvo-encoder \
  usr/share/applications/zelvo-encoder.desktop \
  usr/share/icons/hicolor/16x16/apps/zelvo-encoder.png \
  usr/share/icons/hicolor/32x32/apps/zelvo-encoder.png \
  usr/share/icons/hicolor/scalable/apps/zelvo-encoder.svg \
  usr/share/icons/hicolor/scalable/mimetypes/application-x-zelvo-encoded.svg \
  usr/share/mime/packages/zelvo-encoder.xml \
  usr/share/metainfo/org.zelvo.Encoder.metainfo.xml; do
  [ -f "$work/root/$file" ] || { echo "missing: $file"; fail=1; }
done
for program in zelvo-encoder zelvo-encode; do
  if ldd "$work/root/usr/bin/$program" | grep -q "not found"; then
    echo "$program: a library is not found"; ldd "$work/root/usr/bin/$program"; fail=1
  fi
  "$work/root/usr/bin/$program" --version | grep -q "^$program (Zelvo's Encoder) 1\." ||
    { echo "$program does not answer --version"; fail=1; }
done
fields=$(dpkg-deb -f "$deb" Package Depends Recommends Maintainer)
grep -q '^Depends: .*libqt6widgets6' <<<"$fields" || { echo "no Qt dependency: $fields"; fail=1; }
grep -q '^Recommends: qt6-translations-l10n' <<<"$fields" || { echo "no Recommends: $fields"; fail=1; }
grep -q '^Maintainer: .' <<<"$fields" || { echo "no Maintainer"; fail=1; }
exit $fail
