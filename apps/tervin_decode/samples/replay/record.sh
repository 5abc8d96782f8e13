#!/bin/sh
# Records what tervin-decode prints for each case of the replay sample: <name>.out, <name>.err
# and one line "name<TAB>exit code<TAB>arguments" in expected.txt. Only for an intended change:
# the replay test compares every later build with these files byte for byte.
#   record.sh BUILD_DIR
set -eu
build=$(cd "$1" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT
export XDG_DATA_HOME="$data"
"$build/bin/component-register" "$build/lib/libtervin2.so" >/dev/null
"$build/bin/component-register" "$build/lib/libtervin1.so" >/dev/null
cd "$here"
: > expected.txt
# Arguments: @NAME is the sample file NAME; <NAME feeds it on standard input.
while read -r name args; do
    set --
    stdin=/dev/null
    for a in $args; do
        case "$a" in
            @*) set -- "$@" "${a#@}" ;;
            \<*) stdin="${a#<}" ;;
            *) set -- "$@" "$a" ;;
        esac
    done
    code=0
    "$build/bin/tervin-decode" "$@" < "$stdin" > "$name.out" 2> "$name.err" || code=$?
    printf '%s\t%s\t%s\n' "$name" "$code" "$args" >> expected.txt
done <<'CASES'
vx90.plain --class Tervin2.BmClass2 @frames.hex
vx90.stdin <frames.hex
vx90.fresh --fresh @frames.hex
vx90.json --json @frames.hex
vx90.json-fresh --json --fresh @frames.hex
vx90.journal --journal @frames.journal
vx90.journal-json --json --journal @frames.journal
vx10.plain --class Tervin1.BmClass1 @frames.hex
vx10.fresh --class Tervin1.BmClass1 --fresh @frames.hex
vx10.json --class Tervin1.BmClass1 --json @frames.hex
vx10.json-fresh --class Tervin1.BmClass1 --json --fresh @frames.hex
vx10.journal --class Tervin1.BmClass1 --journal @frames.journal
vx10.journal-json --class Tervin1.BmClass1 --json --journal @frames.journal
CASES
