/*
 * Reads and writes a dialog's remembered folder and filter index in the user's ini store. Reads go
 * straight to the store. Both writes share writeValue, which creates the store's folder, lets a
 * callback change the file and saves only when the callback reports a change, swallowing any
 * std::exception.
 */
#include "RememberedSettings.h"

#include "brovex/Brovex.h"
#include "platform/ini/IniFile.h"
#include "platform/ini/UserRegistry.h"

#include <QDir>
#include <QFileInfo>
#include <exception>

namespace brovex {

namespace {

const QString kFolder = QLatin1String(kFolderValue);
const QString kFilterIndex = QLatin1String(kFilterIndexValue);

template <typename Write> void writeValue(Write write)
{
    const QString fileName = platform::userRegistryFileName();
    // An empty store name means there is nowhere to remember, so nothing is written.
    if (fileName.isEmpty())
        return;
    try {
        QDir().mkpath(QFileInfo(fileName).absolutePath());
        platform::IniFile ini(fileName);
        // Saving only on a true answer keeps an unchanged value from rewriting the file.
        if (write(ini))
            ini.save();
    } catch (const std::exception&) {
        // Not remembering is no reason to disturb the user.
    }
}

} // namespace

Remembered readRemembered(const QString& settingsKey)
{
    const platform::IniFile ini(platform::userRegistryFileName());
    Remembered r;
    r.folder = ini.readString(settingsKey, kFolder, QString());
    r.filterIndex = ini.readInteger(settingsKey, kFilterIndex, 0);
    return r;
}

void rememberFolder(const QString& settingsKey, const QString& folder)
{
    QString value = folder;
    // Stored with a trailing slash, so "/home/a" becomes "/home/a/" and the unchanged check below
    // compares like with like.
    if (!value.endsWith(u'/'))
        value += u'/';
    writeValue([&](platform::IniFile& ini) {
        if (ini.value(settingsKey, kFolder) == value)
            return false;
        ini.writeString(settingsKey, kFolder, value);
        return true;
    });
}

void rememberFilterIndex(const QString& settingsKey, int filterIndex)
{
    writeValue([&](platform::IniFile& ini) {
        // Compared as text, so index 3 matches a stored "3".
        if (ini.value(settingsKey, kFilterIndex) == QString::number(filterIndex))
            return false;
        ini.writeInteger(settingsKey, kFilterIndex, filterIndex);
        return true;
    });
}

} // namespace brovex
