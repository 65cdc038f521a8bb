#!/usr/bin/env bash
# Builds the Debian package from a build tree that is built already (no second
# compile), then checks it without installing it: the files it holds and
# where, its dependencies, the one version everywhere, the programs run from
# the unpacked package, and lintian's verdict.
#   tests/package/check_package.sh BUILD_DIR
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "${1:?usage: check_package.sh BUILD_DIR}" && pwd)

for tool in dpkg-deb dpkg-shlibdeps dh; do
  if ! command -v "$tool" >/dev/null; then
    echo "package test skipped: $tool is not installed (scripts/setup installs it)"
    exit 0
  fi
done

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

"$root/scripts/package" --build-dir "$build" --out "$tmp/out" >/dev/null
debs=("$tmp"/out/*.deb)
[[ ${#debs[@]} -eq 1 && -f ${debs[0]} ]] || fail "expected one package, found: ${debs[*]}"
deb=${debs[0]}
version=$(dpkg-deb -f "$deb" Version)
arch=$(dpkg --print-architecture)
[[ $(basename "$deb") == "vistrello_${version}_${arch}.deb" ]] || fail "package named $(basename "$deb")"
[[ $(dpkg-deb -f "$deb" Package) == vistrello ]] || fail "package name"

# Contents: exactly the files a desktop, man and dpkg expect (no stray debug
# or build files), owned by root.
dpkg-deb --contents "$deb" >"$tmp/contents"
files=$(awk '/^[^d]/ {print $NF}' "$tmp/contents" | sed 's|^\./|/|' | sort)
share=/usr/share
expected=$(printf '%s\n' /usr/bin/vistrello /usr/lib/vistrello/libbrovex.so \
  $share/applications/vistrello.desktop \
  $share/metainfo/example.morvane.Vistrello.metainfo.xml \
  $share/icons/hicolor/{16x16,32x32,48x48,64x64,128x128,256x256}/apps/vistrello.png \
  $share/icons/hicolor/scalable/apps/vistrello.svg \
  $share/man/man1/vistrello.1.gz \
  $share/doc/vistrello/copyright $share/doc/vistrello/changelog.gz | sort)
[[ $files == "$expected" ]] \
  || fail "the package's files differ from the expected ones:$(diff <(echo "$expected") <(echo "$files") | grep '^[<>]')"
owners=$(awk '{print $2}' "$tmp/contents" | sort -u)
[[ $owners == root/root ]] || fail "files owned by $owners"

# Dependencies: the linked libraries found by dpkg-shlibdeps; the libraries
# the program opens at run time recommended.
depends=$(dpkg-deb -f "$deb" Depends)
for lib in libc6 libqt6core6 libqt6widgets6 libgif7; do
  [[ $depends == *"$lib "* || $depends == *"$lib," || $depends == *"$lib" ]] \
    || fail "Depends lacks $lib: $depends"
done
recommends=$(dpkg-deb -f "$deb" Recommends)
[[ $recommends == *libfreeimage3* && $recommends == *libmediainfo0v5* ]] \
  || fail "Recommends lacks the run-time libraries: $recommends"

# The unpacked program, run from the temporary folder.
dpkg-deb -x "$deb" "$tmp/root"
program=$tmp/root/usr/bin/vistrello
[[ $("$program" --version) == "Vistrello $version" ]] \
  || fail "--version says '$("$program" --version)', the package $version"
grep -q "<release version=\"$version\"" "$tmp/root$share/metainfo/"*.metainfo.xml \
  || fail "the metainfo's release is not $version"
[[ $(zcat "$tmp/root$share/doc/vistrello/changelog.gz" | head -1) == "vistrello ($version) "* ]] \
  || fail "the changelog's last entry is not $version"

# A 3 x 2 picture in binary PPM, which Qt reads without any plugin.
picture=$tmp/three-by-two.ppm
{ printf 'P6\n3 2\n255\n'; printf '\377\0\0\0\377\0\0\0\377\377\377\0\0\377\377\377\0\377'; } >"$picture"
details=$("$program" --details "$picture") || fail "--details failed on a picture"
grep -qxF "Complete name: $picture" <<<"$details" || fail "--details names no file: $details"
grep -qx "Width: 3 pixels" <<<"$details" && grep -qx "Height: 2 pixels" <<<"$details" \
  || fail "--details gives no size 3 x 2: $details"

# The manual page lists every option that --help lists.
man=$(zcat "$tmp/root$share/man/man1/vistrello.1.gz" | sed 's/\\-/-/g')
for option in $("$program" --help | grep -Eo '(^| )--?[a-z]+' | sort -u); do
  grep -q -- "$option" <<<"$man" || fail "the manual page lacks $option"
done

if command -v lintian >/dev/null; then
  lintian --fail-on error,warning "$deb" \
    || fail "lintian: errors or warnings (above)"
else
  echo "lintian is not installed: the package's lintian check skipped"
fi
echo "package $(basename "$deb"): contents, dependencies, version, --version, --details and lintian checked"
