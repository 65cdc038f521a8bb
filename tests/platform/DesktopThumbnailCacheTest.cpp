/*
 * Tests a desktop thumbnail cache: how it names files and sizes, how it writes PNG thumbnails with
 * their text keys and private permissions, and when it reads a thumbnail back as valid. The
 * `Cache` fixture describes one source file in a temporary folder, and every test then works with
 * that description. `keys` and `put` let a test plant hand-made PNGs at the large-size path, as
 * another program might leave them. The cache folder and the source file share the fixture's
 * `TempDir`, so every path stays under one folder that the fixture owns.
 */
#include "platform/DesktopThumbnailCache.h"

#include "TestSupport.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QImageWriter>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

using platform::DesktopThumbnailCache;
using testsupport::TempDir;

namespace {

constexpr QRgb kRed = qRgb(220, 20, 20);

// Returns an ARGB32 image of the given size with every pixel set to `colour`.
QImage filled(QSize size, QRgb colour)
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(colour);
    return image;
}

// A PNG of `image` with the text keys `keys`, as another program might
// write it.
QByteArray pngWithKeys(QImage image, const std::vector<std::pair<QString, QString>>& keys)
{
    for (const auto& [key, value] : keys)
        image.setText(key, value);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // Checked with EXPECT rather than ASSERT, because a fatal assertion cannot be used in a
    // function that returns a value.
    EXPECT_TRUE(QImageWriter(&buffer, "png").write(image));
    return bytes;
}

// Returns the mode bits of `path` itself, without following a symbolic link, or 0 when `lstat`
// fails.
mode_t modeOf(const QString& path)
{
    struct stat st
    {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode : 0;
}

class Cache : public ::testing::Test
{
protected:
    // Creates a small source file and keeps its description in `original`; if the cache refuses to
    // describe it, the test stops here.
    void SetUp() override
    {
        const std::optional<DesktopThumbnailCache::Original> described =
            cache.describe(dir.write(QStringLiteral("holiday 1.jpg"), "picture bytes"));
        ASSERT_TRUE(described);
        original = *described;
    }

    // The standard's keys for `original`, and one changed or added.
    std::vector<std::pair<QString, QString>> keys(const QString& key = {},
                                                  const QString& value = {}) const
    {
        // Starts from the URI and modification time that a valid thumbnail must carry.
        // `Thumb::Size` is left out so the reader's handling of an absent size key is exercised.
        std::vector<std::pair<QString, QString>> all{
            {QStringLiteral("Thumb::URI"), QString::fromLatin1(original.uri)},
            {QStringLiteral("Thumb::MTime"), QString::number(original.mtime)}};
        // With an empty key the base list is returned as it is. A known key has its value
        // replaced, and any other key is appended, so `keys("Thumb::Size", "1")` yields three
        // entries.
        if (!key.isEmpty()) {
            const auto known = std::find_if(all.begin(), all.end(),
                                            [&](const auto& kv) { return kv.first == key; });
            if (known != all.end())
                known->second = value;
            else
                all.emplace_back(key, value);
        }
        return all;
    }

    // The path where the 256-size thumbnail of `original` belongs.
    QString large() const { return cache.thumbnailPath(original, DesktopThumbnailCache::kLarge); }

    void put(const QByteArray& bytes) const
    {
        // Creates the size folder, then removes whatever file or link is already at the path so
        // the bytes go into a new file rather than through a link.
        QDir().mkpath(QFileInfo(large()).path());
        QFile::remove(large());
        QFile out(large());
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(bytes);
    }

    TempDir dir;
    // The cache root and application id are both given to the constructor; the failure folder
    // tested later is named after the id.
    DesktopThumbnailCache cache{dir.file(QStringLiteral("cache/thumbnails")),
                                QStringLiteral("vistrello-9.9")};
    DesktopThumbnailCache::Original original;
};

} // namespace

TEST(DesktopThumbnailCacheNames, AreTheOnesOtherProgramsFindThemBy)
{
    // The standard's own example.
    EXPECT_EQ(DesktopThumbnailCache::fileName(
                  DesktopThumbnailCache::fileUri(QStringLiteral("/home/jens/photos/me.png"))),
              QStringLiteral("c6ee772d9e49320e97ec29a7eb5b1697.png"));
    // Pairs of a local path and the URI it must give. Space, `#`, `%`, `?`, the quote, brackets
    // and similar characters are percent-encoded, and non-ASCII characters are encoded as their
    // UTF-8 bytes. Letters, digits, `-._~`, the sub-delimiters, `:`, `@` and `/` stay as they are.
    const std::pair<QString, QByteArray> uris[] = {
        {QStringLiteral("/a b/c#d%e?f.jpg"), "file:///a%20b/c%23d%25e%3Ff.jpg"},
        {QStringLiteral("/Bilder/Grüße.jpg"), "file:///Bilder/Gr%C3%BC%C3%9Fe.jpg"},
        {QStringLiteral("/kept-._~!$&'()*+,;=:@/x"), "file:///kept-._~!$&'()*+,;=:@/x"},
        {QStringLiteral("/q\"<>[]\\^`{|}"), "file:///q%22%3C%3E%5B%5D%5C%5E%60%7B%7C%7D"},
    };
    for (const auto& [path, uri] : uris)
        EXPECT_EQ(DesktopThumbnailCache::fileUri(path), uri) << path.toStdString();

    // A longest side of at most 256 maps to 256, 257 to 512 maps to 512, and anything larger maps
    // to 0, which is no size.
    const std::pair<int, int> sizes[] = {{64, 256},  {160, 256}, {256, 256},
                                         {257, 512}, {512, 512}, {513, 0}};
    for (const auto& [side, size] : sizes)
        EXPECT_EQ(DesktopThumbnailCache::sizeFor(side), size) << side;
}

TEST_F(Cache, AWrittenThumbnailCarriesTheKeysIsPrivateAndIsReadBack)
{
    // A 256-wide picture is written into the 256 size.
    ASSERT_TRUE(cache.write(original, 256, filled({256, 192}, kRed)));

    // The thumbnail must be readable by its owner only, and both the cache root and the size
    // folder must be reachable by their owner only.
    EXPECT_EQ(modeOf(large()) & 07777, 0600u);
    for (const QString& folder : {cache.folder(), QFileInfo(large()).path()})
        EXPECT_EQ(modeOf(folder) & 07777, 0700u) << folder.toStdString();
    EXPECT_EQ(QImageReader(large()).format(), "png");
    const QImage written(large());
    EXPECT_EQ(written.text(QStringLiteral("Thumb::URI")).toLatin1(), original.uri);
    EXPECT_EQ(written.text(QStringLiteral("Thumb::MTime")), QString::number(original.mtime));
    EXPECT_EQ(written.text(QStringLiteral("Thumb::Size")), QString::number(original.size));
    // Renamed into place: no temporary file is left beside it.
    EXPECT_EQ(QDir(QFileInfo(large()).path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
              QStringList{original.name});

    // Reading back checks the keys against `original`, so this succeeds only because nothing
    // changed since `describe`.
    const QImage back = cache.read(original, 256);
    ASSERT_EQ(back.size(), QSize(256, 192));
    EXPECT_EQ(back.pixel(100, 100), kRed);
    // Not in the other size's folder.
    EXPECT_TRUE(cache.read(original, 512).isNull());

    // A failure marker is a PNG carrying the same URI and modification time. It lives under
    // `fail/<application id>/`, has the same file name, and follows the same permission rules.
    ASSERT_TRUE(cache.writeFailure(original));
    const QString failure = cache.failurePath(original);
    EXPECT_TRUE(failure.endsWith(QStringLiteral("/fail/vistrello-9.9/") + original.name));
    EXPECT_EQ(modeOf(failure) & 07777, 0600u);
    EXPECT_EQ(modeOf(QFileInfo(failure).path()) & 07777, 0700u);
    EXPECT_EQ(QImage(failure).text(QStringLiteral("Thumb::URI")).toLatin1(), original.uri);
    EXPECT_EQ(QImage(failure).text(QStringLiteral("Thumb::MTime")),
              QString::number(original.mtime));
    // Removing the marker deletes the file.
    cache.removeFailure(original);
    EXPECT_FALSE(QFile::exists(failure));
}

TEST_F(Cache, OnlyAValidThumbnailOfTheFileAsItIsNowIsRead)
{
    // A valid thumbnail outside the cache, used as the target of the symbolic-link case.
    const QString outside =
        dir.write(QStringLiteral("elsewhere.png"), pngWithKeys(filled({256, 192}, kRed), keys()));
    const QString mtimeLater = QString::number(original.mtime + 1);
    struct Case
    {
        const char* what;
        std::function<void()> make;
        bool valid;
    };
    // Each case builds one kind of file at the large path, and `valid` says whether `read` must
    // return an image. Only an exact match of URI, modification time and any size key counts as
    // valid. The file must also be a complete, readable PNG of a regular file, no larger than 256
    // on a side. It must reach the size's edge unless its own `Thumb::Image` keys say the picture
    // is that small.
    const Case cases[] = {
        {"valid",
         [&] {
             put(pngWithKeys(filled({256, 192}, kRed), keys()));
         },
         true},
        {"smaller, of a picture that small",
         [&] {
             // Declares the picture itself as 90×60, which is what lets a thumbnail below 256 on
             // its longest side count as valid.
             auto told = keys(QStringLiteral("Thumb::Image::Width"), QStringLiteral("90"));
             told.emplace_back(QStringLiteral("Thumb::Image::Height"), QStringLiteral("60"));
             put(pngWithKeys(filled({90, 60}, kRed), told));
         },
         true},
        {"another modification time",
         [&] {
             put(pngWithKeys(filled({256, 192}, kRed),
                             keys(QStringLiteral("Thumb::MTime"), mtimeLater)));
         },
         false},
        {"another file's URI",
         [&] {
             put(pngWithKeys(filled({256, 192}, kRed),
                             keys(QStringLiteral("Thumb::URI"), QStringLiteral("file:///other"))));
         },
         false},
        {"another file size",
         [&] {
             put(pngWithKeys(filled({256, 192}, kRed),
                             keys(QStringLiteral("Thumb::Size"), QStringLiteral("1"))));
         },
         false},
        {"damaged",
         [&] {
             const QByteArray whole = pngWithKeys(filled({256, 192}, kRed), keys());
             // Cuts the last 40 bytes so the end of the PNG is missing.
             put(whole.left(whole.size() - 40));
         },
         false},
        {"no PNG", [&] { put("GIF89a and then nothing"); }, false},
        {"larger than its size",
         [&] {
             put(pngWithKeys(filled({300, 200}, kRed), keys()));
         },
         false},
        {"smaller, of a larger picture",
         [&] {
             // 128×96 without image-size keys: the picture is taken to be larger than this, so the
             // thumbnail is too small for its size.
             put(pngWithKeys(filled({128, 96}, kRed), keys()));
         },
         false},
        {"a symbolic link to a valid thumbnail",
         [&] {
             // `put({})` only creates the folder; the empty file is then removed so a link, FIFO
             // or folder can take its place.
             put({});
             QFile::remove(large());
             ASSERT_TRUE(QFile::link(outside, large()));
         },
         false},
        {"a FIFO",
         [&] {
             put({});
             QFile::remove(large());
             ASSERT_EQ(::mkfifo(QFile::encodeName(large()).constData(), 0600), 0);
         },
         false},
        {"a folder",
         [&] {
             put({});
             QFile::remove(large());
             ASSERT_TRUE(QDir().mkdir(large()));
         },
         false},
        {"unreadable",
         [&] {
             put(pngWithKeys(filled({256, 192}, kRed), keys()));
             // Mode 0 takes away every permission; the read runs inside the
             // `ScopedFilePermissionsObeyed` scope below.
             ASSERT_EQ(::chmod(QFile::encodeName(large()).constData(), 0), 0);
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.make();
        {
            // Scoped to the read alone, so the clean-up after it runs outside the scope.
            const testsupport::ScopedFilePermissionsObeyed asAUser;
            const QImage image = cache.read(original, 256);
            EXPECT_EQ(image.isNull(), !c.valid);
            if (!image.isNull()) {
                EXPECT_EQ(image.pixel(10, 10), kRed);
            }
        }
        // Clears the path whatever the case left there: `removeRecursively` handles the folder
        // case, and `QFile::remove` handles files, links and FIFOs.
        QDir(large()).removeRecursively();
        QFile::remove(large());
    }
    // Nothing was written through the link.
    EXPECT_EQ(cache.read(original, 256), QImage());
    // The link's target still holds exactly the bytes it was created with.
    EXPECT_EQ(testsupport::readAll(outside), pngWithKeys(filled({256, 192}, kRed), keys()));
}

TEST_F(Cache, WritingReplacesALinkInTheWayAndNeverWritesThroughIt)
{
    const QString target = dir.write(QStringLiteral("precious.txt"), "not a thumbnail");
    // Makes the large path a symbolic link to an unrelated file before the cache writes.
    put({});
    QFile::remove(large());
    ASSERT_TRUE(QFile::link(target, large()));

    ASSERT_TRUE(cache.write(original, 256, filled({256, 192}, kRed)));
    // `S_ISREG` on the `lstat` mode shows that the link itself was replaced by a regular file.
    EXPECT_TRUE(S_ISREG(modeOf(large())));
    EXPECT_EQ(testsupport::readAll(target), QByteArray("not a thumbnail"));
    EXPECT_FALSE(cache.read(original, 256).isNull());

    // A cache that cannot be written (a file where its folder belongs) fails
    // and leaves nothing.
    DesktopThumbnailCache blocked(target + QStringLiteral("/thumbnails"), QStringLiteral("v-1"));
    // The root lies below a regular file, so no folder can be created there, and both kinds of
    // write must return false.
    EXPECT_FALSE(blocked.write(original, 256, filled({256, 192}, kRed)));
    EXPECT_FALSE(blocked.writeFailure(original));
    EXPECT_EQ(testsupport::readAll(target), QByteArray("not a thumbnail"));
}

TEST_F(Cache, FilesThatCannotHaveThumbnailsAreNotDescribed)
{
    EXPECT_FALSE(cache.describe(dir.file(QStringLiteral("missing.jpg"))));
    // A folder is not described.
    EXPECT_FALSE(cache.describe(dir.path()));
    // The cache's own files.
    ASSERT_TRUE(cache.write(original, 256, filled({256, 192}, kRed)));
    // Files inside the cache itself are not described, so the cache never makes thumbnails of its
    // own thumbnails.
    EXPECT_FALSE(cache.describe(large()));
    // A picture the user may not read.
    const QString locked = dir.write(QStringLiteral("locked.jpg"), "bytes");
    ::chmod(QFile::encodeName(locked).constData(), 0);
    const testsupport::ScopedFilePermissionsObeyed asAUser;
    EXPECT_FALSE(cache.describe(locked));
}
