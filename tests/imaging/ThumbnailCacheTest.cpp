/*
 * Tests RenderThumbnailPacket with a DesktopThumbnailCache rooted in a temporary directory. The
 * fixture writes one-colour 400 x 300 JPEGs with set modification times, renders them into a box
 * with or without the cache, and finds a picture's cache file through describe and thumbnailPath.
 * OpenCounter watches the picture with inotify, so a render that reads only the cache shows zero
 * opens. The tests cover reuse across box sizes and EXIF orientation, remaking after the picture
 * changes or is touched, replacing bad cache files, and recording pictures that fail to decode.
 */
#include "TestPictures.h"
#include "TestSupport.h"
#include "imaging/FreeImageLoader.h"
#include "imaging/ThumbnailerThread.h"
#include "platform/DesktopThumbnailCache.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

using platform::DesktopThumbnailCache;
using testsupport::TempDir;

namespace {

constexpr QRgb kRed = qRgb(220, 30, 30);
constexpr QRgb kBlue = qRgb(30, 30, 220);
constexpr QRgb kGreen = qRgb(30, 200, 30);

// Counts how often a file is opened: a picture decoded is a picture opened,
// and looking at its size and time (stat) opens nothing.
class OpenCounter
{
public:
    // Non-blocking, so take() drains the queue and stops when nothing is left instead of waiting.
    explicit OpenCounter(const QString& path) : m_fd(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
    {
        EXPECT_GE(::inotify_add_watch(m_fd, QFile::encodeName(path).constData(), IN_OPEN), 0);
    }
    ~OpenCounter() { ::close(m_fd); }
    // The opens since the last call.
    int take()
    {
        int opens = 0;
        alignas(inotify_event) char buffer[4096];
        ssize_t n;
        // Events have variable length: each is the fixed struct followed by len name bytes, so the
        // pointer steps over both.
        while ((n = ::read(m_fd, buffer, sizeof buffer)) > 0)
            for (char* p = buffer; p < buffer + n;
                 p += sizeof(inotify_event) + reinterpret_cast<inotify_event*>(p)->len)
                opens += (reinterpret_cast<inotify_event*>(p)->mask & IN_OPEN) ? 1 : 0;
        return opens;
    }

private:
    int m_fd;
};

bool near(QRgb a, QRgb b)
{
    // Allows 40 levels per channel and requires full opacity, so a partly transparent shadow pixel
    // is never near.
    return std::abs(qRed(a) - qRed(b)) < 40 && std::abs(qGreen(a) - qGreen(b)) < 40 &&
           std::abs(qBlue(a) - qBlue(b)) < 40 && qAlpha(a) == 255;
}

// The rectangle of the fully opaque pixels: where the picture is drawn.
QRect opaqueBounds(const QImage& image)
{
    QRect r;
    // Grows the union one pixel at a time; an image with no opaque pixel gives an empty rectangle.
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) == 255)
                r |= QRect(x, y, 1, 1);
    return r;
}

class ThumbnailCache : public ::testing::Test
{
protected:
    // Runs before each test, so the loader is set up before any render.
    void SetUp() override { imaging::LoadFreeImageLibrary(); }

    // A 400 x 300 JPEG of one colour, modified at `mtime`.
    QString picture(QRgb colour, qint64 mtime = 1'700'000'000,
                    const QString& name = QStringLiteral("photo.jpg")) const
    {
        QImage image(400, 300, QImage::Format_RGB32);
        image.fill(colour);
        const QString file = dir.file(name);
        EXPECT_TRUE(image.save(file, "JPEG", 95));
        // Sets both access and modification time to mtime, so each test controls the time stored
        // as Thumb::MTime.
        setModified(file, mtime);
        return file;
    }

    static void setModified(const QString& file, qint64 mtime)
    {
        const timespec times[2] = {{time_t(mtime), 0}, {time_t(mtime), 0}};
        ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(file).constData(), times, 0), 0);
    }

    std::unique_ptr<imaging::TThumbPacket> render(const QString& file, QSize box = {160, 120},
                                                  bool useCache = true) const
    {
        imaging::TThumbFileInfoData request;
        request.FileName = file;
        request.ThumbnailIndex = 0;
        request.ThumbnailsWidth = box.width();
        request.ThumbnailsHeight = box.height();
        if (useCache)
            request.Cache = cache;
        auto packet = imaging::RenderThumbnailPacket(request, nullptr);
        // Whatever the picture, the shown image must fill the box exactly.
        EXPECT_EQ(packet->Shown.size(), box);
        return packet;
    }

    QString cached(const QString& file, int size = DesktopThumbnailCache::kLarge) const
    {
        return cache->thumbnailPath(*cache->describe(file), size);
    }

    static QRgb centre(const QImage& image)
    {
        return image.pixel(image.width() / 2 - 4, image.height() / 2 - 4);
    }

    TempDir dir;
    // Each test gets its own cache under its own temporary directory.
    std::shared_ptr<const DesktopThumbnailCache> cache = std::make_shared<DesktopThumbnailCache>(
        dir.file(QStringLiteral("cache/thumbnails")), QStringLiteral("vistrello-test"));
};

} // namespace

TEST_F(ThumbnailCache, AThumbnailMadeOnceIsScaledFromTheCacheWithoutOpeningThePicture)
{
    // Upright in the cache: a picture turned by its EXIF orientation comes
    // back the same way.
    QImage tall(300, 400, QImage::Format_RGB32);
    tall.fill(kBlue);
    // The upright picture is blue with a red top quarter. It is stored turned by -90 degrees and
    // tagged with orientation 6, so a loader applying the tag sees the red band on top again.
    QPainter(&tall).fillRect(0, 0, 300, 100, QColor(kRed));
    const QString turned = dir.write(
        QStringLiteral("turned.jpg"),
        testpictures::withOrientation(
            testpictures::encoded(tall.transformed(QTransform().rotate(-90)), "JPEG", 95), 6));
    // A 160 x 120 box is served by the large cache size and a 320 x 240 box by the extra-large
    // one; each render must write only that size's file.
    const struct
    {
        QString file;
        QSize box;
        int size;
    } cases[] = {{picture(kRed), {160, 120}, DesktopThumbnailCache::kLarge},
                 {turned, {160, 120}, DesktopThumbnailCache::kLarge},
                 {picture(kGreen, 1'700'000'000, QStringLiteral("big.jpg")),
                  {320, 240},
                  DesktopThumbnailCache::kXLarge}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file.toStdString());
        OpenCounter opens(c.file);
        const auto made = render(c.file, c.box);
        EXPECT_FALSE(made->FromCache);
        // The first render decodes the picture, opening it at least once. The second must open it
        // no times and report FromCache.
        EXPECT_GT(opens.take(), 0);
        ASSERT_TRUE(QFile::exists(cached(c.file, c.size)));
        const int other = c.size == DesktopThumbnailCache::kLarge ? DesktopThumbnailCache::kXLarge
                                                                  : DesktopThumbnailCache::kLarge;
        EXPECT_FALSE(QFile::exists(cached(c.file, other)));

        const auto again = render(c.file, c.box);
        EXPECT_TRUE(again->FromCache);
        EXPECT_EQ(opens.take(), 0);
        // Drawn as the first: the same box, shadow and colours.
        EXPECT_EQ(opaqueBounds(again->Shown), opaqueBounds(made->Shown));
        const QRect box = opaqueBounds(made->Shown);
        for (const QPoint p :
             {box.topLeft() + QPoint(5, 5), box.center(), box.bottomRight() - QPoint(5, 5)})
            EXPECT_TRUE(near(again->Shown.pixel(p), made->Shown.pixel(p))) << p.x() << "," << p.y();
        // Three columns right of the opaque box, the shadow's alpha in each row may differ by less
        // than 24 between the fresh and the cached render.
        for (int y = 0; y < made->Shown.height(); ++y)
            EXPECT_LT(std::abs(qAlpha(again->Shown.pixel(box.right() + 3, y)) -
                               qAlpha(made->Shown.pixel(box.right() + 3, y))),
                      24)
                << "shadow at row " << y;
    }
    // The turned picture, from the cache: red on top.
    const QImage upright = render(turned)->Shown;
    // Four rows inside the top of the opaque box must be red, and four inside the bottom blue.
    EXPECT_TRUE(near(upright.pixel(80, opaqueBounds(upright).top() + 4), kRed));
    EXPECT_TRUE(near(upright.pixel(80, opaqueBounds(upright).bottom() - 4), kBlue));
}

TEST_F(ThumbnailCache, AThumbnailOfAnEarlierVersionIsMadeAgainAndReplaced)
{
    const QString file = picture(kRed, 1'700'000'000);
    render(file);
    const QString thumbnail = cached(file);
    // The cache file records the picture's modification time, in seconds, as its Thumb::MTime
    // text.
    ASSERT_EQ(QImage(thumbnail).text(QStringLiteral("Thumb::MTime")), QStringLiteral("1700000000"));

    // Rewritten blue at a later time, the same path must be remade from the picture, and the cache
    // file's Thumb::MTime updated to the new time.
    picture(kBlue, 1'700'000'500);
    OpenCounter opens(file);
    const auto remade = render(file);
    EXPECT_FALSE(remade->FromCache);
    EXPECT_GT(opens.take(), 0);
    EXPECT_TRUE(near(centre(remade->Shown), kBlue));
    EXPECT_EQ(QImage(thumbnail).text(QStringLiteral("Thumb::MTime")), QStringLiteral("1700000500"));

    const auto again = render(file);
    EXPECT_TRUE(again->FromCache);
    EXPECT_TRUE(near(centre(again->Shown), kBlue));

    // Touched only: the same bytes at another time are made again too.
    setModified(file, 1'700'000'900);
    EXPECT_FALSE(render(file)->FromCache);
    EXPECT_GT(opens.take(), 0);
    EXPECT_EQ(QImage(thumbnail).text(QStringLiteral("Thumb::MTime")), QStringLiteral("1700000900"));
}

TEST_F(ThumbnailCache, ACacheFileThatIsNoValidThumbnailIsNeitherUsedNorFollowedButReplaced)
{
    const QString file = picture(kRed);
    const QString thumbnail = cached(file);
    // A thumbnail of another colour with the file's keys, outside the cache.
    QImage green(256, 192, QImage::Format_ARGB32);
    // Green against the picture's red, so any render that took this file would fail the red check;
    // outsideBytes lets the end confirm it was never written.
    green.fill(kGreen);
    green.setText(QStringLiteral("Thumb::URI"), QString::fromLatin1(cache->describe(file)->uri));
    green.setText(QStringLiteral("Thumb::MTime"), QStringLiteral("1700000000"));
    const QString outside = dir.file(QStringLiteral("outside.png"));
    ASSERT_TRUE(green.save(outside));
    const QByteArray outsideBytes = testsupport::readAll(outside);
    // Carries the same keys, but at 300 x 225 instead of the decoy's 256 x 192.
    QImage wrongSize = green.scaled(300, 225);
    wrongSize.setText(QStringLiteral("Thumb::URI"), green.text(QStringLiteral("Thumb::URI")));
    wrongSize.setText(QStringLiteral("Thumb::MTime"), green.text(QStringLiteral("Thumb::MTime")));

    const struct
    {
        const char* what;
        std::function<void()> make;
    } cases[] = {
        {"a link", [&] { ASSERT_TRUE(QFile::link(outside, thumbnail)); }},
        {"damaged", [&] { ASSERT_TRUE(QFile(thumbnail).open(QIODevice::WriteOnly)); }},
        {"another size", [&] { ASSERT_TRUE(wrongSize.save(thumbnail, "PNG")); }},
        {"unreadable",
         [&] {
             ASSERT_TRUE(QFile::copy(outside, thumbnail));
             ::chmod(QFile::encodeName(thumbnail).constData(), 0);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QDir().mkpath(QFileInfo(thumbnail).path());
        // Each case starts from nothing: the directory is made again, and the previous case's file
        // or link is removed.
        QFile::remove(thumbnail);
        c.make();
        OpenCounter opens(file);
        {
            const testsupport::ScopedFilePermissionsObeyed asAUser;
            const auto packet = render(file);
            EXPECT_FALSE(packet->FromCache);
            EXPECT_TRUE(near(centre(packet->Shown), kRed));
        }
        // The renderer decoded the picture rather than using the bad file, and left a regular file
        // with mode 0600 in its place, which the next render takes from the cache.
        EXPECT_GT(opens.take(), 0);
        struct stat st
        {};
        ASSERT_EQ(::lstat(QFile::encodeName(thumbnail).constData(), &st), 0);
        EXPECT_TRUE(S_ISREG(st.st_mode));
        EXPECT_EQ(st.st_mode & 07777, 0600u);
        EXPECT_TRUE(render(file)->FromCache);
    }
    // The link's target is unchanged, so writing the new thumbnail never went through the link.
    EXPECT_EQ(testsupport::readAll(outside), outsideBytes);
}

TEST_F(ThumbnailCache, APictureThatCannotBeDecodedIsRecordedAsAFailure)
{
    const QString broken = dir.write(QStringLiteral("broken.jpg"), "\xFF\xD8 not really a JPEG");
    // The bytes open with a JPEG start marker but hold nothing decodable after it.
    const auto packet = render(broken);
    EXPECT_FALSE(packet->FromCache);
    ASSERT_FALSE(packet->Shown.isNull()); // the "?" placeholder
    // The description is taken once, before the picture is rewritten, and both failure-record
    // checks use it.
    const DesktopThumbnailCache::Original original = *cache->describe(broken);
    EXPECT_TRUE(QFile::exists(cache->failurePath(original)));
    EXPECT_FALSE(QFile::exists(cached(broken)));

    // Once it decodes, the thumbnail is kept and the record goes.
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(kBlue);
    ASSERT_TRUE(image.save(broken, "JPEG"));
    setModified(broken, 1'700'000'900);
    render(broken);
    EXPECT_TRUE(QFile::exists(cached(broken)));
    EXPECT_FALSE(QFile::exists(cache->failurePath(original)));
}
