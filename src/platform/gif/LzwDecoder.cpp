#include "LzwDecoder.h"

#include <cstring>

namespace platform::gif {

namespace {

constexpr int kMaxCodes = 4096; // 12-bit codes

void copy8(std::uint8_t* to, const std::uint8_t* from)
{
    std::uint64_t word;
    std::memcpy(&word, from, 8);
    std::memcpy(to, &word, 8);
}

} // namespace

bool decodeLzw(int minCodeSize, const std::uint8_t* data, std::size_t size, std::uint8_t* out,
               std::size_t pixelCount)
{
    if (minCodeSize < 1 || minCodeSize > 8)
        return false;
    // A new code stands for the previous code's string plus the first byte
    // of the string that follows it. Each code keeps the first 8 bytes of
    // its string (`head`, built in a register from the previous code's),
    // which is all of it for most codes: one 8-byte store writes it out.
    // Longer strings have all been written out once before, so they are
    // copied from the output, from where that string started. The slot
    // after the last code takes the definitions made once the table is full.
    std::uint64_t head[kMaxCodes + 1];
    std::uint32_t start[kMaxCodes + 1];
    std::uint16_t length[kMaxCodes + 1];
    const int clear = 1 << minCodeSize;
    const int endOfData = clear + 1;
    for (int i = 0; i < clear; ++i) {
        head[i] = std::uint64_t(i);
        length[i] = 1;
    }

    int codeSize = minCodeSize + 1;
    int next = clear + 2;
    std::size_t previousLength = 0; // of the last code's string; 0 right after a clear
    std::size_t previousStart = 0;
    std::uint64_t previousHead = 0;
    // The bits not yet used, from the lowest up; above bitCount they may
    // hold the low bits of data[in], which the next refill puts there again.
    std::uint64_t bits = 0;
    int bitCount = 0;
    std::size_t in = 0;
    std::size_t done = 0;

    while (done < pixelCount) {
        if (in + 8 <= size) {
            std::uint64_t word;
            std::memcpy(&word, data + in, 8); // little-endian, as the bits run
            bits |= word << bitCount;
            in += std::size_t(63 - bitCount) >> 3;
            bitCount |= 56;
        } else if (bitCount < codeSize) {
            while (bitCount <= 56 && in < size) {
                bits |= std::uint64_t(data[in++]) << bitCount;
                bitCount += 8;
            }
            if (bitCount < codeSize)
                return false; // the data ends early
        }
        const int code = int(bits & ((1u << codeSize) - 1));
        bits >>= codeSize;
        bitCount -= codeSize;

        if (unsigned(code - clear) <= 1u) {
            if (code == endOfData)
                return false; // ends before every pixel has come
            codeSize = minCodeSize + 1;
            next = clear + 2;
            previousLength = 0;
            continue;
        }
        if (code > next)
            return false; // a code that is not defined yet
        const bool defines = previousLength != 0;
        if (!defines && code >= clear)
            return false; // after a clear only a literal is defined
        // A code equal to `next` is the string being defined, which starts
        // (and so ends) with the previous string's first byte. With the
        // table full, `next` stays at kMaxCodes, which no code reaches.
        const bool isNext = code == next;
        const std::uint64_t firstByte = (isNext ? previousHead : head[code]) & 0xFF;
        const std::uint64_t defined =
            previousLength < 8 ? previousHead | firstByte << (8 * previousLength) : previousHead;
        head[next] = defined;
        start[next] = std::uint32_t(previousStart);
        length[next] = std::uint16_t(previousLength + 1);
        next += defines && next < kMaxCodes;

        const std::uint64_t string = isNext ? defined : head[code];
        const std::size_t len = length[code];
        std::uint8_t* to = out + done;
        const std::size_t room = pixelCount - done;
        if (len <= 8 && room >= 8) {
            std::memcpy(to, &string, 8); // the bytes past it are written over later
            done += len;
        } else if (len + 8 <= room) {
            // Whole 8-byte moves: a string that was written out before lies
            // wholly before this one, or (the one being defined) overlaps
            // it only at its last byte, fixed after.
            const std::uint8_t* from = out + start[code];
            for (std::size_t i = 0; i < len; i += 8)
                copy8(to + i, from + i);
            to[len - 1] = isNext ? to[0] : to[len - 1];
            done += len;
        } else {
            const std::size_t n = len < room ? len : room;
            if (len <= 8) {
                for (std::size_t i = 0; i < n; ++i)
                    to[i] = std::uint8_t(string >> (8 * i));
            } else {
                const std::uint8_t* from = out + start[code];
                for (std::size_t i = 0; i < n; ++i)
                    to[i] = from[i];
            }
            done += n;
        }
        previousStart = std::size_t(to - out);
        previousLength = len;
        previousHead = string;
        if (next == (1 << codeSize) && codeSize < 12)
            ++codeSize;
    }
    return true;
}

} // namespace platform::gif
