/*
 * Builds minimal headers for seven formats, each declaring a chosen width and height, using big-
 * and little-endian field writers and PNG-style chunk and JP2 box wrappers. headers() returns one
 * fixed table of these builders. Each entry carries a file name, a FreeImage format code and the
 * largest size its fields hold, so a test can write every header at sizes up to that limit and
 * watch how the loader copes.
 */
#pragma once

// Picture headers laid out byte by byte, declaring any size, for the formats
// whose size the loader reads itself. Only the fields the loader reads are
// filled; the rest is zero.

#include "imaging/PictureHeaders.h"

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <vector>

namespace hostile {

// Writes the low n bytes of v, most significant first: be(0x0102, 2) gives 01 02, and be(v, 2)
// keeps only the lower 16 bits of v.
inline QByteArray be(std::uint32_t v, int n)
{
    QByteArray out;
    for (int i = n - 1; i >= 0; --i)
        out.append(char(v >> (8 * i)));
    return out;
}

// Writes the same n low bytes in reverse order: le(0x0102, 2) gives 02 01.
inline QByteArray le(std::uint32_t v, int n)
{
    QByteArray out;
    for (int i = 0; i < n; ++i)
        out.append(char(v >> (8 * i)));
    return out;
}

inline QByteArray chunk(const char* type, const QByteArray& body) // PNG and MNG
{
    // Writes the length of the body alone, then the type, the body and four zero bytes in the
    // checksum's place.
    return be(std::uint32_t(body.size()), 4) + type + body + be(0, 4);
}

inline QByteArray box(const char* type, const QByteArray& body) // JP2
{
    // The length field counts the 8 header bytes as well, so an empty body gives 8.
    return be(std::uint32_t(body.size() + 8), 4) + type + body;
}

inline QByteArray codestream(std::uint32_t w, std::uint32_t h)
{
    QByteArray siz = be(0, 2) + be(w, 4) + be(h, 4) + be(0, 4) + be(0, 4) + be(w, 4) + be(h, 4) +
                     be(0, 4) + be(0, 4) + be(3, 2);
    // One three-byte group per component, appended three times to match the count 3 written just
    // before them.
    for (int c = 0; c < 3; ++c)
        siz += QByteArray("\x07\x01\x01", 3);
    // The segment length counts its own two bytes: the body is 36 bytes of fields plus three
    // 3-byte groups, 45 in all, so 47 is written.
    return be(0xFF4F, 2) + be(0xFF51, 2) + be(std::uint32_t(siz.size() + 2), 2) + siz;
}

struct Header
{
    const char* name; // file name, with the format's extension
    int format;       // FreeImage format code
    QByteArray (*make)(std::uint32_t w, std::uint32_t h);
    std::uint32_t largest; // the largest size its fields can declare
};

inline const std::vector<Header>& headers()
{
    // Built once on the first call and shared by every caller after that.
    static const std::vector<Header> all = {
        {"a.iff", 5,
         [](std::uint32_t w, std::uint32_t h) {
             // bmhd comes to 2 + 2 + 4 + 1 + 11 = 20 bytes, matching the length written before it;
             // the FORM length counts everything after it, 4 + 4 + 4 + 20 = 32.
             const QByteArray bmhd = be(w, 2) + be(h, 2) + be(0, 4) + be(24, 1) + QByteArray(11, 0);
             const QByteArray body = QByteArray("ILBM") + "BMHD" + be(20, 4) + bmhd;
             return QByteArray("FORM") + be(std::uint32_t(body.size()), 4) + body;
         },
         65535},
        {"a.mng", 6,
         [](std::uint32_t w, std::uint32_t h) {
             return QByteArray("\x8AMNG\r\n\x1A\n", 8) +
                    chunk("MHDR", be(64, 4) + be(32, 4) + QByteArray(20, 0)) +
                    chunk("IHDR", be(w, 4) + be(h, 4) + QByteArray("\x08\x06\0\0\0", 5));
         },
         100000},
        {"a.dds", 24,
         [](std::uint32_t w, std::uint32_t h) {
             return QByteArray("DDS ") + le(124, 4) + le(0x100F, 4) + le(h, 4) + le(w, 4) +
                    QByteArray(108, 0);
         },
         100000},
        {"a.sgi", 28,
         [](std::uint32_t w, std::uint32_t h) {
             return be(474, 2) + be(0, 1) + be(1, 1) + be(3, 2) + be(w, 2) + be(h, 2) + be(4, 2) +
                    QByteArray(500, 0);
         },
         65535},
        {"a.j2k", 30, [](std::uint32_t w, std::uint32_t h) { return codestream(w, h); }, 100000},
        {"a.jp2", 31,
         [](std::uint32_t w, std::uint32_t h) {
             return box("jP  ", be(0x0D0A870A, 4)) + box("ftyp", QByteArray("jp2 ") + be(0, 4)) +
                    box("jp2h", box("ihdr", be(h, 4) + be(w, 4) + be(3, 2) +
                                                QByteArray("\x07\x07\x00\x00", 4))) +
                    box("jp2c", codestream(w, h));
         },
         100000},
        {"a.pct", 33,
         [](std::uint32_t w, std::uint32_t h) {
             return QByteArray(512, 0) + be(0, 2) + be(0, 2) + be(0, 2) + be(h, 2) + be(w, 2) +
                    QByteArray("\x00\x11\x02\xFF", 4);
         },
         32767},
    };
    return all;
}

} // namespace hostile
