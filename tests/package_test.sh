#!/usr/bin/env bash
# Builds both Debian packages into a temporary folder and checks them:
# lintian finds no error and no warning, each holds its files, every
# library of the programs is found, the command line's package needs no Qt,
# the window's needs the command line's version, and the unpacked programs
# answer --version. The same as RPMs, installed and erased in an rpm
# database of the test's own. (make install and make uninstall are
# install_test.sh's; this test installs nothing from the build itself, so
# two runs in one build folder never meet in its install manifest.)
#   tests/package_test.sh BUILD_DIR
set -euo pipefail
build=$(cd "$1" && pwd)
command -v dpkg-deb >/dev/null && command -v dpkg-shlibdeps >/dev/null || exit 77
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
state_of() { if [ -e "$1" ]; then stat -c '%i %s %Y' "$1"; else echo absent; fi; }
manifest_before=$(state_of "$build/install_manifest.txt")

(cd "$work" && cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1) ||
  { cat "$work/cpack.log"; exit 1; }
fail=0
declare -A files
files[zelvo-encode]="usr/bin/zelvo-encode usr/share/man/man1/zelvo-encode.1.gz
  usr/share/man/tr/man1/zelvo-encode.1.gz
  usr/share/locale/tr/LC_MESSAGES/zelvo-encode.mo usr/share/bash-completion/completions/zelvo-encode
  usr/share/doc/zelvo-encode/copyright usr/share/doc/zelvo-encode/changelog.gz"
files[zelvo-encoder]="usr/bin/zelvo-encoder usr/share/man/man1/zelvo-encoder.1.gz
  usr/share/man/tr/man1/zelvo-encoder.1.gz
  usr/share/applications/zelvo-encoder.desktop usr/share/bash-completion/completions/zelvo-encoder
  usr/share/icons/hicolor/scalable/apps/zelvo-encoder.svg
  usr/share/icons/hicolor/scalable/mimetypes/application-x-zelvo-encoded.svg
  usr/share/mime/packages/zelvo-encoder.xml usr/share/metainfo/org.zelvo.encoder.metainfo.xml
  usr/share/kio/servicemenus/zelvo-encoder.desktop usr/share/nemo/actions/zelvo-encoder.nemo_action
  usr/share/Thunar/sendto/zelvo-encoder.desktop usr/share/nautilus-python/extensions/zelvo-encoder.py
  usr/share/doc/zelvo-encoder/copyright usr/share/doc/zelvo-encoder/changelog.gz"
for size in 16 24 32 48 64 128 256; do
  files[zelvo-encoder]+=" usr/share/icons/hicolor/${size}x${size}/apps/zelvo-encoder.png"
  files[zelvo-encoder]+=" usr/share/icons/hicolor/${size}x${size}/mimetypes/application-x-zelvo-encoded.png"
done

for package in zelvo-encode zelvo-encoder; do
  deb=$(ls "$work"/out/${package}_*.deb)
  root="$work/root-$package"
  dpkg-deb -x "$deb" "$root"
  for file in ${files[$package]} usr/share/lintian/overrides/$package; do
    [ -f "$root/$file" ] || { echo "$package: missing $file"; fail=1; }
  done
  program="$root/usr/bin/$package"
  if ldd "$program" | grep -q "not found"; then
    echo "$package: a library is not found"; ldd "$program"; fail=1
  fi
  "$program" --version | grep -q "^$package (Zelvo's Encoder) 1\." ||
    { echo "$package does not answer --version"; fail=1; }
  if command -v lintian >/dev/null; then
    # Pedantic and informational tags are shown; errors and warnings fail.
    lintian -EviIL +pedantic --fail-on error,warning "$deb" >"$work/lintian.log" 2>&1 ||
      { echo "$package: lintian:"; cat "$work/lintian.log"; fail=1; }
  else
    echo "lintian is not installed: the package checks run without it"
  fi
done

# The same packages as RPMs, where rpmbuild is: the same files (the
# Debian-only lintian overrides aside, the licence as a licence where
# Fedora keeps them), their libraries found by rpm, the window's needing
# the command line's version, the changelog the Debian one, a description
# past the summary; rpmlint, where it is, finds nothing past what
# packaging/rpmlint.toml says.
if command -v rpmbuild >/dev/null && command -v rpm >/dev/null; then
  (cd "$work" && cpack -G RPM --config "$build/CPackConfig.cmake" -B "$work/rpm" >"$work/rpm.log" 2>&1) ||
    { cat "$work/rpm.log"; fail=1; }
  for package in zelvo-encode zelvo-encoder; do
    rpm_file=$(ls "$work"/rpm/${package}-1.*.rpm)
    listed=$(rpm -qlp "$rpm_file" 2>/dev/null)
    for file in ${files[$package]/usr\/share\/doc\/$package\/copyright/usr/share/licenses/$package/copyright}; do
      grep -qxF "/$file" <<<"$listed" || { echo "$package RPM: missing /$file"; fail=1; }
    done
    grep -q lintian <<<"$listed" && { echo "$package RPM: holds lintian overrides"; fail=1; }
    grep -qx '/usr/share/man' <<<"$listed" && { echo "$package RPM: owns /usr/share/man"; fail=1; }
    [ "$(rpm -qLp "$rpm_file" 2>/dev/null)" = "/usr/share/licenses/$package/copyright" ] ||
      { echo "$package RPM: the licence is not marked as one:"; rpm -qLp "$rpm_file"; fail=1; }
    rpm -qdp "$rpm_file" 2>/dev/null | grep -q copyright && { echo "$package RPM: the licence is documentation"; fail=1; }
    changelog=$(rpm -qp --changelog "$rpm_file" 2>/dev/null)
    grep -qx '\* ... ... [0-9][0-9] [0-9]\{4\} Zelvo.s Encoder team <encoder@zelvo.example> - 1\.0-1' \
      <<<"$changelog" && grep -qx -- '- First release: .*' <<<"$changelog" && ! grep -q CPack <<<"$changelog" ||
      { echo "$package RPM: not the Debian changelog:"; echo "$changelog"; fail=1; }
    summary=$(rpm -qp --qf '%{SUMMARY}' "$rpm_file" 2>/dev/null)
    description=$(rpm -qp --qf '%{DESCRIPTION}' "$rpm_file" 2>/dev/null)
    # The description tells what the summary does not, and what the package holds.
    { [ ${#description} -gt $(( ${#summary} * 3 )) ] && ! grep -qiF "$summary" <<<"$description" &&
      grep -q 'This package holds' <<<"$description"; } ||
      { echo "$package RPM: the description says no more than the summary: $description"; fail=1; }
    # The file managers' folders are the window's, which no package it needs holds.
    if [ $package = zelvo-encoder ]; then
      for folder in nemo nemo/actions Thunar Thunar/sendto kio kio/servicemenus \
        nautilus-python nautilus-python/extensions; do
        grep -qxF "/usr/share/$folder" <<<"$listed" || { echo "$package RPM: does not own /usr/share/$folder"; fail=1; }
      done
    fi
  done
  rpm -qp --requires "$work"/rpm/zelvo-encode-1.*.rpm 2>/dev/null | grep -q 'libmagic.so.1' ||
    { echo "the command line's RPM needs no libmagic"; fail=1; }
  rpm -qp --requires "$work"/rpm/zelvo-encode-1.*.rpm 2>/dev/null | grep -qi 'qt' &&
    { echo "the command line's RPM needs Qt"; fail=1; }
  rpm -qp --requires "$work"/rpm/zelvo-encoder-1.*.rpm 2>/dev/null | grep -qx 'zelvo-encode = 1\..*' ||
    { echo "the window's RPM does not need the command line's version"; fail=1; }
  if command -v rpmlint >/dev/null; then
    rpmlint -c "$(dirname "$0")/../packaging/rpmlint.toml" "$work"/rpm/*.rpm >"$work/rpmlint.log" 2>&1 ||
      { cat "$work/rpmlint.log"; fail=1; }
    grep -q ' 0 errors, 0 warnings' "$work/rpmlint.log" || { cat "$work/rpmlint.log"; fail=1; }
  fi

  # Installed for real in a root and database of the test's own (nothing
  # they need is there: --nodeps), and erased again: an install without
  # documentation keeps the licences, and rpm -e leaves only folders that
  # the packages leave to the system's own packages (CPack's list and
  # packaging/CMakeLists.txt's).
  rpm_root="$work/rpm-root"
  rpm_in_root() { rpm --root "$rpm_root" --dbpath /var/lib/rpm "$@" >>"$work/rpm-root.log" 2>&1; }
  mkdir -p "$rpm_root"
  rpm_in_root --initdb
  rpm_in_root -i --nodeps --excludedocs "$work"/rpm/*.rpm || { cat "$work/rpm-root.log"; fail=1; }
  for package in zelvo-encode zelvo-encoder; do
    [ -f "$rpm_root/usr/share/licenses/$package/copyright" ] ||
      { echo "$package RPM: an install without documentation lacks the licence"; fail=1; }
  done
  [ ! -e "$rpm_root/usr/share/doc/zelvo-encode/changelog.gz" ] || { echo "--excludedocs installed documentation"; fail=1; }
  rpm_in_root -e zelvo-encoder zelvo-encode || { cat "$work/rpm-root.log"; fail=1; }
  rpm_in_root -i --nodeps "$work"/rpm/*.rpm || { cat "$work/rpm-root.log"; fail=1; }
  [ -x "$rpm_root/usr/bin/zelvo-encoder" ] || { echo "the RPMs installed nothing"; fail=1; }
  rpm_in_root -e zelvo-encoder zelvo-encode || { cat "$work/rpm-root.log"; fail=1; }
  system_folders=" /usr /usr/bin /usr/lib /usr/share /usr/share/doc /var /var/lib /var/lib/rpm $(sed -n \
    's/^set(CPACK_RPM_EXCLUDE_FROM_AUTO_FILELIST_ADDITION "\(.*\)")$/\1/p' "$build/CPackConfig.cmake" | tr ';' ' ') "
  left=$(cd "$rpm_root" && find . -mindepth 1 ! -path './var/lib/rpm/*' | sed 's/^\.//' | while read -r path; do
    [ -d "$rpm_root$path" ] && [[ "$system_folders" == *" $path "* ]] || echo "$path"
  done)
  [ -z "$left" ] || { echo "left by rpm -e:"; echo "$left"; fail=1; }
else
  echo "no rpmbuild: the RPMs were not tried"
fi

# The file managers' actions start the program that the package installs.
menus="$work/root-zelvo-encoder/usr/share"
grep -qx 'Exec=zelvo-encoder %U' "$menus/kio/servicemenus/zelvo-encoder.desktop" ||
  { echo "the service menu does not start zelvo-encoder"; fail=1; }
grep -qx 'Exec=zelvo-encoder %F' "$menus/nemo/actions/zelvo-encoder.nemo_action" ||
  { echo "the Nemo action does not start zelvo-encoder"; fail=1; }
# Dolphin starts one window a selected file: the entry is for one file.
grep -qx 'X-KDE-MaxNumberOfUrls=1' "$menus/kio/servicemenus/zelvo-encoder.desktop" ||
  { echo "the service menu takes several files"; fail=1; }
grep -qx 'Exec=zelvo-encoder %F' "$menus/Thunar/sendto/zelvo-encoder.desktop" ||
  { echo "Thunar's Send To does not start zelvo-encoder"; fail=1; }

encode_fields=$(dpkg-deb -f "$work"/out/zelvo-encode_*.deb Depends Suggests)
grep -q '^Depends: .*libmagic1' <<<"$encode_fields" || { echo "no libmagic for -t: $encode_fields"; fail=1; }
grep -q '^Suggests: bash-completion' <<<"$encode_fields" ||
  { echo "no bash-completion suggested: $encode_fields"; fail=1; }
encoder_fields=$(dpkg-deb -f "$work"/out/zelvo-encoder_*.deb Depends Recommends Suggests Maintainer)
grep -q '^Suggests: python3-nautilus' <<<"$encoder_fields" ||
  { echo "no python3-nautilus suggested: $encoder_fields"; fail=1; }
grep -qi 'qt' <<<"$encode_fields" && { echo "zelvo-encode needs Qt: $encode_fields"; fail=1; }
grep -q '^Depends: zelvo-encode (= 1\.' <<<"$encoder_fields" ||
  { echo "zelvo-encoder does not need zelvo-encode's version: $encoder_fields"; fail=1; }
grep -q '^Depends: .*libqt6widgets6' <<<"$encoder_fields" || { echo "no Qt dependency: $encoder_fields"; fail=1; }
grep -q '^Recommends: qt6-translations-l10n' <<<"$encoder_fields" || { echo "no Recommends: $encoder_fields"; fail=1; }
grep -q '^Maintainer: .' <<<"$encoder_fields" || { echo "no Maintainer"; fail=1; }
[ "$(state_of "$build/install_manifest.txt")" = "$manifest_before" ] ||
  { echo "the build's install manifest was rewritten"; fail=1; }
exit $fail
