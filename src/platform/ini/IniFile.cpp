/*
 * Keeps an INI file as a list of its lines, each holding its text as read and the section, key and
 * value parsed from it, so a save writes every untouched line back unchanged. The constructor
 * reads and parses once. value() and the read functions search the lines for the first key match.
 * The write functions either rewrite that line or insert a new one in its section, opening the
 * section at the end when needed. save() joins the line texts with CRLF and writes them as
 * UTF-16LE with a byte-order mark.
 */
#include "IniFile.h"

#include "platform/FileWriting.h"
#include "platform/RegularFile.h"
#include "platform/text/TextDecoding.h"

#include <stdexcept>

namespace platform {

IniFile::IniFile(QString fileName) : m_fileName(std::move(fileName))
{
    const FileContent content = readRegularFile(m_fileName, kMaxFileSize);
    // Only Unreadable records a problem. Any other status that is not Read leaves the list empty
    // with no problem, so save() may still write the file.
    if (content.status == FileContent::Status::Unreadable)
        m_problem = content.reason;
    if (content.status != FileContent::Status::Read)
        return;
    const QString text = decodeText(content.bytes);

    QString section;
    for (const QString& raw : splitLines(text)) {
        // Every line, comments and blanks included, is kept with the section it sits in, so writes
        // can find where a section ends and save() can reproduce it.
        Line line{raw, section, {}, {}};
        const QString trimmed = raw.trimmed();
        if (trimmed.startsWith(u'[')) {
            const qsizetype close = trimmed.indexOf(u']');
            // A "[" line with no "]" after it opens no section and holds no key: it stays in the
            // current section.
            if (close > 0) {
                section = trimmed.mid(1, close - 1).trimmed();
                line.section = section;
            }
        } else if (!trimmed.startsWith(u';')) {
            // The key is split at the first "=", so a value may hold more "=" signs. A line with
            // only spaces before its "=" yields an empty key, which findKeyLine skips.
            const qsizetype eq = raw.indexOf(u'=');
            if (eq > 0) {
                line.key = raw.left(eq).trimmed();
                line.value = raw.mid(eq + 1).trimmed();
            }
        }
        m_lines.push_back(std::move(line));
    }
}

int IniFile::findKeyLine(const QString& section, const QString& key) const
{
    // The first match wins, so when a key appears twice in a section, the later lines are neither
    // read nor changed.
    for (size_t i = 0; i < m_lines.size(); ++i) {
        const Line& l = m_lines[i];
        if (!l.key.isEmpty() && l.key.compare(key, Qt::CaseInsensitive) == 0 &&
            l.section.compare(section, Qt::CaseInsensitive) == 0)
            return int(i);
    }
    return -1;
}

std::optional<QString> IniFile::value(const QString& section, const QString& key) const
{
    const int i = findKeyLine(section, key);
    if (i < 0)
        return std::nullopt;
    return m_lines[size_t(i)].value;
}

bool IniFile::hasSection(const QString& section) const
{
    // The header text is parsed again instead of comparing l.section. Every line carries its
    // section's name, and lines before any header carry "", which would make hasSection("") true
    // without a "[]" line.
    for (const Line& l : m_lines) {
        const QString trimmed = l.text.trimmed();
        const qsizetype close = trimmed.indexOf(u']');
        if (trimmed.startsWith(u'[') && close > 0 &&
            trimmed.mid(1, close - 1).trimmed().compare(section, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

void IniFile::addSection(const QString& section)
{
    if (hasSection(section))
        return;
    // The blank line separating the new header carries the previous line's section, so it stays
    // part of that section.
    if (!m_lines.empty() && !m_lines.back().text.trimmed().isEmpty())
        m_lines.push_back(Line{QString(), m_lines.back().section, {}, {}});
    m_lines.push_back(Line{u'[' + section + u']', section, {}, {}});
}

QString IniFile::readString(const QString& section, const QString& key, const QString& def) const
{
    return value(section, key).value_or(def);
}

std::optional<int> IniFile::parseInteger(const QString& text)
{
    // "$FF" and "0xff" read as 255, "-$10" as -16 and "$FFFFFFFF" as -1. "2147483648" and
    // "0x100000000" give nullopt.
    QString t = text.trimmed();
    bool negative = false;
    if (t.startsWith(u'-')) {
        negative = true;
        t.remove(0, 1);
    }
    int base = 10;
    if (t.startsWith(u'$')) {
        base = 16;
        t.remove(0, 1);
    } else if (t.startsWith(QLatin1String("0x"), Qt::CaseInsensitive)) {
        base = 16;
        t.remove(0, 2);
    }
    // A sign left after the prefix, as in "--5" or "$-5", is refused here, since toLongLong would
    // accept it.
    if (t.isEmpty() || t.startsWith(u'+') || t.startsWith(u'-'))
        return std::nullopt;
    bool ok = false;
    const qlonglong v = t.toLongLong(&ok, base);
    if (!ok)
        return std::nullopt;
    // Hexadecimal values name 32-bit patterns: $FFFFFFFF is -1.
    if (base == 16 && !negative && v <= 0xFFFFFFFFLL)
        return int(std::uint32_t(v));
    const qlonglong s = negative ? -v : v;
    if (s < INT32_MIN || s > INT32_MAX)
        return std::nullopt;
    return int(s);
}

int IniFile::readInteger(const QString& section, const QString& key, int def) const
{
    const auto v = value(section, key);
    if (!v)
        return def;
    return parseInteger(*v).value_or(def);
}

bool IniFile::readBool(const QString& section, const QString& key, bool def) const
{
    // The default goes in as 1 or 0, so a missing or unparsable value yields def itself.
    return readInteger(section, key, def ? 1 : 0) != 0;
}

void IniFile::writeString(const QString& section, const QString& key, const QString& value)
{
    const QString text = key + u'=' + value;
    const int at = findKeyLine(section, key);
    if (at >= 0) {
        Line& l = m_lines[size_t(at)];
        // The key keeps its spelling from the file, and spaces around the old "=" are dropped.
        l.text = l.key + u'=' + value;
        l.value = value;
        return;
    }
    // Append after the last line of the section, or open the section at the end.
    int last = -1;
    bool seen = false;
    for (size_t i = 0; i < m_lines.size(); ++i) {
        const Line& l = m_lines[i];
        const bool header = l.text.trimmed().startsWith(u'[');
        // A line counts only from a header of the section on, so for section "" the lines before
        // the first header never take the key. Blank lines are skipped for `last`, so for "[A]",
        // "x=1", "", "[B]", writing A/y inserts at index 2, before the blank line.
        if (l.section.compare(section, Qt::CaseInsensitive) == 0 && (header || seen)) {
            seen = true;
            if (!l.text.trimmed().isEmpty())
                last = int(i);
        }
    }
    Line line{text, section, key, value};
    if (last >= 0) {
        m_lines.insert(m_lines.begin() + last + 1, std::move(line));
        return;
    }
    // When no header names the section, a separating blank line, the header and the key line are
    // appended.
    if (!m_lines.empty() && !m_lines.back().text.trimmed().isEmpty())
        m_lines.push_back(Line{QString(), m_lines.back().section, {}, {}});
    m_lines.push_back(Line{u'[' + section + u']', section, {}, {}});
    m_lines.push_back(std::move(line));
}

void IniFile::writeInteger(const QString& section, const QString& key, int value)
{
    writeString(section, key, QString::number(value));
}

void IniFile::writeBool(const QString& section, const QString& key, bool value)
{
    writeString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

void IniFile::save() const
{
    // The check comes before anything is encoded or written, so the existing file stays as it was.
    if (unreadable())
        throw std::runtime_error(
            QStringLiteral("The file \"%1\" is not written, because it could not be read: %2")
                .arg(m_fileName, m_problem)
                .toStdString());
    QString text;
    // Every line, the last included, ends with CRLF.
    for (const Line& l : m_lines)
        text += l.text + QLatin1String("\r\n");
    writeFileAtomically(m_fileName, encodeUtf16LeWithBom(text));
}

} // namespace platform
