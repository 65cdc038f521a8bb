#pragma once

#include "brovex/Brovex.h"

#include <QString>

namespace brovex {

// The registry form of a GUID: 32 upper-case hexadecimal digits in groups of
// 8, 4, 4, 4 and 12 separated by hyphens, in braces.
inline QString guidText(const BrovexGuid& g)
{
    const auto hex = [](unsigned value, int digits) {
        return QStringLiteral("%1").arg(value, digits, 16, QLatin1Char('0')).toUpper();
    };
    QString text = u'{' + hex(g.Data1, 8) + u'-' + hex(g.Data2, 4) + u'-' + hex(g.Data3, 4) + u'-';
    for (int i = 0; i < 8; ++i) {
        if (i == 2)
            text += u'-';
        text += hex(g.Data4[i], 2);
    }
    return text + u'}';
}

// The section of the user's store that holds a dialog's remembered settings.
inline QString settingsKey(const BrovexGuid& dialog)
{
    return QLatin1String(kSettingsKeyPrefix) + guidText(dialog);
}

} // namespace brovex
