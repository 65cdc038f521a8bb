// libFuzzer target for the EXIF reader.
//
// Each input is read from memory and, through a memory-backed file, from
// "disk"; both must give the same sections. Every value of every tag is then
// decoded in every form, so that each decoder sees hostile bytes.

#include "platform/exif/ExifReader.h"

#include <QString>
#include <cstdint>
#include <cstdlib>
#include <sys/mman.h>
#include <unistd.h>

using namespace platform::exif;

namespace {

// Writes the input into an anonymous in-memory file and reads it back through its /proc/self/fd
// path, so the file route of the reader sees the same bytes as the buffer route; any failure to
// create or fill the file aborts, since a short file would make the readings differ for reasons
// outside the reader.
std::optional<ExifData> readThroughFile(const uint8_t* data, size_t size)
{
    const int fd = memfd_create("exif-fuzz", 0);
    if (fd < 0)
        std::abort();
    size_t written = 0;
    // A write may take fewer bytes than asked, so it repeats from where the last one stopped until
    // every byte is in.
    while (written < size) {
        const ssize_t n = write(fd, data + written, size - written);
        if (n <= 0)
            std::abort();
        written += size_t(n);
    }
    auto exif = readExifFromFile(QStringLiteral("/proc/self/fd/%1").arg(fd));
    // The path names the descriptor only while it is open, so it is closed only after the read.
    close(fd);
    return exif;
}

void decodeEverything(const ExifData& exif)
{
    // Every result adds to this sum, so each decoder's output is used.
    size_t sink = 0;
    for (const Section section : kSections) {
        for (const Tag& tag : exif.tags(section)) {
            sink += size_t(exif.valueText(tag).size());
            sink += size_t(exif.rawValue(tag).size());
            sink += exif.text(tag).value_or(QString()).size();
            sink += exif.dateTime(tag).has_value();
            sink += exif.version(tag).has_value();
            // The indices tried are the first, the last and one past the end: a count of 4 gives
            // 0, 3 and 4, and a count of 0 gives 0 three times.
            const quint32 last = tag.count() ? tag.count() - 1 : 0;
            for (const quint32 i : {quint32(0), last, tag.count()}) {
                sink += exif.integer(tag, i).has_value();
                sink += exif.unsignedRational(tag, i).has_value();
                sink += exif.signedRational(tag, i).has_value();
                sink += exif.real(tag, i).has_value();
            }
        }
    }
    sink += exif.orientation().value_or(0);
    sink += exif.isoSpeedRatings().has_value();
    sink += exif.gpsDateTime().has_value();
    if (sink == 0xFFFFFFFFFFFFull) // keeps the work from being optimised away
        std::abort();
}

bool sameSections(const ExifData& a, const ExifData& b)
{
    if (a.byteOrder() != b.byteOrder() || a.thumbnailLocated() != b.thumbnailLocated())
        return false;
    for (const Section section : kSections) {
        if (a.tagCount(section) != b.tagCount(section) ||
            a.loadErrors(section) != b.loadErrors(section))
            return false;
        // Tag counts match by this point, so indexing b's tags by a's count stays in range.
        for (int i = 0; i < a.tagCount(section); ++i)
            if (a.valueText(a.tags(section)[i]) != b.valueText(b.tags(section)[i]))
                return false;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const auto fromMemory =
        readExifFromBuffer(QByteArrayView(reinterpret_cast<const char*>(data), qsizetype(size)));
    const auto fromFile = readThroughFile(data, size);
    // One reading finding EXIF data and the other not is a disagreement.
    if (fromMemory.has_value() != fromFile.has_value())
        std::abort();
    if (!fromMemory)
        return 0;
    if (!sameSections(*fromMemory, *fromFile))
        std::abort();
    decodeEverything(*fromMemory);
    return 0;
}
