#!/usr/bin/env bash
# Builds the Debian package from the tree: installs the build dependencies debian/control names when
# any is missing, copies the tree without its build folders into OUT/source and builds there, so
# orrelin_<version>_<arch>.deb and its .changes land in OUT (build-deb/ by default).
#   package.sh [OUT]
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
out="$(realpath -m "${1:-$root/build-deb}")"

sudo_cmd=()
if [[ $(id -u) -ne 0 ]]; then sudo_cmd=(sudo); fi
if ! command -v dpkg-checkbuilddeps >/dev/null || ! (cd "$root" && dpkg-checkbuilddeps) 2>/dev/null; then
  echo "package: installing the build dependencies"
  export DEBIAN_FRONTEND=noninteractive
  "${sudo_cmd[@]}" apt-get update -q
  "${sudo_cmd[@]}" apt-get install -y -q --no-install-recommends dpkg-dev
  "${sudo_cmd[@]}" apt-get build-dep -y -q --no-install-recommends "$root/"
fi

# A fresh copy of the tree, and no package of an earlier run beside the new one. The copy holds the
# files git knows (tracked, or new and not ignored), else everything but the build folders.
source="$out/source"
rm -rf "$source" "$out"/orrelin_*.deb "$out"/orrelin-dbgsym_*.deb "$out"/orrelin_*.changes "$out"/orrelin_*.buildinfo
mkdir -p "$source"
if git -C "$root" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  (cd "$root" && git ls-files -z --cached --others --exclude-standard |
     while IFS= read -r -d '' file; do [[ ! -e "$file" ]] || printf '%s\0' "$file"; done |
     tar --null -T - -cf -) | tar -C "$source" -xf -
else
  tar -C "$root" --exclude='./build*' --exclude='./obj-*' --exclude='./.git' -cf - . | tar -C "$source" -xf -
fi

(cd "$source" && dpkg-buildpackage -b -us -uc -J"$(nproc)") >"$out/build.log" 2>&1 \
  || { tail -n 40 "$out/build.log" >&2; echo "package: the build failed; its log: $out/build.log" >&2; exit 1; }
ls "$out"/orrelin_*.deb
