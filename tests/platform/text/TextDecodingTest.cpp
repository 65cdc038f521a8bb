/*
 * Tests how decodeText chooses an encoding and how splitLines handles each style of line break.
 */
#include "platform/text/TextDecoding.h"

#include <gtest/gtest.h>

using namespace platform;

TEST(TextDecoding, ByteOrderMarksChooseTheEncoding)
{
    // Holds characters above 0xFF, so every decoding path must handle full 16-bit code units.
    const QString text = QStringLiteral("C:\\Bilder\\Äpfel €.jpg");
    QByteArray be("\xFE\xFF", 2);
    for (QChar c : text)
        be.append(char(c.unicode() >> 8)).append(char(c.unicode() & 0xFF));
    EXPECT_EQ(decodeText(QByteArray("\xEF\xBB\xBF") + text.toUtf8()), text);
    EXPECT_EQ(decodeText(encodeUtf16LeWithBom(text)), text);
    EXPECT_EQ(decodeText(be), text);
}

TEST(TextDecoding, WithoutMarkUtf8ElseWindows1252)
{
    // Bytes that form valid UTF-8 are read as UTF-8 even without a mark.
    EXPECT_EQ(decodeText(QStringLiteral("/fotos/año.jpg").toUtf8()),
              QStringLiteral("/fotos/año.jpg"));
    // "Café €5.jpg" as a Windows tool writes it: é = E9, € = 80.
    EXPECT_EQ(decodeText(QByteArray("Caf\xE9 \x80"
                                    "5.jpg")),
              QStringLiteral("Café €5.jpg"));
}

TEST(TextDecoding, SplitsLinesAtEveryKindOfBreak)
{
    EXPECT_EQ(splitLines(QStringLiteral("a\r\nb\nc\rd")), (QStringList{"a", "b", "c", "d"}));
    // An empty line between two breaks is kept, but a trailing break adds no empty entry at the
    // end.
    EXPECT_EQ(splitLines(QStringLiteral("a\r\n\r\nb\r\n")), (QStringList{"a", "", "b"}));
    EXPECT_EQ(splitLines(QStringLiteral("a\n")), (QStringList{"a"}));
    // A lone break still gives one empty line, whereas an empty string gives none.
    EXPECT_EQ(splitLines(QStringLiteral("\n")), (QStringList{""}));
    EXPECT_TRUE(splitLines(QString()).isEmpty());
}
