#include "ThumbnailGIFFrames.h"

namespace imaging {

bool IsGIFFileName(const QString& fileName)
{
    return fileName.endsWith(QStringLiteral(".gif"), Qt::CaseInsensitive);
}

std::unique_ptr<TGIFFramesList> LoadThumbnailGIFFrames(const QString& fileName, int width,
                                                       int height)
{
    const int frames = CountGIFFrames(fileName);
    if (frames < 2)
        return nullptr;
    // A long animation is made a picture at a time, so that only the frames
    // kept are fitted and shadowed.
    const std::int64_t heldBytes = frames > kMaxThumbnailGIFFrames ? 1 : kThumbnailGIFHeldBytes;
    std::unique_ptr<TGIFFramesList> list =
        LoadGIFFramesList(fileName, width, height, true, true, heldBytes);
    if (list)
        list->PackForThumbnail(kMaxThumbnailGIFFrames);
    return list;
}

} // namespace imaging
