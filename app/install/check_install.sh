#!/usr/bin/env bash
# Installs a built tree into a scratch root and checks what a packager gets: every file under its
# GNU place, all named by the one application id, the installed desktop entry and metainfo valid,
# and an uninstall by the install manifest that leaves no file behind.
#   check_install.sh BUILD_DIR APP_ID MODULE_DIR
set -euo pipefail
build="$1" id="$2" modules="$3"
root="$(mktemp -d /tmp/orrelin-install.XXXXXX)"
trap 'rm -rf "$root"' EXIT
source "$(dirname "${BASH_SOURCE[0]}")/../../scripts/e2e/report.sh"

DESTDIR="$root" cmake --install "$build" --prefix /usr >"$root.log" 2>&1 || { cat "$root.log"; fail "install"; }
rm -f "$root.log"
cd "$root/usr"
expected=(
  bin/orrelin
  "$modules/orrelin-media.so"
  "share/applications/$id.desktop"
  "share/metainfo/$id.metainfo.xml"
  "share/dbus-1/services/$id.service"
  share/man/man1/orrelin.1
  share/doc/Orrelin/LICENSE
  "share/icons/hicolor/scalable/apps/$id.svg"
)
for size in 16 32 64 128 256; do expected+=("share/icons/hicolor/${size}x${size}/apps/$id.png"); done
for file in "${expected[@]}"; do [[ -f "$file" ]] || fail "missing $file"; done
[[ "$(find . -type f | wc -l)" -eq ${#expected[@]} ]] || fail "unexpected files: $(find . -type f | sort)"
[[ -x bin/orrelin ]] || fail "the program is not executable"
# The program loads the media service from a place named from its own folder.
module="$(grep -ao '\$ORIGIN/[^[:cntrl:]]*orrelin-media\.so' bin/orrelin | head -1)"
[[ -n "$module" && -f "${module/\$ORIGIN/bin}" ]] || fail "the program looks for its media service at '$module'"

for size in 16 32 64 128 256; do
  [[ "$(identify -format '%wx%h' "share/icons/hicolor/${size}x${size}/apps/$id.png")" == "${size}x${size}" ]] \
    || fail "the ${size} px icon has another size"
done
grep -qx "Icon=$id" "share/applications/$id.desktop" || fail "the desktop entry names another icon"
grep -q "<launchable type=\"desktop-id\">$id.desktop</launchable>" "share/metainfo/$id.metainfo.xml" \
  || fail "the metainfo launches another desktop entry"
desktop-file-validate "share/applications/$id.desktop"
# The bus starts the installed program under the id the desktop entry activates.
[[ "$(sed -n 's/^Name=//p' "share/dbus-1/services/$id.service")" == "$id" ]] || fail "the D-Bus service has another name"
[[ "$(sed -n 's/^Exec=//p' "share/dbus-1/services/$id.service")" == /usr/bin/orrelin ]] || fail "the D-Bus service starts another program"
grep -qx 'DBusActivatable=true' "share/applications/$id.desktop" || fail "the desktop entry is not activated through the bus"
appstreamcli validate --no-net "share/metainfo/$id.metainfo.xml" >/dev/null

# Uninstalling removes what the manifest lists.
xargs -d '\n' -a "$build/install_manifest.txt" -I{} rm -f "$root{}"
[[ -z "$(find "$root" -type f)" ]] || fail "left after uninstall: $(find "$root" -type f)"
echo PASS
