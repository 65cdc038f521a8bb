#!/usr/bin/env bash
# Installs the build tree under a temporary prefix and checks what a Linux
# desktop reads from it: the desktop entry, the AppStream metainfo (offline:
# its screenshot address is not fetched) and the icons.
#   check_install_tree.sh BUILD_DIR
set -euo pipefail
build=$1
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null

fail() { echo "FAIL: $*" >&2; exit 1; }
share=$prefix/share
[[ -x $prefix/bin/vistrello ]] || fail "no program in bin/"

desktop=$share/applications/vistrello.desktop
desktop-file-validate "$desktop"
mime=$(sed -n 's/^MimeType=//p' "$desktop")
[[ $mime == *image/jpeg* && $mime == *image/png* ]] || fail "the desktop entry lost its picture types"
[[ $mime != *text/* ]] || fail "the desktop entry claims text files: $mime"

metainfo=("$share"/metainfo/*.metainfo.xml)
[[ ${#metainfo[@]} -eq 1 && -f ${metainfo[0]} ]] || fail "expected one metainfo file"
appstreamcli validate --no-net "${metainfo[0]}"
grep -q '<launchable type="desktop-id">vistrello.desktop</launchable>' "${metainfo[0]}" \
  || fail "the metainfo does not launch the installed desktop entry"
grep -q '<content_rating' "${metainfo[0]}" || fail "no content rating"
grep -q '<screenshot' "${metainfo[0]}" || fail "no screenshot"

for size in 16 32 48 64 128 256; do
  icon=$share/icons/hicolor/${size}x${size}/apps/vistrello.png
  [[ -f $icon ]] || fail "no ${size}x${size} icon"
  # PNG width and height are big-endian at bytes 16 and 20.
  read -r w h < <(od -An -tu1 -j16 -N8 "$icon" \
    | awk '{print $1*16777216+$2*65536+$3*256+$4, $5*16777216+$6*65536+$7*256+$8}')
  [[ $w -eq $size && $h -eq $size ]] || fail "$icon is ${w}x${h}"
done
svg=$share/icons/hicolor/scalable/apps/vistrello.svg
[[ -f $svg ]] && grep -q '<svg' "$svg" || fail "no scalable icon"
echo "installed tree: desktop entry, metainfo and icons valid"
