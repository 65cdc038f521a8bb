#!/usr/bin/env bash
# make_seeds.sh OUTDIR — writes the seed corpus of the EXIF fuzz target: one
# block with all five sections in each byte order, the same block inside a
# JPEG, a PNG and bare, a block whose directory links to itself, and a block
# cut short. Every byte is laid out here by hand.
set -euo pipefail
out=${1:?usage: make_seeds.sh OUTDIR}
mkdir -p "$out"

# Byte writers; the byte order of u16/u32 follows $order (II or MM).
b() { local x; for x in "$@"; do printf '\\x%02x' $((x & 255)); done; }
u16() {
  if [ "$order" = II ]; then b $(($1)) $(($1 >> 8)); else b $(($1 >> 8)) $(($1)); fi
}
u32() {
  if [ "$order" = II ]; then u16 $(($1 & 65535)); u16 $(($1 >> 16))
  else u16 $(($1 >> 16)); u16 $(($1 & 65535)); fi
}
be32() { b $(($1 >> 24)) $(($1 >> 16)) $(($1 >> 8)) $(($1)); }
text() { printf '%s' "$1" | od -An -v -tx1 | tr -d ' \n' | sed 's/../\\x&/g'; }
nul() { local i; for ((i = 0; i < $1; i++)); do printf '\\x00'; done; }
# A directory entry: number, type, count, then the 4-byte value field.
entry() { u16 "$1"; u16 "$2"; u32 "$3"; }
emit() { printf '%b' "$1"; }

# Layout (offsets in the block):
#   0 header | 8 IFD0 (5 entries) | 74 its values | 88 Exif IFD (4) | 142 its
#   values | 186 interop IFD (1) | 204 GPS IFD (3) | 246 latitude | 270 IFD1
#   (2) | 300 thumbnail (4 bytes) | 304 end
block() {
  local s=""
  s+=$(text "$order"); s+=$(u16 42); s+=$(u32 8)
  s+=$(u16 5)
  s+=$(entry 271 2 6); s+=$(u32 74)               # Make
  s+=$(entry 274 3 1); s+=$(u16 6); s+=$(nul 2)   # Orientation 6
  s+=$(entry 282 5 1); s+=$(u32 80)               # XResolution
  s+=$(entry 34665 4 1); s+=$(u32 88)             # Exif directory
  s+=$(entry 34853 4 1); s+=$(u32 204)            # GPS directory
  s+=$(u32 270)                                   # next: IFD1
  s+=$(text Maker); s+=$(nul 1); s+=$(u32 72); s+=$(u32 1)
  s+=$(u16 4)
  s+=$(entry 33434 5 1); s+=$(u32 142)            # ExposureTime
  s+=$(entry 36867 2 20); s+=$(u32 150)           # DateTimeOriginal
  s+=$(entry 37510 7 16); s+=$(u32 170)           # UserComment
  s+=$(entry 40965 4 1); s+=$(u32 186)            # interoperability directory
  s+=$(u32 0)
  s+=$(u32 1); s+=$(u32 250)
  s+=$(text "2024:02:29 13:45:07"); s+=$(nul 1)
  s+=$(text ASCII); s+=$(nul 3); s+=$(text Hello!!!)
  s+=$(u16 1)
  s+=$(entry 1 2 4); s+=$(text R98); s+=$(nul 1)  # InteropIndex
  s+=$(u32 0)
  s+=$(u16 3)
  s+=$(entry 0 1 4); s+=$(b 2 2 0 0)              # GPS version
  s+=$(entry 1 2 2); s+=$(text N); s+=$(nul 3)    # latitude reference
  s+=$(entry 2 5 3); s+=$(u32 246)                # latitude
  s+=$(u32 0)
  s+=$(u32 52); s+=$(u32 1); s+=$(u32 30); s+=$(u32 1); s+=$(u32 1234); s+=$(u32 100)
  s+=$(u16 2)
  s+=$(entry 513 4 1); s+=$(u32 300)              # thumbnail offset
  s+=$(entry 514 4 1); s+=$(u32 4)                # thumbnail length
  s+=$(u32 0)
  s+=$(b 0xFF 0xD8 0xFF 0xD9)
  printf '%s' "$s"
}

order=II; le=$(block)
order=MM; be=$(block)
emit "$le" > "$out/block-le.tif"
emit "$be" > "$out/block-be.tif"
emit "$(text Exif)$(nul 2)$le" > "$out/bare.exif"
head -c 120 "$out/block-be.tif" > "$out/cut.tif"

# JPEG: start of image, JFIF, EXIF segment (2 + 6 + 304 bytes), scan, end.
emit "$(b 0xFF 0xD8 0xFF 0xE0 0 16)$(text JFIF)$(b 0 1 1 0 0 1 0 1 0 0)" > "$out/camera.jpg"
emit "$(b 0xFF 0xE1 1 56)$(text Exif)$(nul 2)$le" >> "$out/camera.jpg"
emit "$(b 0xFF 0xDA 0 8 1 1 0 0 63 0 0x12 0x34 0xFF 0xD9)" >> "$out/camera.jpg"

# PNG: signature, IHDR, eXIf with the big-endian block, IDAT, IEND (CRCs zero).
{
  emit "$(b 0x89)$(text PNG)$(b 13 10 26 10)"
  emit "$(be32 13)$(text IHDR)$(b 0 0 0 1 0 0 0 1 8 2 0 0 0)$(nul 4)"
  emit "$(be32 304)$(text eXIf)$be$(nul 4)"
  emit "$(be32 2)$(text IDAT)$(b 0x78 0x9C)$(nul 4)"
  emit "$(be32 0)$(text IEND)$(nul 4)"
} > "$out/exif.png"

# A directory whose next directory is itself.
order=II
emit "$(text II)$(u16 42)$(u32 8)$(u16 1)$(entry 274 3 1)$(u16 3)$(nul 2)$(u32 8)" > "$out/loop.tif"
