#include "LzwDecoder.h"

#include <cstring>

namespace platform::gif {

namespace {

constexpr int kMaxCodes = 4096; // 12-bit codes

} // namespace

bool decodeLzw(int minCodeSize, const std::uint8_t* data, std::size_t size, std::uint8_t* out,
               std::size_t pixelCount)
{
    if (minCodeSize < 1 || minCodeSize > 8)
        return false;
    // Every string in the table has already been written once: a new code
    // stands for the previous code's output plus the byte that follows it,
    // so a code is kept as where that output starts and how long it is, and
    // decoding it copies from the output itself.
    std::uint32_t start[kMaxCodes];
    std::uint16_t length[kMaxCodes];
    const int clear = 1 << minCodeSize;
    const int endOfData = clear + 1;

    int codeSize = minCodeSize + 1;
    int next = clear + 2;
    int previousLength = -1; // of the last code's output; -1 right after a clear
    std::size_t previousStart = 0;
    std::uint64_t bits = 0;
    int bitCount = 0;
    std::size_t in = 0;
    std::size_t done = 0;

    while (done < pixelCount) {
        if (bitCount < codeSize) {
            if (in + 8 <= size) {
                std::uint64_t word;
                std::memcpy(&word, data + in, 8); // little-endian, as the bits run
                bits |= word << bitCount;
                const int taken = (63 - bitCount) / 8;
                in += std::size_t(taken);
                bitCount += taken * 8;
                bits &= bitCount == 64 ? ~std::uint64_t(0) : (std::uint64_t(1) << bitCount) - 1;
            } else {
                while (bitCount < codeSize && in < size) {
                    bits |= std::uint64_t(data[in++]) << bitCount;
                    bitCount += 8;
                }
                if (bitCount < codeSize)
                    return false; // the data ends early
            }
        }
        const int code = int(bits & ((1u << codeSize) - 1));
        bits >>= codeSize;
        bitCount -= codeSize;

        if (code == clear) {
            codeSize = minCodeSize + 1;
            next = clear + 2;
            previousLength = -1;
            continue;
        }
        if (code == endOfData)
            return false; // ends before every pixel has come
        if (code < clear) {
            if (previousLength >= 0 && next < kMaxCodes) {
                start[next] = std::uint32_t(previousStart);
                length[next] = std::uint16_t(previousLength + 1);
                ++next;
            }
            previousStart = done;
            out[done++] = std::uint8_t(code);
            previousLength = 1;
        } else {
            if (previousLength < 0 || code > next || (code == next && next >= kMaxCodes))
                return false; // a code that is not defined (yet)
            const bool kwkwk = code == next;
            if (next < kMaxCodes) {
                start[next] = std::uint32_t(previousStart);
                length[next] = std::uint16_t(previousLength + 1);
                ++next;
            }
            const std::size_t len = length[code];
            const std::size_t n = len < pixelCount - done ? len : pixelCount - done;
            const std::uint8_t* from = out + start[code];
            std::uint8_t* to = out + done;
            if (kwkwk) {
                // The string ends with its own first byte, written just now.
                for (std::size_t i = 0; i < n; ++i)
                    to[i] = from[i];
            } else if (len <= 8 && done + 8 <= pixelCount) {
                // Most strings are short: one 8-byte move. The bytes past the
                // string are overwritten by the strings that follow.
                std::uint64_t word;
                std::memcpy(&word, from, 8);
                std::memcpy(to, &word, 8);
            } else {
                std::memcpy(to, from, n); // strings lie wholly before `done`
            }
            previousStart = done;
            done += n;
            previousLength = int(len);
        }
        if (next == (1 << codeSize) && codeSize < 12)
            ++codeSize;
    }
    return true;
}

} // namespace platform::gif
