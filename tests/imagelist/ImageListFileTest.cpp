/*
 * Checks the image list file: writing as UTF-16LE with a byte-order mark and CR LF after every
 * line, and reading files in other encodings and line-break styles. It covers refusing FIFOs and
 * folders, keeping the old file when a write fails, and leaving out names that contain line
 * breaks. It also checks that lines read the same wherever the chunk boundaries fall.
 */
#include "imagelist/ImageListFile.h"

#include "TestSupport.h"
#include "imagelist/ImageListFileReader.h"
#include "platform/text/TextDecoding.h"

#include <QFile>
#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace imagelist;
using testsupport::TempDir;

TEST(ImageListFile, WritesUtf16LeWithMarkAndCrLfAfterEveryLine)
{
    TempDir dir;
    const QString path = dir.file(QStringLiteral("list.txt"));
    const QStringList paths = {QStringLiteral("/p/one.jpg"), QStringLiteral("/p/zwei ä.png"),
                               QStringLiteral("/p/three.gif")};
    writeImageListFile(path, paths);
    const QByteArray bytes = testsupport::readAll(path);
    EXPECT_EQ(bytes, QByteArray("\xFF\xFE", 2) +
                         testsupport::utf16le(
                             QStringLiteral("/p/one.jpg\r\n/p/zwei ä.png\r\n/p/three.gif\r\n")));
    EXPECT_EQ(readImageListFile(path), paths);

    // An empty list still writes the mark, and reading it back gives no lines.
    writeImageListFile(path, {});
    EXPECT_EQ(testsupport::readAll(path), QByteArray("\xFF\xFE", 2));
    EXPECT_TRUE(readImageListFile(path).isEmpty());
}

TEST(ImageListFile, ReadsFilesOfOtherToolsInEveryEncoding)
{
    TempDir dir;
    // The UTF-16BE bytes are built by hand, high byte first, behind their own mark.
    QByteArray be("\xFE\xFF", 2);
    for (QChar c : QStringLiteral("/p/a.jpg\r\n/p/b.jpg"))
        be.append(char(c.unicode() >> 8)).append(char(c.unicode() & 0xFF));
    struct Case
    {
        const char* name;
        QByteArray bytes;
        QStringList lines;
    };
    // The byte 0xE9 followed by a dot is not valid UTF-8 and there is no mark, so that file must
    // read as Windows-1252. A blank line between two paths is kept as an empty line, while a final
    // break adds none.
    const Case cases[] = {
        {"utf8-bom.txt", QByteArray("\xEF\xBB\xBF/p/ä.jpg\n/p/b.jpg\n"), {"/p/ä.jpg", "/p/b.jpg"}},
        {"cp1252.txt", QByteArray("/p/Caf\xE9.jpg\r\n/p/b.jpg"), {"/p/Café.jpg", "/p/b.jpg"}},
        {"utf16be.txt", be, {"/p/a.jpg", "/p/b.jpg"}},
        {"blank-line.txt", QByteArray("/p/a.jpg\n\n/p/b.jpg\n"), {"/p/a.jpg", "", "/p/b.jpg"}},
        {"cr-only.txt", QByteArray("/p/a.jpg\r/p/b.jpg\r"), {"/p/a.jpg", "/p/b.jpg"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(readImageListFile(dir.write(QString::fromLatin1(c.name), c.bytes)), c.lines);
    }
}

TEST(ImageListFile, FailedWriteThrowsAndKeepsTheOldList)
{
    TempDir dir;
    const QString path =
        dir.write(QStringLiteral("list.txt"), QByteArray("\xFF\xFE/\0a\0\r\0\n\0", 10));
    const QByteArray before = testsupport::readAll(path);
    {
        // Under a 64-byte file size limit, the 100-character path in UTF-16 cannot fit. The write
        // must throw and leave the earlier 10-byte list untouched.
        testsupport::ScopedFileSizeLimit diskFull(64);
        EXPECT_THROW(writeImageListFile(path, {QString(100, QChar(u'p'))}), std::runtime_error);
    }
    EXPECT_EQ(testsupport::readAll(path), before);
    // A target in a folder that does not exist also throws.
    EXPECT_THROW(writeImageListFile(dir.file(QStringLiteral("no/such/folder.txt")), {}),
                 std::runtime_error);
}

TEST(ImageListFile, ListFileNamesAreTxtInAnyCase)
{
    for (const char* yes : {"/a/list.txt", "/a/LIST.TXT", "/a/list.Txt"})
        EXPECT_TRUE(isImageListFileName(QString::fromLatin1(yes))) << yes;
    for (const char* no : {"/a/photo.txt.jpg", "/a.txt/photo", "/a/txt"})
        EXPECT_FALSE(isImageListFileName(QString::fromLatin1(no))) << no;
}

// The reader takes the file a chunk at a time: a line break, a CR LF pair or
// a UTF-16 unit split between two chunks must read as in one piece.
TEST(ImageListFile, LinesReadTheSameAcrossChunkBoundaries)
{
    TempDir dir;
    const qsizetype chunk = ImageListFileReader::kChunkSize;
    const QString path = QStringLiteral("/p/ä.jpg");
    struct Case
    {
        const char* name;
        QByteArray bom;
        int unit;
        qsizetype breakAt; // offset into the data (after the mark) where CR LF starts
    };
    const Case cases[] = {
        {"utf8, CR last in chunk", {}, 1, chunk - 1},
        {"utf8 mark, CR last in chunk", "\xEF\xBB\xBF", 1, chunk - 4},
        {"utf16le, CR last unit", QByteArray("\xFF\xFE", 2), 2, chunk - 4},
        {"utf16le, break after", QByteArray("\xFF\xFE", 2), 2, chunk},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // breakAt is in bytes, so for UTF-16 it is halved into characters. For "utf8 mark", 3 mark
        // bytes plus chunk - 4 letters put the CR at file offset chunk - 1, the last byte of the
        // first chunk, and the LF first in the next.
        const qsizetype fillUnits = c.breakAt / c.unit;
        const QString first = QString(fillUnits, QChar(u'a'));
        // Three lines: the long run of letters, the path, and an empty line; the final CR LF ends
        // that empty line without opening a fourth.
        const QString text = first + QStringLiteral("\r\n") + path + QStringLiteral("\r\n\r\n");
        const QByteArray data = c.unit == 1 ? text.toUtf8() : testsupport::utf16le(text);
        const QString file = dir.write(QStringLiteral("list.txt"), c.bom + data);
        ImageListFileReader reader(file);
        EXPECT_EQ(reader.countLines(), 3);
        EXPECT_EQ(reader.next(), QString()) << "longer than any path: read as empty";
        EXPECT_EQ(reader.next(), path);
        EXPECT_EQ(reader.next(), QString());
        EXPECT_EQ(reader.next(), std::nullopt);
    }
}

// A line that starts with U+FEFF keeps it: only the file's first bytes are a mark.
TEST(ImageListFile, LinesOfEveryLengthAndBreakKindMatchTheWholeTextSplit)
{
    TempDir dir;
    // Mixes CR LF, LF and lone CR breaks with empty lines, a line of exactly the maximum length,
    // and a line beginning with U+FEFF. The reader must agree with splitting the whole text at
    // once.
    const QString text = QStringLiteral("/a/1.jpg\r\n\r\n/b/ü.png\n\n\r\r/c\r\n") +
                         QString(ImageListFileReader::kMaxLineLength, QChar(u'x')) +
                         QStringLiteral("\n/d/e.gif\n\uFEFF/f.jpg");
    for (const QByteArray& bytes :
         {text.toUtf8(), QByteArray("\xFF\xFE", 2) + testsupport::utf16le(text)}) {
        const QString file = dir.write(QStringLiteral("list.txt"), bytes);
        EXPECT_EQ(readImageListFile(file), platform::splitLines(text));
    }
}

TEST(ImageListFile, AFifoOrAFolderIsRefusedWithoutWaiting)
{
    TempDir dir;
    const QString fifo = dir.file(QStringLiteral("fifo.txt"));
    // Opening a FIFO for reading with no writer blocks, so the test would hang rather than fail if
    // the reader opened it. A folder must be refused too, with the path named in the message.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0644), 0);
    for (const QString& path : {fifo, dir.path()}) {
        try {
            readImageListFile(path);
            ADD_FAILURE() << "read " << path.toStdString();
        } catch (const std::runtime_error& e) {
            EXPECT_TRUE(QString::fromUtf8(e.what()).contains(path)) << e.what();
        }
    }
}

// Linux allows CR and LF in names; in a file of lines such a name would come
// back as two wrong paths, or slip a path of its own into the list.
TEST(ImageListFile, NamesWithLineBreaksAreLeftOutAndCounted)
{
    TempDir dir;
    const QString path = dir.file(QStringLiteral("list.txt"));
    const QStringList paths = {QStringLiteral("/p/a.jpg"), QStringLiteral("/p/x\n/etc/passwd"),
                               QStringLiteral("/p/b\r.jpg"), QStringLiteral("/p/c.jpg")};
    // The return value is the number of names left out, and the two clean paths are the only ones
    // read back.
    EXPECT_EQ(writeImageListFile(path, paths), 2);
    EXPECT_EQ(readImageListFile(path),
              (QStringList{QStringLiteral("/p/a.jpg"), QStringLiteral("/p/c.jpg")}));
}
