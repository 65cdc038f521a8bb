// Damaged and hostile blocks: each damage lands in the right section's load
// errors, the rest of the block is still read, and nothing is read from
// outside the block.

#include "ExifBlockBuilder.h"
#include "platform/exif/ExifReader.h"
#include "platform/exif/ExifTags.h"

#include <functional>
#include <gtest/gtest.h>

using namespace platform::exif;
using namespace exiftest;

namespace {

constexpr auto kBadOffset = LoadError::BadDirectoryOffset;
constexpr auto kBadCount = LoadError::BadTagCount;
constexpr auto kBadHeaders = LoadError::BadTagHeaders;

// The expected tag count and load errors of one section after reading.
struct SectionState
{
    Section section;
    int tagCount;
    LoadErrors errors;
};

struct DamageCase
{
    const char* name;
    std::function<void(TiffBuilder&)> build;
    // Sections not listed hold no tags and have no errors.
    std::vector<SectionState> expected;
    // Whether the reader is expected to find the thumbnail's picture bytes.
    bool thumbnailLocated = false;
};

Entry orientation(const TiffBuilder& b)
{
    return b.shorts(tags::Orientation, {6});
}

// Thirteen bytes that begin and end like a JPEG, used as the thumbnail picture.
const QByteArray kPicture("\xFF\xD8 picture \xFF\xD9", 13);

const std::vector<DamageCase>& damageCases()
{
    // The builder only appends, so each build adds directories before the entries that point at
    // them and ends by setting the first directory offset. Pointer entries count as tags of the
    // directory holding them, which is why Main has 2 tags in the Exif pointer cases.
    static const std::vector<DamageCase> cases = {
        {"first directory past the end",
         [](TiffBuilder& b) {
             b.addDirectory({orientation(b)});
             b.setFirstDirectory(b.size() + 100);
         },
         {{Section::Main, 0, kBadOffset}}},
        {"first directory inside the header",
         [](TiffBuilder& b) {
             b.addDirectory({orientation(b)});
             // Offset 4 lies inside the 8-byte header.
             b.setFirstDirectory(4);
         },
         {{Section::Main, 0, kBadOffset}}},
        {"first directory at the last byte",
         [](TiffBuilder& b) {
             b.addDirectory({orientation(b)});
             // Only one byte remains at that offset, too few for the 2-byte entry count.
             b.setFirstDirectory(b.size() - 1);
         },
         {{Section::Main, 0, kBadOffset}}},
        {"Exif pointer past the end",
         [](TiffBuilder& b) {
             b.setFirstDirectory(
                 b.addDirectory({orientation(b), b.longs(tags::ExifIfdPointer, {0xFFFFFF00})}));
         },
         {{Section::Main, 2, {}}, {Section::Exif, 0, kBadOffset}}},
        {"Exif pointer that is text",
         [](TiffBuilder& b) {
             // An ASCII "8" with its terminator fits inline; being text rather than a LONG, it
             // yields no Exif directory.
             b.setFirstDirectory(b.addDirectory({TiffBuilder::ascii(tags::ExifIfdPointer, "8")}));
         },
         {{Section::Main, 1, {}}, {Section::Exif, 0, kBadOffset}}},
        {"directory's tag count runs past the end",
         [](TiffBuilder& b) {
             // Forty entries are claimed but two written, so 40 × 12 bytes reach far past the
             // block; both written entries are still read.
             b.setFirstDirectory(
                 b.addDirectory({orientation(b), b.shorts(tags::ResolutionUnit, {2})}, 0, 40));
         },
         {{Section::Main, 2, kBadCount}}},
        {"tag's value runs past the end",
         [](TiffBuilder& b) {
             // An ASCII value of 1000 bytes at offset 8 overruns the block's 38 bytes, so that
             // entry is dropped.
             b.setFirstDirectory(b.addDirectory({orientation(b), Entry{270, 2, 1000, {}, 8}}));
         },
         {{Section::Main, 1, kBadHeaders}}},
        {"count times size beyond 32 bits",
         [](TiffBuilder& b) {
             // 0x40000001 LONGs are 4 bytes more than 4 GiB: cut to 32 bits,
             // they would pass as an inline value.
             b.setFirstDirectory(
                 b.addDirectory({orientation(b), Entry{273, 4, 0x40000001, {}, 8}}));
         },
         {{Section::Main, 1, kBadHeaders}}},
        {"value offset near 4 GiB",
         [](TiffBuilder& b) {
             // A RATIONAL takes eight bytes, and 0xFFFFFFFC + 8 wraps to 4 in 32 bits, which would
             // look in range.
             b.setFirstDirectory(
                 b.addDirectory({orientation(b), Entry{282, 5, 1, {}, 0xFFFFFFFC}}));
         },
         {{Section::Main, 1, kBadHeaders}}},
        {"unknown field types",
         [](TiffBuilder& b) {
             // Both entries with types 0 and 14 are dropped, leaving only Orientation, and Main's
             // errors are just BadTagHeaders.
             b.setFirstDirectory(b.addDirectory(
                 {Entry{0xC000, 0, 1, "\1", {}}, orientation(b), Entry{0xC001, 14, 1, "\1", {}}}));
         },
         {{Section::Main, 1, kBadHeaders}}},
        {"directory linked to itself",
         [](TiffBuilder& b) {
             // The size before adding is where the directory will start, so its next link names
             // itself; the loop shows up as a bad thumbnail offset.
             const quint32 self = b.size();
             b.setFirstDirectory(b.addDirectory({orientation(b)}, self));
         },
         {{Section::Main, 1, {}}, {Section::Thumbnail, 0, kBadOffset}}},
        {"Exif pointer back to the first directory",
         [](TiffBuilder& b) {
             // The Exif pointer names IFD0, which is already being read as Main.
             const quint32 first = b.size();
             b.setFirstDirectory(
                 b.addDirectory({orientation(b), b.longs(tags::ExifIfdPointer, {first})}));
         },
         {{Section::Main, 2, {}}, {Section::Exif, 0, kBadOffset}}},
        {"interoperability pointer to its own directory",
         [](TiffBuilder& b) {
             // This becomes the Exif directory's offset, so its interop pointer names the
             // directory that holds it.
             const quint32 exif = b.size();
             b.addDirectory({b.longs(tags::InteropIfdPointer, {exif})});
             b.setFirstDirectory(b.addDirectory({b.longs(tags::ExifIfdPointer, {exif})}));
         },
         {{Section::Main, 1, {}}, {Section::Exif, 1, {}}, {Section::Interop, 0, kBadOffset}}},
        {"GPS pointer to the Exif directory",
         [](TiffBuilder& b) {
             const quint32 exif = b.addDirectory({b.shorts(tags::ColorSpace, {1})});
             // Both pointers name one directory: it is read as Exif, and the GPS pointer is
             // reported bad.
             b.setFirstDirectory(b.addDirectory(
                 {b.longs(tags::ExifIfdPointer, {exif}), b.longs(tags::GpsIfdPointer, {exif})}));
         },
         {{Section::Main, 2, {}}, {Section::Exif, 1, {}}, {Section::Gps, 0, kBadOffset}}},
        {"thumbnail offset past the end",
         [](TiffBuilder& b) {
             // The thumbnail's tags are read without error even though 0x10000 lies past the
             // block; only thumbnailLocated shows that the picture was not found.
             const quint32 thumb =
                 b.addDirectory({b.longs(tags::JpegInterchangeFormat, {0x10000}),
                                 b.longs(tags::JpegInterchangeFormatLength, {13})});
             b.setFirstDirectory(b.addDirectory({orientation(b)}, thumb));
         },
         {{Section::Main, 1, {}}, {Section::Thumbnail, 2, {}}},
         false},
        {"thumbnail length runs past the end",
         [](TiffBuilder& b) {
             // The picture sits at 8 and the block ends at 69 bytes, so a length of 1000 cannot
             // fit.
             const quint32 data = b.append(kPicture);
             const quint32 thumb =
                 b.addDirectory({b.longs(tags::JpegInterchangeFormat, {data}),
                                 b.longs(tags::JpegInterchangeFormatLength, {1000})});
             b.setFirstDirectory(b.addDirectory({orientation(b)}, thumb));
         },
         {{Section::Main, 1, {}}, {Section::Thumbnail, 2, {}}},
         false},
        {"thumbnail in JPEG form",
         [](TiffBuilder& b) {
             const quint32 data = b.append(kPicture);
             const quint32 thumb =
                 b.addDirectory({b.longs(tags::JpegInterchangeFormat, {data}),
                                 b.longs(tags::JpegInterchangeFormatLength, {13})});
             b.setFirstDirectory(b.addDirectory({orientation(b)}, thumb));
         },
         {{Section::Main, 1, {}}, {Section::Thumbnail, 2, {}}},
         true},
        {"thumbnail in strips",
         [](TiffBuilder& b) {
             const quint32 data = b.append(kPicture);
             // Two strips of 6 and 7 bytes together cover the 13-byte picture.
             const quint32 thumb = b.addDirectory({b.longs(tags::StripOffsets, {data, data + 6}),
                                                   b.longs(tags::StripByteCounts, {6, 7})});
             b.setFirstDirectory(b.addDirectory({orientation(b)}, thumb));
         },
         {{Section::Main, 1, {}}, {Section::Thumbnail, 2, {}}},
         true},
        {"thumbnail directory naming no picture",
         [](TiffBuilder& b) {
             // A thumbnail directory with only an Orientation tag names no picture bytes.
             const quint32 thumb = b.addDirectory({b.shorts(tags::Orientation, {1})});
             b.setFirstDirectory(b.addDirectory({orientation(b)}, thumb));
         },
         {{Section::Main, 1, {}}, {Section::Thumbnail, 1, {}}},
         false},
        {"values sharing bytes beyond the block's size",
         [](TiffBuilder& b) {
             // Ten entries name the same 1000 bytes; copying each would take
             // ten times the block.
             const quint32 shared = b.append(QByteArray(1000, 'x'));
             // Each entry is an UNDEFINED value (type 7) of 1000 bytes at the same offset, in a
             // block of 8 + 1000 + 2 + 120 + 4 = 1134 bytes. Only one is expected to be kept, with
             // BadTagHeaders for the section.
             std::vector<Entry> entries;
             for (quint16 i = 0; i < 10; ++i)
                 entries.push_back(Entry{quint16(0xC000 + i), 7, 1000, {}, shared});
             b.setFirstDirectory(b.addDirectory(entries));
         },
         {{Section::Main, 1, kBadHeaders}}},
    };
    return cases;
}

class ExifDamage : public testing::TestWithParam<ByteOrder>
{};

TEST_P(ExifDamage, DamageIsReportedPerSection)
{
    for (const DamageCase& c : damageCases()) {
        SCOPED_TRACE(c.name);
        // Each case builds a fresh block in the suite's byte order.
        TiffBuilder builder(GetParam());
        c.build(builder);
        const auto exif = readExifFromBuffer(builder.bytes());
        ASSERT_TRUE(exif.has_value());
        for (const Section section : kSections) {
            SCOPED_TRACE(int(section));
            // Every section in kSections is checked, so damage that leaks into a section the case
            // does not list fails the test.
            SectionState want{section, 0, {}};
            for (const SectionState& s : c.expected)
                if (s.section == section)
                    want = s;
            EXPECT_EQ(exif->tagCount(section), want.tagCount);
            EXPECT_EQ(exif->loadErrors(section), want.errors);
        }
        EXPECT_EQ(exif->thumbnailLocated(), c.thumbnailLocated);
        // The tags that were read keep their values.
        if (exif->contains(Section::Main, tags::Orientation)) {
            EXPECT_EQ(exif->orientation(), 6);
        }
    }
}

TEST_P(ExifDamage, RepeatedTagNumberKeepsTheFirstEntry)
{
    TiffBuilder b(GetParam());
    // Two Orientation entries, 6 then 3: only the first is kept, so three entries give two tags.
    b.setFirstDirectory(b.addDirectory(
        {b.shorts(tags::Orientation, {6}), b.shorts(tags::Orientation, {3}), b.shorts(1, {1})}));
    const auto exif = readExifFromBuffer(b.bytes());
    ASSERT_TRUE(exif.has_value());
    EXPECT_EQ(exif->tagCount(Section::Main), 2);
    EXPECT_EQ(exif->orientation(), 6);
}

INSTANTIATE_TEST_SUITE_P(BothByteOrders, ExifDamage,
                         testing::Values(ByteOrder::LittleEndian, ByteOrder::BigEndian),
                         [](const auto& info) {
                             // The test names use the TIFF names for the II and MM byte orders.
                             return info.param == ByteOrder::LittleEndian ? "Intel" : "Motorola";
                         });

} // namespace
