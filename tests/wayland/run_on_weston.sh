#!/bin/sh
# Runs a test program as a client of a Wayland compositor with two outputs of
# different sizes: a headless compositor hosts a nested one whose two outputs
# are windows on it (the headless backend of this compositor version offers
# a single output). The nested one takes screenshots for its clients.
#
#   run_on_weston.sh TEST_PROGRAM [ARGS...]
#
# Exits 77 (skipped) when the compositor or its screenshot client is not
# installed. Qt falls back to its offscreen platform when its Wayland plugin
# is missing; the test program tells that case apart.
set -u
program=$1
shift

for tool in weston weston-screenshooter; do
    if ! command -v "$tool" >/dev/null 2>&1; then
        echo "SKIP: $tool is not installed"
        exit 77
    fi
done

runtime=$(mktemp -d)
chmod 700 "$runtime"
parent=
nested=
cleanup() {
    [ -n "$nested" ] && kill "$nested" 2>/dev/null && wait "$nested" 2>/dev/null
    [ -n "$parent" ] && kill "$parent" 2>/dev/null && wait "$parent" 2>/dev/null
    rm -rf "$runtime"
}
trap cleanup EXIT
trap 'exit 1' INT TERM

cat >"$runtime/nested.ini" <<'INI'
[core]
shell=desktop-shell.so
[shell]
panel-position=none
locking=false
[output]
name=WL1
mode=1024x768
[output]
name=WL2
mode=800x600
INI

# Waits up to 10 s for a line in a compositor's log.
await() {
    i=0
    until grep -q "$2" "$1" 2>/dev/null; do
        i=$((i + 1))
        if [ $i -gt 100 ]; then
            echo "the compositor did not start: $1"
            cat "$1"
            exit 1
        fi
        sleep 0.1
    done
}

export XDG_RUNTIME_DIR="$runtime"
unset DISPLAY
weston --backend=headless-backend.so --socket=parent --no-config --idle-time=0 \
    --log="$runtime/parent.log" &
parent=$!
await "$runtime/parent.log" "Output 'headless' enabled"
# --debug lets clients take screenshots.
WAYLAND_DISPLAY=parent weston --backend=wayland-backend.so --output-count=2 --use-pixman \
    --socket=nested --config="$runtime/nested.ini" --idle-time=0 --debug \
    --log="$runtime/nested.log" &
nested=$!
await "$runtime/nested.log" "Output 'WL2' enabled"
await "$runtime/nested.log" "launching '.*weston-desktop-shell'"

WAYLAND_DISPLAY=nested QT_QPA_PLATFORM="wayland;offscreen" "$program" "$@"
