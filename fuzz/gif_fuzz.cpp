// libFuzzer target for the GIF reader.
//
// Each input is read frame by frame from memory, every frame decoded and
// composed onto the logical screen both from its 32-bit pixels and from its
// palette indices (which must agree), then read again through a file as the
// program reads it, counting the frames that decode; both must agree.

#include "platform/gif/GifComposer.h"
#include "platform/gif/GifReader.h"

#include <QString>
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <new>
#include <sys/mman.h>
#include <unistd.h>

using namespace platform::gif;

namespace {

// Screens larger than this are decoded but not composed, so that a 30-byte
// header cannot make every run clear half a gigabyte.
constexpr std::int64_t kMaxComposedPixels = 4 * 1024 * 1024;

bool samePixels(const platform::Bitmap32& a, const platform::Bitmap32& b)
{
    return a.size() == b.size() &&
           std::equal(a.bits(), a.bits() + std::size_t(a.width()) * std::size_t(a.height()),
                      b.bits());
}

int readFromMemory(const uint8_t* data, size_t size)
{
    std::unique_ptr<GifReader> reader = GifReader::openMemory(data, size);
    if (!reader)
        return 0;
    const QSize screen = reader->screenSize();
    // One composer draws the 32-bit frames, the other the palette indices
    // they were expanded from: the two must give the same pictures.
    std::unique_ptr<GifComposer> composer, fromIndices;
    if (std::int64_t(screen.width()) * screen.height() <= kMaxComposedPixels) {
        composer = std::make_unique<GifComposer>(screen);
        fromIndices = std::make_unique<GifComposer>(screen);
    }
    RawFrame raw;
    Frame frame;
    std::vector<std::uint8_t> indices;
    int frames = 0;
    while (reader->readRaw(raw) == GifReader::Result::Frame &&
           GifReader::decodeRaw(raw, &frame, indices)) {
        ++frames;
        if (!frame.area.isEmpty() && frame.pixels.size() != frame.area.size())
            std::abort();
        if (composer) {
            composer->draw(frame);
            fromIndices->draw(raw, indices.data());
            if (!samePixels(composer->canvas(), fromIndices->canvas()))
                std::abort();
            const platform::Bitmap32 alone = framePicture(screen, frame);
            if (alone.size() != screen || !samePixels(alone, framePicture(raw, indices.data())))
                std::abort();
        }
    }
    return frames;
}

int countThroughFile(const uint8_t* data, size_t size)
{
    const int fd = memfd_create("gif-fuzz", 0);
    if (fd < 0)
        std::abort();
    size_t written = 0;
    while (written < size) {
        const ssize_t n = write(fd, data + written, size - written);
        if (n <= 0)
            std::abort();
        written += size_t(n);
    }
    const int count = countDecodableFrames(QStringLiteral("/proc/self/fd/%1").arg(fd));
    close(fd);
    return count;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    try {
        const int frames = readFromMemory(data, size);
        if (countThroughFile(data, size) != frames)
            std::abort(); // the two ways of reading disagree
    } catch (const std::bad_alloc&) {
        // Within the limits memory may still run out; that is not a finding.
    }
    return 0;
}
