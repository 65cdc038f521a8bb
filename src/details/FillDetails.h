#pragma once

#include "details/DetailsList.h"

#include <QLocale>
#include <QString>

namespace details {

// Refills `list` with the details of one file: the media information
// report's groups (completed by the decoder's "Image" group when the report
// is short), then the EXIF groups, or "EXIF details" saying there are none.
// Numbers and dates are written in `locale`.
//
// Returns false when the file cannot be opened for reading; the list then
// holds only what the media information sources gave. Never throws: an
// error ends the fill and what was added before it stays. Safe to call from
// any thread.
bool FillDetailsList(const QString& fileName, DetailsList& list, const QLocale& locale = QLocale());

} // namespace details
