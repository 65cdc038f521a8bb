#pragma once

#include <QString>
#include <cstdint>
#include <memory>

namespace imaging {
class TGIFFramesList;
}

// The record of one image-list entry. Apart from what the thumbnails add
// later, nothing in it changes after the entry is made.
struct TFileData
{
    QString FileName;           // the full path exactly as it was added
    std::int64_t FileSize = -1; // bytes; -1 when the size could not be read
    double CreationTime = 0;    // days since 1899-12-30, local time; 0 when unknown
    double LastWriteTime = 0;   // as CreationTime
    int IconIndex = -1;         // slot in the file icon store
    int ThumbnailIndex = -1;    // slot in the thumbnail store; negative when none
    // The frames of an animated GIF thumbnail, owned by the entry, or null.
    // Held by a shared pointer only so that the list's type need not be
    // known where records are made and released.
    std::shared_ptr<imaging::TGIFFramesList> GIFFramesList;
};
