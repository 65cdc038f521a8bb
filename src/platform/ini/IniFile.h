#pragma once

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace platform {

// An INI file as the program keeps its configuration: UTF-16LE text with a
// byte-order mark; "[Section]" lines open sections; "Key=Value" lines hold
// values. Section and key names match without regard to letter case.
//
// The constructor reads the whole file once; reads come from memory and never
// touch the disk. Writes change the in-memory text, keeping every other line
// as it was, and save() replaces the file atomically (a temporary file in the
// same folder, then a rename). A missing, unreadable or damaged file reads as
// empty, so every read yields its default. A file that is there but cannot be
// read (too large, no permission, not a regular file) is never written: the
// user's settings in it must not be replaced by the few values of one save.
class IniFile
{
public:
    explicit IniFile(QString fileName);

    const QString& fileName() const { return m_fileName; }

    // True when something is at the path but could not be read; problem()
    // then says why ("Permission denied.", "It is not a regular file.").
    bool unreadable() const { return !m_problem.isEmpty(); }
    const QString& problem() const { return m_problem; }

    std::optional<QString> value(const QString& section, const QString& key) const;

    QString readString(const QString& section, const QString& key, const QString& def) const;
    // Decimal, or hexadecimal after "0x", "0X" or "$"; anything else reads as def.
    int readInteger(const QString& section, const QString& key, int def) const;
    // An integer that is true when not 0.
    bool readBool(const QString& section, const QString& key, bool def) const;
    // True when a "[section]" line names it, also when it holds no value.
    bool hasSection(const QString& section) const;

    // Opens the section at the end when no line names it yet.
    void addSection(const QString& section);
    void writeString(const QString& section, const QString& key, const QString& value);
    void writeInteger(const QString& section, const QString& key, int value);
    void writeBool(const QString& section, const QString& key, bool value);

    // Writes the file. Throws std::runtime_error with a text naming the file
    // and the reason when it cannot be written, or when it was unreadable();
    // the old file is then left as it was.
    void save() const;

    // The text of an integer value as this class parses it; nullopt when invalid.
    static std::optional<int> parseInteger(const QString& text);

    // Files larger than this are treated as damaged and read as empty.
    static constexpr qint64 kMaxFileSize = 4 * 1024 * 1024;

private:
    struct Line
    {
        QString text;
        QString section; // section the line belongs to ("" before the first)
        QString key;     // empty unless the line is "key=value"
        QString value;
    };

    int findKeyLine(const QString& section, const QString& key) const;

    QString m_fileName;
    QString m_problem;
    std::vector<Line> m_lines;
};

} // namespace platform
