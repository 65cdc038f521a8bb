// The decoder helpers: a helper that passes its deadline, dies, runs out of
// memory or reaches for the network or the file system is ended and
// replaced, the file counts as undecodable and the next file decodes; what
// comes through a helper is what the same decoder gives in process; quitting
// does not wait on a stuck helper.

#include "imaging/DecoderHelpers.h"

#include "TestDecoders.h"
#include "TestSupport.h"
#include "details/DetailsList.h"
#include "details/DetailsReader.h"
#include "details/FillDetails.h"
#include "details/MediaInfoDll.h"
#include "details/MediaInfoLibraryFunctions.h"
#include "imaging/DecoderPolicy.h"
#include "imaging/FreeImageLoader.h"
#include "imaging/ThumbnailsProcessing.h"
#include "viewer/PicturePipeline.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QtEndian>
#include <chrono>
#include <condition_variable>
#include <gtest/gtest.h>
#include <mutex>
#include <sys/wait.h>
#include <thread>

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

namespace {

// The warnings the helpers log, gathered while an object of this lives.
class LogCapture
{
public:
    LogCapture() { s_previous = qInstallMessageHandler(&LogCapture::handle); }
    ~LogCapture() { qInstallMessageHandler(s_previous); }
    // How many lines mention `text`.
    int count(const QString& text) const
    {
        const std::lock_guard lock(s_mutex);
        return int(std::count_if(s_lines.begin(), s_lines.end(),
                                 [&](const QString& line) { return line.contains(text); }));
    }

private:
    static void handle(QtMsgType, const QMessageLogContext&, const QString& line)
    {
        const std::lock_guard lock(s_mutex);
        s_lines << line;
    }
    static inline std::mutex s_mutex;
    static inline QStringList s_lines;
    static inline QtMessageHandler s_previous = nullptr;
};

void startTestHelpers(std::chrono::milliseconds pictureDeadline,
                      std::chrono::milliseconds textDeadline = imaging::kTextDeadline,
                      int count = 1)
{
    imaging::startDecoderHelpers(
        {QStringLiteral(VISTRELLO_TEST_DECODER_HELPER), {}, count, pictureDeadline, textDeadline});
}

// Registers the test decoders once, and binds the libraries as the program
// does, for the comparisons in process.
class DecoderHelpers : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        testdecoders::registerTestDecoders();
        imaging::LoadFreeImageLibrary();
        details::LoadMediaInfoLibrary();
    }
    void TearDown() override { imaging::runDecodersInProcess(); }

    testsupport::TempDir dir;
};

QByteArray pictureBytes(const char* format)
{
    QImage image(6, 4, QImage::Format_RGB32);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x)
            image.setPixel(x, y, qRgb(40 * x, 60 * y, 200 - 30 * x));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(image.save(&buffer, format));
    return bytes;
}

// A 24-bit PCX of 4 x 2 pixels, a format only FreeImage reads. Every byte
// stays below 0xC0, so that the run-length coding leaves it as it is.
QByteArray pcxBytes()
{
    QByteArray header(128, '\0');
    header[0] = 0x0A;                                // maker
    header[1] = 5;                                   // version
    header[2] = 1;                                   // run-length coded
    header[3] = 8;                                   // bits per plane
    qToLittleEndian<quint16>(3, header.data() + 8);  // last x
    qToLittleEndian<quint16>(1, header.data() + 10); // last y
    header[65] = 3;                                  // planes
    qToLittleEndian<quint16>(4, header.data() + 66); // bytes per line
    header[68] = 1;
    QByteArray bytes = header;
    for (int y = 0; y < 2; ++y)
        for (int plane = 0; plane < 3; ++plane)
            for (int x = 0; x < 4; ++x)
                bytes += char(10 + 40 * plane + 20 * x + 5 * y);
    return bytes;
}

// A TIFF whose one directory names itself as the next.
QByteArray loopingTiff()
{
    QByteArray bytes("II*\0\x08\0\0\0", 8);
    const auto add16 = [&](quint16 v) { bytes.append(reinterpret_cast<const char*>(&v), 2); };
    const auto add32 = [&](quint32 v) { bytes.append(reinterpret_cast<const char*>(&v), 4); };
    const quint16 entries = 9;
    const quint32 pixelAt = 8 + 2 + entries * 12 + 4;
    add16(entries);
    // Tag, type (3 short, 4 long), value; in ascending order of tags.
    const quint32 tags[][3] = {{256, 3, 1}, {257, 3, 1}, {258, 3, 8},
                               {259, 3, 1}, {262, 3, 1}, {273, 4, pixelAt},
                               {277, 3, 1}, {278, 3, 1}, {279, 4, 1}};
    for (const auto& tag : tags) {
        add16(quint16(tag[0]));
        add16(quint16(tag[1]));
        add32(1);
        if (tag[1] == 3) {
            add16(quint16(tag[2]));
            add16(0);
        } else {
            add32(tag[2]);
        }
    }
    add32(8);
    bytes += '\x80';
    return bytes;
}

int openDescriptors()
{
    return int(QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::Files | QDir::System).size());
}

int threads()
{
    return int(QDir(QStringLiteral("/proc/self/task"))
                   .entryList(QDir::Dirs | QDir::NoDotAndDotDot)
                   .size());
}

bool samePixels(const platform::Bitmap32& a, const platform::Bitmap32& b)
{
    if (a.size() != b.size())
        return false;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y))
                return false;
    return true;
}

constexpr bool kSanitized =
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    true;
#else
    false;
#endif

} // namespace

TEST_F(DecoderHelpers, EndsAHelperThatFailsAndTheNextFileDecodes)
{
    const QString tiff = dir.write(QStringLiteral("next.tif"), pictureBytes("TIFF"));
    const int descriptorsBefore = openDescriptors();
    const int threadsBefore = threads();
    constexpr auto deadline = 400ms;
    startTestHelpers(deadline);
    const platform::Bitmap32 placeholder = imaging::MakeUnreadablePlaceholder(40, 30);

    struct Case
    {
        const char* suffix;
        std::chrono::milliseconds within;
        // What the one line logged for the file says (empty: anything); null
        // when the helper lives on (the decoder was refused and declined).
        const char* logged;
    };
    // A hang ends at the deadline, the rest as soon as they misbehave. A
    // network socket ends the helper (SIGSYS); writing is refused.
    std::vector<Case> cases{{".hang", deadline + 1s, "deadline"},
                            {".crash", 1s, ""},
                            {".network", 1s, "signal 31"},
                            {".write", 1s, nullptr}};
    // The sanitizers reserve more address space than the limit allows, so
    // the helper runs without it there and the hog would take the machine.
    if (!kSanitized)
        cases.push_back({".hog", 3s, "out of memory"});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.suffix);
        const QString file = dir.write(QStringLiteral("bad") + QLatin1String(c.suffix), "x");
        LogCapture log;
        const auto start = Clock::now();
        platform::Bitmap32 thumbnail;
        ASSERT_TRUE(imaging::MakeThumbnail(file, thumbnail, 40, 30, &placeholder, nullptr));
        EXPECT_LT(Clock::now() - start, c.within);
        EXPECT_TRUE(samePixels(thumbnail, placeholder)) << "not shown as undecodable";
        EXPECT_EQ(log.count(file), c.logged ? 1 : 0);
        if (c.logged && *c.logged) {
            EXPECT_EQ(log.count(QLatin1String(c.logged)), 1);
        }
        EXPECT_FALSE(viewer::preparePicture(file, QSize(64, 48), nullptr));
        EXPECT_FALSE(QFile::exists(testdecoders::writtenFileName(file)));

        const std::optional<imaging::DecodedPicture> next = imaging::decodePicture({tiff, {}});
        ASSERT_TRUE(next);
        EXPECT_EQ(next->bitmap.size(), QSize(6, 4));
        EXPECT_EQ(next->bitmap.pixel(5, 3) & 0xFFFFFF, 0xC8B432u);
    }

    imaging::runDecodersInProcess();
    EXPECT_EQ(openDescriptors(), descriptorsBefore);
    EXPECT_EQ(threads(), threadsBefore);
    // Every helper was reaped.
    EXPECT_EQ(::waitpid(-1, nullptr, WNOHANG), -1);
}

TEST_F(DecoderHelpers, GiveWhatTheDecodersGiveInProcess)
{
    ASSERT_TRUE(imaging::FreeImageLoaded());
    const QStringList files{dir.write(QStringLiteral("a.tif"), pictureBytes("TIFF")),
                            dir.write(QStringLiteral("a.pcx"), pcxBytes()),
                            dir.write(QStringLiteral("a.png"), pictureBytes("PNG"))};
    const auto everything = [&] {
        std::vector<std::pair<std::optional<imaging::DecodedPicture>, QString>> results;
        for (const QString& file : files) {
            details::DetailsList list;
            details::FillDetailsList(file, list);
            results.emplace_back(imaging::decodePicture({file, {}}),
                                 details::detailsText(list, QStringLiteral("\n")));
        }
        return results;
    };
    const auto inProcess = everything();
    startTestHelpers(imaging::kPictureDeadline);
    const auto throughHelper = everything();
    for (std::size_t i = 0; i < std::size_t(files.size()); ++i) {
        SCOPED_TRACE(files[qsizetype(i)].toStdString());
        ASSERT_TRUE(inProcess[i].first);
        ASSERT_TRUE(throughHelper[i].first);
        EXPECT_TRUE(samePixels(inProcess[i].first->bitmap, throughHelper[i].first->bitmap));
        EXPECT_EQ(inProcess[i].second, throughHelper[i].second);
        EXPECT_TRUE(inProcess[i].second.contains(QStringLiteral("Width")))
            << inProcess[i].second.toStdString();
    }
}

TEST_F(DecoderHelpers, DetailsOfALoopingTiffComeWithinTwoSeconds)
{
    ASSERT_TRUE(details::MediaInfoAvailable()) << "the media information library is needed here";
    const QString tiff = dir.write(QStringLiteral("loop.tif"), loopingTiff());
    const QString unreadable = QString::fromLatin1(details::kMediaInfoUnreadable);

    auto start = Clock::now();
    const testsupport::ProgramRun run = testsupport::runProgram(
        QStringLiteral(VISTRELLO_PROGRAM), {QStringLiteral("--details"), tiff}, {}, {}, 10000);
    EXPECT_LT(Clock::now() - start, 2s);
    EXPECT_TRUE(run.exited);
    EXPECT_TRUE(run.out.contains(unreadable)) << run.out.toStdString();

    // The details pane's reader, through the helpers at their own deadlines.
    startTestHelpers(imaging::kPictureDeadline);
    std::mutex mutex;
    std::condition_variable arrived;
    std::optional<QString> text;
    details::DetailsReader reader(
        [&](std::uint64_t, const QString&, const details::DetailsList& list) {
            const std::lock_guard lock(mutex);
            text = details::detailsText(list, QStringLiteral("\n"));
            arrived.notify_one();
        });
    start = Clock::now();
    reader.request(1, tiff);
    std::unique_lock lock(mutex);
    ASSERT_TRUE(arrived.wait_for(lock, 2s, [&] { return text.has_value(); }));
    EXPECT_TRUE(text->contains(unreadable)) << text->toStdString();
}

TEST_F(DecoderHelpers, QuittingDoesNotWaitOnAStuckHelper)
{
    startTestHelpers(1min, 1min, 2);
    const QString stuck = dir.write(QStringLiteral("stuck.hang"), "x");
    std::optional<std::thread> decoding;
    std::optional<details::DetailsReader> reader;
    reader.emplace([](std::uint64_t, const QString&, const details::DetailsList&) {});
    decoding.emplace([&] { imaging::decodePicture({stuck, {}}); });
    reader->request(1, stuck);
    // Both are inside their helpers by now.
    std::this_thread::sleep_for(300ms);

    const auto start = Clock::now();
    imaging::stopDecoderHelpers();
    decoding->join();
    reader.reset();
    EXPECT_LT(Clock::now() - start, 1s);
}
