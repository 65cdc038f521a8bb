#pragma once

#include <QString>

namespace brovex {

// A dialog's remembered folder and filter index, kept in the section
// `settingsKey` of the user's store (platform::userRegistryFileName()).
struct Remembered
{
    QString folder; // empty when none is stored
    int filterIndex = 0;
};

Remembered readRemembered(const QString& settingsKey);

// Each writes one value; a store that cannot be written is left alone,
// silently (the dialog works on without remembering).
void rememberFolder(const QString& settingsKey, const QString& folder);
void rememberFilterIndex(const QString& settingsKey, int filterIndex);

} // namespace brovex
