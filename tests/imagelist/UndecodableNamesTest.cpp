/*
 * Tests telling a file whose name is not valid UTF-8 apart from a missing one. The file is made
 * with the raw POSIX open call, since Qt reaches it only through a decoded name that no longer
 * opens, and a name that really holds U+FFFD must not be mistaken for it. undecodableNamesText
 * must name the file and, for twelve names, mention 2 more.
 */
#include "imagelist/UndecodableNames.h"

#include "TestSupport.h"

#include <QFile>
#include <QFileInfo>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

using namespace imagelist;

TEST(UndecodableNames, AFileWhoseNameIsNotUtf8IsToldFromAMissingOne)
{
    testsupport::TempDir dir;
    const QByteArray raw = QFile::encodeName(dir.path()) + "/caf\xE9.jpg";
    const int fd = ::open(raw.constData(), O_CREAT | O_WRONLY, 0644);
    ASSERT_GE(fd, 0);
    ::close(fd);
    const QString decoded = QFile::decodeName(raw);
    ASSERT_FALSE(QFileInfo(decoded).isFile()) << "Qt cannot open it by its decoded name";

    EXPECT_TRUE(namesUndecodableFile(decoded));
    EXPECT_FALSE(namesUndecodableFile(dir.file(QStringLiteral("gone\uFFFD.jpg"))));
    EXPECT_FALSE(namesUndecodableFile(dir.write(QStringLiteral("plain\uFFFD.jpg"), "x")))
        << "a name that really holds U+FFFD opens";
    EXPECT_TRUE(undecodableNamesText({decoded}).contains(decoded));
    EXPECT_TRUE(undecodableNamesText(QStringList(12, decoded)).contains(QStringLiteral("2 more")));
}
