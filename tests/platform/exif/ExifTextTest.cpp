// Text and date forms: narrow text in its encodings, the Windows UTF-16
// tags, the character-code prefix of comments, and the EXIF date form.

#include "ExifBlockBuilder.h"
#include "platform/exif/ExifReader.h"
#include "platform/exif/ExifTags.h"

#include <functional>
#include <gtest/gtest.h>

using namespace platform::exif;
using namespace exiftest;

namespace {

// A block whose only tag is `entry`, in `section`.
ExifData blockWith(ByteOrder order, Section section, const Entry& entry)
{
    // Each case gets a fresh block holding only its entry, so no other tag can change what the
    // reader returns for it.
    TiffBuilder b(order);
    Sections s;
    // The entry goes into the list of the section it names, and every other section is left empty.
    switch (section) {
    case Section::Main:
        s.main = {entry};
        break;
    case Section::Exif:
        s.exif = {entry};
        break;
    case Section::Interop:
        s.interop = {entry};
        break;
    case Section::Gps:
        s.gps = {entry};
        break;
    case Section::Thumbnail:
        s.thumbnail = {entry};
        break;
    }
    // A block the reader rejects throws rather than yielding an empty ExifData, so a case cannot
    // pass on a block that was never read.
    auto exif = readExifFromBuffer(buildBlock(b, s));
    if (!exif)
        throw std::runtime_error("block not read");
    return *exif;
}

// Used to write UTF-16 in the order opposite to the block's, so that only a byte-order mark can
// tell the reader which order the text is in.
ByteOrder other(ByteOrder order)
{
    return order == ByteOrder::LittleEndian ? ByteOrder::BigEndian : ByteOrder::LittleEndian;
}

// One row of the text table: where the tag goes, its id, how to build it, and what text() must
// return.
struct TextCase
{
    const char* name;
    Section section;
    quint16 id;
    // A factory taking the block's byte order, because some entries, such as the UNICODE user
    // comment, must be encoded in that order.
    std::function<Entry(ByteOrder)> entry;
    // std::nullopt means the tag is present but text() must report that it has no text.
    std::optional<QString> text;
};

// Parameterised over the byte order, so that INSTANTIATE_TEST_SUITE_P below runs each test once
// per order.
class ExifText : public testing::TestWithParam<ByteOrder>
{};

TEST_P(ExifText, TextForms)
{
    using B = TiffBuilder;
    // Makes a factory for a type-7 entry (the kind the case names call UNDEFINED) whose bytes do
    // not depend on the block's order.
    const auto undefined = [](quint16 id, const QByteArray& bytes) {
        return [=](ByteOrder) { return B::raw(id, 7, bytes); };
    };
    const TextCase cases[] = {
        {"padded with blanks and NULs", Section::Main, tags::Make,
         [](ByteOrder) { return B::ascii(tags::Make, QByteArray("Canon  \0\0 ", 10)); }, "Canon"},
        {"UTF-8", Section::Main, tags::Model,
         [](ByteOrder) { return B::ascii(tags::Model, "Caf\xC3\xA9"); }, u"Caf\u00e9"_qs},
        {"Windows-1252", Section::Main, tags::Model,
         [](ByteOrder) { return B::ascii(tags::Model, "Caf\xE9 \x80"); }, u"Caf\u00e9 \u20ac"_qs},
        {"only blanks", Section::Main, tags::Copyright,
         [](ByteOrder) { return B::ascii(tags::Copyright, "    "); }, ""},
        {"text stored as UNDEFINED", Section::Main, tags::Software,
         undefined(tags::Software, QByteArray("Tool\0", 5)), "Tool"},
        {"Windows tag, odd last byte", Section::Main, tags::XpComment,
         [](ByteOrder) { return B::raw(tags::XpComment, 1, utf16le(u"Hi \u00e9"_qs) + "A"); },
         u"Hi \u00e9"_qs},
        {"Windows tag, little-endian in any block", Section::Main, tags::XpKeywords,
         [](ByteOrder) {
             // Always little-endian, whatever the block's order. Two NUL bytes end the text, and
             // the "zz" after them must be dropped, which leaves "a;b".
             return B::raw(tags::XpKeywords, 1, utf16le(u"a;b"_qs) + QByteArray(2, '\0') + "zz");
         },
         "a;b"},
        {"user comment, ASCII", Section::Exif, tags::UserComment,
         undefined(tags::UserComment, QByteArray("ASCII\0\0\0Nice day\0  ", 19)), "Nice day"},
        {"user comment, UNICODE in the block's order", Section::Exif, tags::UserComment,
         [](ByteOrder o) {
             // An 8-byte character code, then UTF-16 written in the block's own order, with no
             // mark to say which order that is.
             return B::raw(tags::UserComment, 7,
                           QByteArray("UNICODE\0", 8) +
                               TiffBuilder(o).utf16(u"Gr\u00fc\u00dfe"_qs));
         },
         u"Gr\u00fc\u00dfe"_qs},
        {"user comment, UNICODE with a byte-order mark", Section::Exif, tags::UserComment,
         [](ByteOrder o) {
             // Written in the opposite order with a leading U+FEFF. The reader must follow the
             // mark rather than the block, and must drop it from the text.
             return B::raw(tags::UserComment, 7,
                           QByteArray("UNICODE\0", 8) +
                               TiffBuilder(other(o)).utf16(u"\ufeffGr\u00fc\u00dfe"_qs));
         },
         u"Gr\u00fc\u00dfe"_qs},
        {"user comment, undefined code", Section::Exif, tags::UserComment,
         undefined(tags::UserComment, QByteArray(8, '\0') + "plain"), "plain"},
        {"user comment shorter than its code", Section::Exif, tags::UserComment,
         undefined(tags::UserComment, "ASC"), ""},
        {"GPS area information", Section::Gps, tags::GpsAreaInformation,
         undefined(tags::GpsAreaInformation, QByteArray("ASCII\0\0\0Berlin", 14)), "Berlin"},
        {"a number has no text", Section::Main, tags::Orientation,
         [](ByteOrder o) { return TiffBuilder(o).shorts(tags::Orientation, {1}); }, std::nullopt},
    };
    // SCOPED_TRACE tags any failure with the case's name, since all cases share one test.
    for (const TextCase& c : cases) {
        SCOPED_TRACE(c.name);
        const ExifData exif = blockWith(GetParam(), c.section, c.entry(GetParam()));
        // Presence is asserted first, so that the nullopt expected for Orientation is about the
        // value's kind and not a missing tag.
        ASSERT_TRUE(exif.contains(c.section, c.id));
        EXPECT_EQ(exif.text(c.section, c.id), c.text);
    }
}

TEST_P(ExifText, DateTimeForms)
{
    // A leap day, so that the date check has to know that 2024 is a leap year and 2023 is not.
    const QDateTime leapDay(QDate(2024, 2, 29), QTime(13, 45, 7), Qt::UTC);
    // Colons and a T separator both parse. A fraction and an offset are accepted, yet the expected
    // UTC time stays 13:45:07, so both are ignored. An impossible day, month 13, hour 24, all
    // zeros, blanks, a date alone or an empty string all give nullopt.
    const std::pair<const char*, std::optional<QDateTime>> cases[] = {
        {"2024:02:29 13:45:07", leapDay},
        {"2024-02-29T13:45:07", leapDay},
        {"2024:02:29 13:45:07.250+01:00", leapDay},
        {"2023:02:29 13:45:07", std::nullopt},
        {"2024:13:01 00:00:00", std::nullopt},
        {"2024:01:01 24:00:00", std::nullopt},
        {"0000:00:00 00:00:00", std::nullopt},
        {"    :  :     :  :  ", std::nullopt},
        {"2024:01:01", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& [text, expected] : cases) {
        SCOPED_TRACE(text);
        const ExifData exif =
            blockWith(GetParam(), Section::Main, TiffBuilder::ascii(tags::DateTime, text));
        // Each string is stored as ASCII under DateTime in the main section and read back through
        // dateTime().
        EXPECT_EQ(exif.dateTime(Section::Main, tags::DateTime), expected);
    }
}

// The names Intel and Motorola mark the little- and big-endian runs in test output.
INSTANTIATE_TEST_SUITE_P(BothByteOrders, ExifText,
                         testing::Values(ByteOrder::LittleEndian, ByteOrder::BigEndian),
                         [](const auto& info) {
                             return info.param == ByteOrder::LittleEndian ? "Intel" : "Motorola";
                         });

} // namespace
