/*
 * Tests IniFile, which reads UTF-16LE INI text with a byte-order mark and CRLF line ends, matches
 * sections and keys without regard to case, and saves changes while keeping the lines it did not
 * change. Covered: integer and boolean parsing with fallbacks, the exact bytes of a save, damaged
 * or missing files, a failed save, paths it must neither read nor write, symlinks, and empty
 * sections.
 */
#include "platform/ini/IniFile.h"

#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>
#include <sys/stat.h>

using platform::IniFile;
using testsupport::TempDir;

namespace {

// FF FE then UTF-16LE, the same form that save() is expected to write.
QByteArray iniBytes(const QString& text)
{
    return QByteArray("\xFF\xFE", 2) + testsupport::utf16le(text);
}

} // namespace

TEST(IniFile, ParsesIntegersInEveryAcceptedFormAndFallsBackOnBadOnes)
{
    struct Case
    {
        const char* text;
        int expected;
    };
    // Accepted: decimal, 0x or 0X hex, $ hex, and blanks around the number. "$FFFFFFFF" is taken
    // as a 32-bit pattern, giving -1. Rejected, giving the default -99: empty, trailing junk, a
    // bare prefix, a fraction, a value past int range, a doubled or plus sign, and a bad hex
    // digit.
    const Case cases[] = {
        {"42", 42},        {"-7", -7},     {"0x1F", 31},
        {"0X1f", 31},      {"$FF", 255},   {"$FFFFFF", 16777215},
        {"$FFFFFFFF", -1}, {" 12 ", 12},   {"", -99},
        {"abc", -99},      {"12abc", -99}, {"0x", -99},
        {"$", -99},        {"1.5", -99},   {"99999999999", -99},
        {"--3", -99},      {"+5", -99},    {"0xG1", -99},
    };
    // The same t.ini is rewritten for each case, so each read sees only that case's value.
    TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const QString path =
            dir.write(QStringLiteral("t.ini"),
                      iniBytes(QStringLiteral("[S]\r\nK=%1\r\n").arg(QLatin1String(c.text))));
        EXPECT_EQ(IniFile(path).readInteger(QStringLiteral("S"), QStringLiteral("K"), -99),
                  c.expected);
    }
}

TEST(IniFile, MatchesSectionAndKeyNamesWithoutRegardToCase)
{
    TempDir dir;
    const QString path =
        dir.write(QStringLiteral("t.ini"),
                  iniBytes(QStringLiteral(
                      "[SeTTings]\r\nthumbnails WIDTH=200\r\nFlag=0\r\n[Other]\r\nFlag=1\r\n")));
    const IniFile ini(path);
    // Both the section and the key differ in case from the file, and the key contains a space.
    EXPECT_EQ(ini.readInteger(QStringLiteral("settings"), QStringLiteral("Thumbnails width"), 160),
              200);
    EXPECT_FALSE(ini.readBool(QStringLiteral("SETTINGS"), QStringLiteral("flag"), true));
    EXPECT_TRUE(ini.readBool(QStringLiteral("other"), QStringLiteral("FLAG"), false));
    // A section that is missing gives the default even when the key exists elsewhere.
    EXPECT_EQ(
        ini.readString(QStringLiteral("Missing"), QStringLiteral("Flag"), QStringLiteral("d")),
        QStringLiteral("d"));
}

TEST(IniFile, BooleansAreIntegersThatAreTrueWhenNotZero)
{
    TempDir dir;
    const QString path = dir.write(QStringLiteral("t.ini"),
                                   iniBytes(QStringLiteral("[S]\r\na=2\r\nb=0\r\nc=yes\r\n")));
    const IniFile ini(path);
    EXPECT_TRUE(ini.readBool(QStringLiteral("S"), QStringLiteral("a"), false));
    EXPECT_FALSE(ini.readBool(QStringLiteral("S"), QStringLiteral("b"), true));
    // "yes" is not an integer, so readBool returns whichever default it is given, as this and the
    // next check show.
    EXPECT_TRUE(ini.readBool(QStringLiteral("S"), QStringLiteral("c"), true))
        << "bad value reads as default";
    EXPECT_FALSE(ini.readBool(QStringLiteral("S"), QStringLiteral("c"), false));
}

TEST(IniFile, SaveWritesUtf16LeWithMarkAndKeepsOtherLines)
{
    TempDir dir;
    const QString path = dir.write(
        QStringLiteral("t.ini"),
        iniBytes(QStringLiteral("; note\r\n[Window]\r\nEXIF details width=300\r\nunknown=x\r\n")));
    IniFile ini(path);
    // The names differ in case from the file. The expected bytes show the line rewritten in place,
    // keeping the file's spelling of the key.
    ini.writeInteger(QStringLiteral("window"), QStringLiteral("exif details width"), 410);
    ini.writeBool(QStringLiteral("Window"), QStringLiteral("EXIF details visible"), true);
    ini.writeString(QStringLiteral("Settings"), QStringLiteral("WatermarkFontName"),
                    QStringLiteral("Tahoma Ünï"));
    ini.save();

    // A key new to an existing section is added after that section's last line. A new section goes
    // at the end after a blank line. The comment and the unknown key stay where they were.
    const QByteArray expected = iniBytes(QStringLiteral(
        "; note\r\n[Window]\r\nEXIF details width=410\r\nunknown=x\r\nEXIF details visible=1\r\n"
        "\r\n[Settings]\r\nWatermarkFontName=Tahoma Ünï\r\n"));
    EXPECT_EQ(testsupport::readAll(path), expected);

    const IniFile again(path);
    EXPECT_EQ(again.readInteger(QStringLiteral("Window"), QStringLiteral("EXIF details width"), 0),
              410);
    EXPECT_EQ(again.readString(QStringLiteral("Settings"), QStringLiteral("WatermarkFontName"), {}),
              QStringLiteral("Tahoma Ünï"));
}

TEST(IniFile, DamagedOrMissingFilesReadAsDefaultsAndReadsNeverWrite)
{
    TempDir dir;
    // 4 KiB of scrambled bytes with no byte-order mark and no valid layout.
    QByteArray random(4096, '\0');
    for (int i = 0; i < random.size(); ++i)
        random[i] = char((i * 2654435761u) >> 13);
    const QString damaged = dir.write(QStringLiteral("damaged.ini"), random);
    // An odd number of bytes after the mark, so the last UTF-16 unit is cut in half.
    const QString halfChar = dir.write(QStringLiteral("odd.ini"), QByteArray("\xFF\xFE[S]\0\r", 6));
    const QString missing = dir.file(QStringLiteral("missing.ini"));

    for (const QString& path : {damaged, halfChar, missing, QString()}) {
        SCOPED_TRACE(path.toStdString());
        const QByteArray before = testsupport::readAll(path);
        const IniFile ini(path);
        EXPECT_EQ(
            ini.readInteger(QStringLiteral("Settings"), QStringLiteral("SlideshowInterval"), 10),
            10);
        EXPECT_EQ(ini.readString(QStringLiteral("S"), QStringLiteral("K"), QStringLiteral("d")),
                  QStringLiteral("d"));
        // Reading alone must leave each file byte for byte as it was, and an empty path as
        // unreadable as before.
        EXPECT_EQ(testsupport::readAll(path), before);
    }
    // Reading a missing file must not create it.
    EXPECT_FALSE(QFile::exists(missing));
}

TEST(IniFile, FailedSaveThrowsAndLeavesTheOldFileWhole)
{
    TempDir dir;
    const QByteArray original = iniBytes(QStringLiteral("[S]\r\nK=1\r\n"));
    const QString path = dir.write(QStringLiteral("t.ini"), original);
    IniFile ini(path);
    ini.writeString(QStringLiteral("S"), QStringLiteral("K"), QString(200, QChar(u'x')));
    {
        // While this object lives, writes past 64 bytes fail, so saving the 200-character value
        // cannot complete. The limit is lifted when the block ends, before the file is read back.
        testsupport::ScopedFileSizeLimit diskFull(64);
        EXPECT_THROW(ini.save(), std::runtime_error);
    }
    // The original bytes survive, so save() does not change the file itself until the new content
    // is complete.
    EXPECT_EQ(testsupport::readAll(path), original);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("t.ini")})
        << "no temporary file is left behind";
    // With no path there is nowhere to save to, so save() throws.
    EXPECT_THROW(IniFile(QString()).save(), std::runtime_error);
}

TEST(IniFile, WhatCannotBeReadIsNeverWrittenAndSaysWhy)
{
    TempDir dir;
    // One byte over kMaxFileSize, made sparse so that no real data needs writing.
    const QString large =
        dir.writeSized(QStringLiteral("large.ini"), IniFile::kMaxFileSize + 1); // sparse
    const QString fifo = dir.file(QStringLiteral("fifo.ini"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0644), 0);
    const QString toFifo = dir.file(QStringLiteral("to-fifo.ini"));
    ASSERT_TRUE(QFile::link(fifo, toFifo));
    const QString folder = dir.file(QStringLiteral("folder.ini"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString dangling = dir.file(QStringLiteral("dangling.ini"));
    ASSERT_TRUE(QFile::link(dir.file(QStringLiteral("gone.ini")), dangling));

    for (const QString& path : {large, fifo, toFifo, folder, dangling}) {
        SCOPED_TRACE(path.toStdString());
        // Every one of these must be flagged unreadable with a reason, and save() must throw
        // rather than replace it.
        IniFile ini(path); // a FIFO must not make this wait for a writer
        EXPECT_TRUE(ini.unreadable());
        EXPECT_FALSE(ini.problem().isEmpty());
        ini.writeInteger(QStringLiteral("S"), QStringLiteral("K"), 1);
        EXPECT_THROW(ini.save(), std::runtime_error);
    }
    // After the failed saves the large file keeps its size, the FIFO has not been swapped for a
    // regular file, and the dangling link's target was not created.
    EXPECT_EQ(QFileInfo(large).size(), IniFile::kMaxFileSize + 1);
    EXPECT_FALSE(QFileInfo(fifo).isFile());
    EXPECT_FALSE(QFileInfo::exists(dir.file(QStringLiteral("gone.ini"))));

    const IniFile missing(dir.file(QStringLiteral("missing.ini")));
    // A missing file is not unreadable. It simply reads as defaults.
    EXPECT_FALSE(missing.unreadable());
}

TEST(IniFile, ASymlinkToARegularFileIsReadAndItsTargetWritten)
{
    TempDir dir;
    const QString target = dir.write(QStringLiteral("dotfiles/vistrello.ini"),
                                     iniBytes(QStringLiteral("[S]\r\nK=5\r\n")));
    const QString link = dir.file(QStringLiteral("vistrello.ini"));
    ASSERT_TRUE(QFile::link(target, link));
    // Opened through the link, reads come from the target.
    IniFile ini(link);
    EXPECT_EQ(ini.readInteger(QStringLiteral("S"), QStringLiteral("K"), 0), 5);
    ini.writeInteger(QStringLiteral("S"), QStringLiteral("K"), 6);
    ini.save();
    // Saving writes through to the target and leaves the link a link instead of a regular file.
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(IniFile(target).readInteger(QStringLiteral("S"), QStringLiteral("K"), 0), 6);
}

TEST(IniFile, EmptySectionsExistAndTakeValuesLater)
{
    TempDir dir;
    const QString key = QStringLiteral("Software\\Maker\\App\\{1421B16D-DC34-4B24}");
    // "[B" has no closing bracket, so it opens no section. "[ c ]" has blanks inside its brackets
    // and still counts as section C.
    const QString path = dir.write(
        QStringLiteral("t.ini"), iniBytes(QStringLiteral("[A]\r\nx=1\r\n[B\r\nK=2\r\n[ c ]\r\n")));
    IniFile ini(path);
    EXPECT_TRUE(ini.hasSection(QStringLiteral("a")));
    EXPECT_TRUE(ini.hasSection(QStringLiteral("C"))) << "a section without values";
    EXPECT_FALSE(ini.hasSection(QStringLiteral("B"))) << "a header without its bracket";
    EXPECT_FALSE(ini.hasSection(key));

    ini.addSection(key);
    // Adding the same name again in lower case adds nothing, since names match without regard to
    // case. The expected file holds one new header.
    ini.addSection(key.toLower());
    ini.save();
    IniFile again(path);
    EXPECT_TRUE(again.hasSection(key));
    again.writeString(key, QStringLiteral("Folder"), QStringLiteral("/p/"));
    again.save();
    // The empty section is saved after a blank line, under the spelling of its first addition, and
    // takes its value later beneath that header.
    EXPECT_EQ(testsupport::readAll(path),
              iniBytes(QStringLiteral("[A]\r\nx=1\r\n[B\r\nK=2\r\n[ c ]\r\n\r\n[") + key +
                       QStringLiteral("]\r\nFolder=/p/\r\n")));
}
