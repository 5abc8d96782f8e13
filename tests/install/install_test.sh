#!/usr/bin/env bash
# Installs into a temporary prefix with DESTDIR, registers the decoders system-wide there and
# decodes with the installed tervin-decode: no build-tree path involved.
set -euo pipefail
build=$1
samples=$2
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
prefix=/opt/lodrix-test
DESTDIR="$root" cmake --install "$build" --prefix "$prefix" >/dev/null
top="$root$prefix"
fail() { echo "install test: $*" >&2; exit 1; }

for f in bin/lodrix bin/lodrix-log bin/vantorel bin/tervin-decode bin/meter-sim bin/component-register \
         lib/libtervin2.so.1 lib/libtervin1.so.1 \
         share/applications/lodrix.desktop share/applications/vantorel.desktop \
         share/icons/hicolor/scalable/apps/lodrix.svg share/icons/hicolor/32x32/apps/vantorel.png \
         share/man/man1/tervin-decode.1 share/man/man1/meter-sim.1 share/man/man1/component-register.1 \
         share/man/man1/lodrix-log.1; do
    [ -e "$top/$f" ] || fail "missing $f"
done

# No per-user registry: only the system-wide one under the installed prefix counts.
export XDG_DATA_HOME="$root/empty-user-data"
"$top/bin/component-register" --system "$top/lib/libtervin2.so.1" >/dev/null
"$top/bin/component-register" --system "$top/lib/libtervin1.so.1" >/dev/null
registry="$top/share/tervin/components.list"
[ -f "$registry" ] || fail "no system registry at $registry"
grep -q "^Tervin2.BmClass2	$top/lib/libtervin2.so.1" "$registry" || fail "Tervin2 not recorded: $(cat "$registry")"
grep -qF "$build" "$registry" && fail "the registry names the build tree: $(cat "$registry")"
[ -e "$XDG_DATA_HOME" ] && fail "a per-user registry was written"

out=$("$top/bin/tervin-decode" "$samples")
echo "$out" | head -n 1 | grep -qx "DCV, 1.23456E+0" || fail "unexpected output: $out"
out=$(echo "10 02 00 0F 06 00 00 00 20 31 2E 32 33 34 35 36 45 2B 30 00 10 03" |
      "$top/bin/tervin-decode" --class Tervin1.BmClass1)
[ "$out" = "DCV, 1.23400E+0" ] || fail "unexpected Tervin1 output: $out"

"$top/bin/component-register" --system --unregister "$top/lib/libtervin2.so.1" >/dev/null
if "$top/bin/tervin-decode" "$samples" >/dev/null 2>&1; then fail "decoded after unregistering"; fi
echo "install test: passed"
