#pragma once

#include "brovex/Brovex.h"

#include <QStringList>

namespace brovex {

// Results records handed to a hook with the results notice. The library
// allocates each record with its texts and keeps account of it until
// Brovex_FreeDialogResults releases it.
//
// FileName holds the first name, FileNames every name (each zero-terminated,
// then one more zero); the sizes are in bytes, terminators included.
TOpenDialogResults* newResults(const QStringList& names, int filterIndex);

// Fills a record the caller owns (a modal dialog's answer); its texts are
// released by freeResults as well.
void fillResults(TOpenDialogResults* record, const QStringList& names, int filterIndex);

// Releases the texts of a record this library filled, and the record itself
// when the library allocated it. Records it does not know, or knows no
// longer, are left alone, so a second release does no harm.
void freeResults(TOpenDialogResults* record);

} // namespace brovex
