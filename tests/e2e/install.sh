#!/usr/bin/env bash
# `cmake --install` of a build into a fresh prefix: the program, its BIFF reader where the program looks
# for it, the desktop entry and the icons of every size.
# usage: install.sh BUILD_DIR
set -euo pipefail
build=$1
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null
for file in bin/yanzhou libexec/yanzhou/yanzhou-xls-reader share/applications/yanzhou.desktop; do
  [ -x "$prefix/$file" ] || [ -f "$prefix/$file" ] || { echo "missing $file" >&2; exit 1; }
done
grep -q '^Exec=yanzhou$' "$prefix/share/applications/yanzhou.desktop"
grep -q '^Icon=yanzhou$' "$prefix/share/applications/yanzhou.desktop"
for size in 16 24 32 48 64 128 256; do
  icon="$prefix/share/icons/hicolor/${size}x${size}/apps/yanzhou.png"
  # The PNG header gives width and height as big-endian numbers at bytes 16 and 20.
  read -r width height < <(od -An -tu1 -j16 -N8 "$icon" | awk '{print $3*256+$4, $7*256+$8}')
  [ "$width" -eq "$size" ] && [ "$height" -eq "$size" ] || { echo "$icon is ${width}x${height}" >&2; exit 1; }
done
# The installed reader runs where it stands.
out=$("$prefix/libexec/yanzhou/yanzhou-xls-reader" 2>&1 || true)
[[ "$out" == usage:* ]] || { echo "the installed reader did not run: $out" >&2; exit 1; }
echo "installed: $(cd "$prefix" && find . -type f | sort | tr '\n' ' ')"
