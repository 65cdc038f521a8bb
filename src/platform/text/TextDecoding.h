#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace platform {

// Decodes text bytes as Windows string lists read text files: a byte-order
// mark of UTF-8, UTF-16LE or UTF-16BE selects that encoding (the mark is
// dropped); without one the bytes are the system's narrow encoding, UTF-8,
// and bytes that are not valid UTF-8 are read as Windows-1252 so that files
// written by older Windows tools still load.
QString decodeText(const QByteArray& bytes);

// Windows-1252 to Unicode; the five undefined bytes map to the C1 controls.
QString decodeWindows1252(const QByteArray& bytes);

// Splits text into lines ending at CR LF, LF or CR. A break at the very end
// adds no empty line; empty lines inside are kept.
QStringList splitLines(const QString& text);

// UTF-16LE bytes with byte-order mark.
QByteArray encodeUtf16LeWithBom(const QString& text);

} // namespace platform
