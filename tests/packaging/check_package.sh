#!/usr/bin/env bash
# Checks the Debian package as Debian's tools judge it: lintian reports no
# error and no warning; the desktop entry and the AppStream metainfo it
# holds validate; it holds the programs (stripped), the entry, the icon,
# the metainfo, a compressed manual page for each program, the copyright
# and the changelog, with its dependencies computed from the programs; the
# version is the project's everywhere. The Python module's package, when
# given, is lintian-clean as well, holds the module (stripped, not
# executable) where Debian's Python finds it, depends on numpy and its
# Python, and imports and runs from its files alone.
#   check_package.sh DEB [PYTHON_DEB]
set -euo pipefail
cd "$(dirname "$0")/../.."
deb=$1
failed=0
check() {  # check NAME COMMAND...
  if "${@:2}" >/dev/null 2>&1; then echo "ok   $1"; else echo "FAIL $1"; failed=1; fi
}
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
dpkg-deb -x "$deb" "$root"
version=$(sed -n 's/^project(Brindle VERSION \([0-9.]*\) .*/\1/p' CMakeLists.txt)

lintian_report=$(lintian --allow-root --fail-on error,warning "$deb" 2>&1) && lintian_ok=1 || lintian_ok=0
[ -n "$lintian_report" ] && echo "$lintian_report"
check "lintian reports no error and no warning" test "$lintian_ok" -eq 1
check "desktop entry validates"  desktop-file-validate "$root/usr/share/applications/org.brindle.Brindle.desktop"
check "metainfo validates"       appstreamcli validate --no-net "$root/usr/share/metainfo/org.brindle.Brindle.metainfo.xml"
check "metainfo names the MIT licence" grep -q '<project_license>MIT</project_license>' "$root/usr/share/metainfo/org.brindle.Brindle.metainfo.xml"
check "metainfo's release is $version" grep -q "<release version=\"$version\"" "$root/usr/share/metainfo/org.brindle.Brindle.metainfo.xml"
check "the desktop entry's StartupWMClass is the window's class" grep -qx 'StartupWMClass=brindle' "$root/usr/share/applications/org.brindle.Brindle.desktop"
for file in usr/share/icons/hicolor/scalable/apps/org.brindle.Brindle.svg \
    usr/share/doc/brindle/copyright usr/share/doc/brindle/changelog.gz; do
  check "the package holds /$file" test -f "$root/$file"
done
check "the copyright file is machine-readable and MIT" grep -q '^License: MIT' "$root/usr/share/doc/brindle/copyright"
for program in brindle brindle-catalogue brindle-render brindle-measure brindle-basins; do
  check "/usr/bin/$program is stripped" bash -c "file '$root/usr/bin/$program' | grep -q ', stripped'"
  check "$program --version says Brindle $version" bash -c "'$root/usr/bin/$program' --version | grep -qx 'Brindle $version'"
  page="$root/usr/share/man/man1/$program.1.gz"
  check "$program(1) is compressed and renders cleanly" bash -c "gzip -t '$page' && zcat '$page' | groff -man -Tutf8 -ww -z"
  check "$program(1) shows version $version" bash -c "zcat '$page' | grep -q 'Brindle $version'"
  for section in OPTIONS FILES 'EXIT STATUS' EXAMPLE; do
    check "$program(1) has $section" bash -c "zcat '$page' | grep -q '^\.SH $section'"
  done
done
depends=$(dpkg-deb -f "$deb" Depends)
for package in libqt6widgets6 libpng16-16 libgmp10 qt6-qpa-plugins; do
  check "it depends on $package" grep -q "$package" <<<"$depends"
done
check "the description has no verbatim lines" bash -c "! dpkg-deb -f '$deb' Description | grep -q '^  '"

if [ $# -ge 2 ]; then
  python_deb=$2
  python_root=$(mktemp -d)
  trap 'rm -rf "$root" "$python_root"' EXIT
  dpkg-deb -x "$python_deb" "$python_root"
  report=$(lintian --allow-root --fail-on error,warning "$python_deb" 2>&1) && python_ok=1 || python_ok=0
  [ -n "$report" ] && echo "$report"
  check "lintian reports no error and no warning on python3-brindle" test "$python_ok" -eq 1
  module_dir="$python_root/usr/lib/python3/dist-packages/brindle"
  for file in __init__.py __init__.pyi py.typed; do
    check "python3-brindle holds brindle/$file" test -f "$module_dir/$file"
  done
  module=$(ls "$module_dir"/_core.cpython-*.so)
  check "the module is stripped and not executable" bash -c "file '$module' | grep -q ', stripped' && test ! -x '$module'"
  python_depends=$(dpkg-deb -f "$python_deb" Depends)
  for package in python3-numpy 'python3 (>= 3.' 'python3 (<< 3.'; do
    check "python3-brindle depends on $package" grep -qF "$package" <<<"$python_depends"
  done
  check "the module imports and runs from the package's files alone" bash -c \
    "cd / && env PYTHONPATH='$python_root/usr/lib/python3/dist-packages' /usr/bin/python3 -c \
     'import brindle; assert brindle.run(30, width=9, generations=3)[2].tolist() == [0, 0, 1, 1, 0, 0, 1, 0, 0]'"
fi
exit "$failed"
