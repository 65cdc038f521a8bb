#pragma once

#include "brovex/Brovex.h"

#include <QString>
#include <QStringList>
#include <vector>

namespace brovex {

// One entry of the filter list: a description and its file name patterns.
struct Filter
{
    QString description;
    QStringList patterns; // "*.jpg", ... as given, duplicates removed
};

// What a dialog was asked for, read once from the caller's parameter record,
// so that nothing later depends on the caller's texts staying alive.
struct DialogSetup
{
    std::uint8_t type = DialogOpen;
    std::uint32_t options = 0;
    std::uint16_t optionsEx = 0;
    std::vector<Filter> filters;
    int filterIndex = 0;
    QString initialDir; // empty: the remembered folder
    QString title;
    QString defaultExt; // without the dot
    QString fileName;   // the name a save dialog proposes
    QString settingsKey;
    // From AdditionalParameters.
    int uiScaling = 96; // pixels per inch, 96 = 100 %
    // Default: "Open", "Save" or "Select folder" by the dialog's type.
    QString openButtonCaption;
    QString openAllButtonCaption = QStringLiteral("Open all");

    bool has(std::uint32_t option) const { return (options & option) != 0; }
    // A length at 96 pixels per inch in the dialog's scaling.
    int scaled(int valueAt96) const;
};

// A zero-terminated UTF-16 text; null reads as empty. Texts longer than
// `limit` characters are cut there, so that a missing terminator cannot make
// the reader run on without end.
QString textOf(const char16_t* text, qsizetype limit = 1 << 20);

// "desc|*.a;*.b|desc2|*.c": an odd last part without patterns is dropped,
// empty patterns are skipped.
std::vector<Filter> parseFilters(const QString& text);

// Reads the record for a dialog of `type` (each entry point makes one type).
// Unknown lines of AdditionalParameters are ignored; a scaling outside
// 48..480 keeps 96.
DialogSetup readDialogSetup(const TOpenDialogParams& params, DialogType type);

} // namespace brovex
