/*
 * Tests binding FreeImage at run time and the loader paths that sit on it. Loading fails on a
 * missing library or one lacking a required entry point, rebinding and unloading are checked, and
 * every operation must then fail without writing its outputs. The scripted tests bind a library
 * whose answers are set through exported control functions reached with dlsym on the same loaded
 * copy, covering format detection, size-hint flags, full sizes from comment keys, row order, depth
 * conversion and refusal of oversize, cut or too deep pictures. Each fixture's TearDown binds the
 * default library again for the tests that follow.
 */
#include "HostileHeaders.h"
#include "TestPictures.h"
#include "TestSupport.h"
#include "imaging/FreeImageApi.h"
#include "imaging/FreeImageLoader.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

using namespace imaging;
using platform::Bitmap32;
using platform::color32;

namespace {

// Every operation fails cleanly and writes nothing while no complete
// library is bound.
void expectEveryOperationFails(const testsupport::TempDir& dir)
{
    EXPECT_FALSE(FreeImageLoaded());
    const QByteArray png = testpictures::encoded(testpictures::gradient(8, 8), "PNG");
    const QString file = dir.write("x.png", png);
    EXPECT_EQ(GetFreeImageFileType(file), FIF_UNKNOWN);
    // A .tga name would match the loader's own extension table, yet with no library bound it too
    // gives FIF_UNKNOWN.
    EXPECT_EQ(GetFreeImageFileType(dir.write("x.tga", png)), FIF_UNKNOWN);
    Bitmap32 b(1, 1);
    int format = 7, w = 7, h = 7, bits = 7;
    EXPECT_FALSE(LoadImageToBitmap32(file, b, format, w, h, 0));
    EXPECT_FALSE(LoadImageToBitmap(file, b));
    EXPECT_FALSE(LoadImageFromMemoryToBitmap32(png.constData(), std::size_t(png.size()), b, 0));
    EXPECT_FALSE(GetImageInfo(file, format, w, h, bits, 0));
    // The outputs started at 7 each, so a sum of 28 and the unchanged 1 x 1 bitmap show no call
    // wrote anything.
    EXPECT_EQ(format + w + h + bits, 28);
    EXPECT_EQ(b.size(), QSize(1, 1));
}

class FreeImageBinding : public ::testing::Test
{
protected:
    // Called with no name it binds the default library, the state the other tests expect.
    void TearDown() override { LoadFreeImageLibrary(); }
    testsupport::TempDir dir;
};

TEST_F(FreeImageBinding, LibraryThatDoesNotLoad)
{
    ASSERT_TRUE(LoadFreeImageLibrary());
    // The failed load also drops the library bound just before, so everything fails and unloading
    // finds nothing to release.
    EXPECT_FALSE(LoadFreeImageLibrary(QStringLiteral("libvistrello-no-such-library.so.3")));
    expectEveryOperationFails(dir);
    EXPECT_FALSE(UnloadFreeImageLibrary()); // nothing loaded
}

TEST_F(FreeImageBinding, LibraryThatLacksAnEntryPoint)
{
    EXPECT_FALSE(LoadFreeImageLibrary(QStringLiteral(VISTRELLO_FAKE_FREEIMAGE_PARTIAL)));
    // Binding stops at the missing symbol and reports its name, while the library stays open until
    // unloaded.
    EXPECT_EQ(freeimage::missingEntryPoint(), "FreeImage_GetTagValue");
    expectEveryOperationFails(dir);
    EXPECT_TRUE(UnloadFreeImageLibrary()); // it stayed loaded, unused
}

TEST_F(FreeImageBinding, BindingAgainAndReleasing)
{
    ASSERT_TRUE(LoadFreeImageLibrary());
    ASSERT_TRUE(LoadFreeImageLibrary());
    EXPECT_TRUE(FreeImageLoaded());
    EXPECT_TRUE(UnloadFreeImageLibrary());
    expectEveryOperationFails(dir);
}

// The complete stand-in answers as scripted; it exports none of the
// optional entry points, so these paths run without them.
class ScriptedFreeImage : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(LoadFreeImageLibrary(QStringLiteral(VISTRELLO_FAKE_FREEIMAGE_FULL)));
        // RTLD_NOLOAD returns a handle to the copy the loader already opened, so the control
        // functions script that same instance; the handle adds a reference, which TearDown
        // releases.
        m_handle = ::dlopen(VISTRELLO_FAKE_FREEIMAGE_FULL, RTLD_NOW | RTLD_NOLOAD);
        ASSERT_NE(m_handle, nullptr);
        call<void (*)()>("FakeFreeImage_Reset")();
    }
    void TearDown() override
    {
        if (m_handle)
            ::dlclose(m_handle);
        LoadFreeImageLibrary();
    }

    // memcpy turns the object pointer from dlsym into a function pointer, a conversion a plain
    // cast need not support; an unknown name gives a null pointer that must not be called.
    template <typename Fn> Fn call(const char* name)
    {
        void* symbol = ::dlsym(m_handle, name);
        Fn fn = nullptr;
        std::memcpy(&fn, &symbol, sizeof fn);
        return fn;
    }
    void setFormats(int fromContent, int fromName)
    {
        call<void (*)(int, int)>("FakeFreeImage_SetFormats")(fromContent, fromName);
    }
    void setPicture(unsigned w, unsigned h, unsigned bpp)
    {
        call<void (*)(unsigned, unsigned, unsigned)>("FakeFreeImage_SetPicture")(w, h, bpp);
    }
    void setComment(const char* key, const char* value)
    {
        call<void (*)(const char*, const char*)>("FakeFreeImage_SetComment")(key, value);
    }
    int lastFlags() { return call<int (*)()>("FakeFreeImage_LastFlags")(); }
    // Bitmaps the library allocated and has not freed; 0 after a load means the loader released
    // each one, also on failure.
    int liveBitmaps() { return call<int (*)()>("FakeFreeImage_LiveBitmaps")(); }

    testsupport::TempDir dir;
    void* m_handle = nullptr;
};

TEST_F(ScriptedFreeImage, OwnTableNamesFormatsTheLibraryDoesNotKnow)
{
    // With the library naming nothing, the loader's own table decides by extension in any case.
    setFormats(FIF_UNKNOWN, FIF_UNKNOWN);
    const struct
    {
        const char* name;
        int format;
    } cases[] = {
        {"a.tga", FIF_TARGA}, {"a.TARGA", FIF_TARGA}, {"a.Targa", FIF_TARGA},
        {"a.mng", FIF_MNG},   {"a.PCD", FIF_PCD},     {"a.wbmp", FIF_WBMP},
        {"a.cut", FIF_CUT},   {"a.xyz", FIF_UNKNOWN}, {"noext", FIF_UNKNOWN},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GetFreeImageFileType(dir.write(c.name, "x")), c.format) << c.name;

    // The library's answer by name comes before the table, and its answer by content before both.
    setFormats(FIF_UNKNOWN, 13);
    EXPECT_EQ(GetFreeImageFileType(dir.write("b.tga", "x")), 13); // the library's answer first
    setFormats(FIF_JPEG, 13);
    EXPECT_EQ(GetFreeImageFileType(dir.write("b.tga", "x")), FIF_JPEG);
}

TEST_F(ScriptedFreeImage, SizeHintGoesInTheUpperBitsForJpegOnly)
{
    const QString file = dir.write("a.jpg", "x");
    Bitmap32 b;
    int format = 0, w = 0, h = 0;
    setFormats(FIF_JPEG, FIF_UNKNOWN);
    ASSERT_TRUE(LoadImageToBitmap32(file, b, format, w, h, 160));
    // 160 * 65536 + 2 = 10485762: the hint sits above the low 16 bits beside the flag value 2
    // passed for JPEGs; a non-JPEG gets 0 even with a hint.
    EXPECT_EQ(lastFlags(), 160 * 65536 + 2);
    ASSERT_TRUE(LoadImageToBitmap32(file, b, format, w, h, 0));
    EXPECT_EQ(lastFlags(), 2);
    setFormats(13, FIF_UNKNOWN);
    ASSERT_TRUE(LoadImageToBitmap32(file, b, format, w, h, 160));
    EXPECT_EQ(lastFlags(), 0);
    EXPECT_EQ(liveBitmaps(), 0);
}

TEST_F(ScriptedFreeImage, FullSizeFallsBackToTheDecodedSize)
{
    setFormats(FIF_JPEG, FIF_UNKNOWN);
    setPicture(40, 30, 24);
    const QString file = dir.write("a.jpg", "x");
    struct Case
    {
        const char* width;
        const char* height;
        QSize full;
    };
    // Each key counts only as a whole positive number, and each side falls back to the decoded 40
    // x 30 on its own: 99999999999 is too large, so the width falls back while 3000 is kept. A
    // null value leaves the key absent.
    const Case cases[] = {
        {"4000", "3000", {4000, 3000}}, {nullptr, nullptr, {40, 30}},
        {"4000", nullptr, {4000, 30}},  {"12ab", "", {40, 30}},
        {"-5", "0", {40, 30}},          {"99999999999", "3000", {40, 3000}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << (c.width ? c.width : "none") << " x " << (c.height ? c.height : "none"));
        setComment("OriginalJPEGWidth", c.width);
        setComment("OriginalJPEGHeight", c.height);
        Bitmap32 b;
        int format = 0, w = 0, h = 0, bits = 0;
        ASSERT_TRUE(LoadImageToBitmap32(file, b, format, w, h, 160));
        EXPECT_EQ(QSize(w, h), c.full);
        ASSERT_TRUE(GetImageInfo(file, format, w, h, bits, 120));
        EXPECT_EQ(QSize(w, h), c.full);
        EXPECT_EQ(bits, 24);
        // Without a size hint the keys are not consulted.
        ASSERT_TRUE(LoadImageToBitmap32(file, b, format, w, h, 0));
        EXPECT_EQ(QSize(w, h), QSize(40, 30));
    }
}

// Rows arrive bottom-up; 32-bit pixels are copied with their alpha, 24-bit
// ones become opaque; a depth the library cannot convert fails.
TEST_F(ScriptedFreeImage, RowsAreTurnedTopDownAndDepthsConverted)
{
    setFormats(13, FIF_UNKNOWN);
    const QString file = dir.write("a.pic", "x");
    Bitmap32 b;
    setPicture(3, 4, 32);
    ASSERT_TRUE(LoadImageToBitmap(file, b));
    // The top row of the result is the last stored row, and 32-bit alpha is copied as stored, so a
    // zero pixel stays fully transparent.
    EXPECT_EQ(b.pixel(2, 0), 0x03030303u); // the last stored row is the top one
    EXPECT_EQ(b.pixel(0, 3), 0u);
    setPicture(3, 4, 24);
    ASSERT_TRUE(LoadImageToBitmap(file, b));
    EXPECT_EQ(b.pixel(2, 0), color32(3, 3, 3));
    EXPECT_EQ(b.pixel(0, 3), color32(0, 0, 0));
    setPicture(3, 4, 8);
    EXPECT_FALSE(LoadImageToBitmap(file, b));
    // The failed 8-bit load leaves the 3 x 4 bitmap from before.
    EXPECT_EQ(b.size(), QSize(3, 4));
    setPicture(100000, 100000, 24); // refused once decoded, before conversion
    EXPECT_FALSE(LoadImageToBitmap(file, b));
    EXPECT_EQ(liveBitmaps(), 0);
}

} // namespace

// A header that claims more than the bound is refused before the library is
// asked to decode: for these formats only our own header readers know the size.
TEST_F(ScriptedFreeImage, HeadersThatClaimTooMuchAreRefusedBeforeDecoding)
{
    // Decoding is scripted to succeed, and both format answers match the header, so each refusal
    // below must come from the header check itself; the cut file keeps 6 bytes, too short for a
    // complete header.
    setPicture(4, 2, 24); // what the stand-in decodes when it is asked
    for (const hostile::Header& h : hostile::headers()) {
        SCOPED_TRACE(h.name);
        setFormats(h.format, h.format);
        const QString name = QString::fromLatin1(h.name);
        const QString small = dir.write(QStringLiteral("small-") + name, h.make(64, 32));
        const QString huge =
            dir.write(QStringLiteral("huge-") + name, h.make(h.largest, h.largest));
        const QString cut = dir.write(QStringLiteral("cut-") + name, h.make(64, 32).left(6));
        int format = 0, w = 0, hh = 0, bits = 0;
        Bitmap32 b;
        EXPECT_TRUE(LoadImageToBitmap32(small, b, format, w, hh, 0));
        for (const QString& refused : {huge, cut}) {
            SCOPED_TRACE(refused.toStdString());
            Bitmap32 c;
            EXPECT_FALSE(LoadImageToBitmap32(refused, c, format, w, hh, 0));
            EXPECT_FALSE(GetImageInfo(refused, format, w, hh, bits, 0));
            const QByteArray bytes = testsupport::readAll(refused);
            EXPECT_FALSE(
                LoadImageFromMemoryToBitmap32(bytes.constData(), std::size_t(bytes.size()), c, 0));
        }
    }
}

// 16 bits a channel or floating point: the decoder's own buffer is two or four
// times the 32-bit result, and must stay within the bound too.
TEST_F(ScriptedFreeImage, DeepPixelsCountAtTheirOwnDepth)
{
    // By the factors above, 11000 x 11000 is 121 million pixels, 484 MB at 32 bits and accepted;
    // at 16 bits a channel it counts 968 MB and is refused, 8000 x 8000 counts 512 MB and passes,
    // and 5000 x 5000 floats count 400 MB. Counted this way the bound lies between 512 and 968 MB.
    setPicture(4, 2, 24);
    struct Case
    {
        const char* name;
        int format;
        QByteArray bytes;
        bool decoded;
    };
    const Case cases[] = {
        {"8-bit.png", 13, testpictures::pngClaiming(11000, 11000, 8), true},
        {"16-bit.png", 13, testpictures::pngClaiming(11000, 11000, 16), false},
        {"16-bit-8000.png", 13, testpictures::pngClaiming(8000, 8000, 16), true},
        {"float.tif", 18, testpictures::floatTiffClaiming(11000, 11000), false},
        {"float-5000.tif", 18, testpictures::floatTiffClaiming(5000, 5000), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        setFormats(c.format, c.format);
        const QString file = dir.write(QString::fromLatin1(c.name), c.bytes);
        Bitmap32 b;
        int format = 0, w = 0, h = 0;
        EXPECT_EQ(LoadImageToBitmap32(file, b, format, w, h, 0), c.decoded);
    }
}
