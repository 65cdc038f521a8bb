/*
 * Reads and writes the typed configuration keys through the ini file, passing each key's section
 * and name as Latin-1 text. The reads without a third argument fall back on the key's own default,
 * those with one on the default the caller passes.
 */
#include "Config.h"

namespace config {

namespace {

QString s(const char* text)
{
    return QString::fromLatin1(text);
}

} // namespace

int read(const platform::IniFile& ini, IntKey key)
{
    return ini.readInteger(s(key.section), s(key.key), key.def);
}

int read(const platform::IniFile& ini, IntKey key, int currentDefault)
{
    return ini.readInteger(s(key.section), s(key.key), currentDefault);
}

bool read(const platform::IniFile& ini, BoolKey key)
{
    return ini.readBool(s(key.section), s(key.key), key.def);
}

bool read(const platform::IniFile& ini, BoolKey key, bool currentDefault)
{
    return ini.readBool(s(key.section), s(key.key), currentDefault);
}

QString read(const platform::IniFile& ini, StringKey key)
{
    // String defaults are decoded as UTF-8, while section and key names go through Latin-1.
    return ini.readString(s(key.section), s(key.key), QString::fromUtf8(key.def));
}

void write(platform::IniFile& ini, IntKey key, int value)
{
    ini.writeInteger(s(key.section), s(key.key), value);
}

void write(platform::IniFile& ini, BoolKey key, bool value)
{
    ini.writeBool(s(key.section), s(key.key), value);
}

void write(platform::IniFile& ini, StringKey key, const QString& value)
{
    ini.writeString(s(key.section), s(key.key), value);
}

} // namespace config
