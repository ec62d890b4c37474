#!/usr/bin/env bash
# Checks what a desktop install needs: the desktop entry and the AppStream
# metainfo validate, and the Debian package holds the programs, the entry,
# the icon, the metainfo and the manual pages, with its dependencies
# computed from the programs.
#   check_package.sh DEB
set -euo pipefail
cd "$(dirname "$0")/../.."
deb=$1
failed=0
check() {  # check NAME COMMAND...
  if "${@:2}" >/dev/null 2>&1; then echo "ok   $1"; else echo "FAIL $1"; failed=1; fi
}
check "desktop entry validates"  desktop-file-validate packaging/org.brindle.Brindle.desktop
check "metainfo validates"       appstreamcli validate --no-net packaging/org.brindle.Brindle.metainfo.xml
contents=$(dpkg-deb -c "$deb" | awk '{print $6}')
for file in usr/bin/brindle usr/bin/brindle-catalogue usr/bin/brindle-render \
    usr/share/applications/org.brindle.Brindle.desktop usr/share/metainfo/org.brindle.Brindle.metainfo.xml \
    usr/share/icons/hicolor/scalable/apps/org.brindle.Brindle.svg \
    usr/share/man/man1/brindle-catalogue.1 usr/share/man/man1/brindle-render.1; do
  check "the package holds /$file" grep -qx "./$file" <<<"$contents"
done
depends=$(dpkg-deb -f "$deb" Depends)
for package in libqt6widgets6 libpng16-16 qt6-qpa-plugins; do
  check "it depends on $package" grep -q "$package" <<<"$depends"
done
for program in brindle brindle-catalogue brindle-render; do
  check "$program --version says Brindle 1.x" bash -c "dpkg-deb --fsys-tarfile '$deb' | tar -xO ./usr/bin/$program > /tmp/brindle-version-check && chmod +x /tmp/brindle-version-check && /tmp/brindle-version-check --version | grep -qx 'Brindle 1\.[0-9]*'"
done
rm -f /tmp/brindle-version-check
exit "$failed"
