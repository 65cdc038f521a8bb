/*
 * Animates GIF thumbnails by keeping weak references to records that hold frame lists. On each
 * tick of TimerAnimGIF, every record whose frame delay has passed is moved on through
 * imaging::StepGIFFrames, and its new frame is written into the record's slot of the shared store.
 * Assign installs frames and shows frame 0 at once. Ticks drop records that were destroyed or lost
 * their frames, and the timer stops itself when none are left.
 */
#include "AnimatedThumbnails.h"

#include "imagelist/ImageListModel.h"
#include "imaging/GIFAnimations32.h"
#include "platform/widgets/CompressedImageStore.h"

#include <algorithm>

namespace app {

AnimatedThumbnails::AnimatedThumbnails(imagelist::ImageListModel* model,
                                       platform::CompressedImageStore& store,
                                       ViewActive thumbnailView, QObject* parent)
    : QObject(parent), FModel(model), FStore(store), FThumbnailView(std::move(thumbnailView)),
      FClock(&imaging::gifClockMs)
{
    TimerAnimGIF.setInterval(10);
    connect(&TimerAnimGIF, &QTimer::timeout, this, &AnimatedThumbnails::TimerAnimGIFTimer);
}

void AnimatedThumbnails::Assign(const std::shared_ptr<TFileData>& record,
                                std::unique_ptr<imaging::TGIFFramesList> frames)
{
    if (!record || !frames || frames->frameCount() == 0)
        return;
    // A record that already had frames is already listed, and listing it twice would step it twice
    // on each tick.
    const bool known = record->GIFFramesList != nullptr;
    record->GIFFramesList = std::move(frames);
    record->GIFFramesList->CurrentFrameIndex = 0;
    record->GIFFramesList->LastUpdateTime = 0;
    showFrame(*record);
    if (!known)
        FAnimated.push_back(record);
    // Calling start on a running QTimer only restarts its interval, so each Assign may call it.
    TimerAnimGIF.start();
}

void AnimatedThumbnails::Clear()
{
    TimerAnimGIF.stop();
    FAnimated.clear();
}

int AnimatedThumbnails::animatedCount() const
{
    // Expired records still listed until the next tick are not counted.
    return int(std::count_if(FAnimated.begin(), FAnimated.end(), [](const auto& r) {
        const auto record = r.lock();
        return record && record->GIFFramesList;
    }));
}

void AnimatedThumbnails::TimerAnimGIFTimer()
{
    if (!FThumbnailView())
        return;
    const std::int64_t now = FClock();
    for (auto it = FAnimated.begin(); it != FAnimated.end();) {
        const std::shared_ptr<TFileData> record = it->lock();
        if (!record || !record->GIFFramesList) {
            it = FAnimated.erase(it);
            continue;
        }
        // The iterator moves on before the step, so an exception thrown by the step cannot leave
        // the loop stuck on this entry.
        ++it;
        try {
            if (imaging::StepGIFFrames(*record->GIFFramesList, now))
                showFrame(*record);
        } catch (...) {
            // This entry keeps the frame it shows; the others go on.
        }
    }
    if (FAnimated.empty())
        TimerAnimGIF.stop();
}

void AnimatedThumbnails::showFrame(const TFileData& record)
{
    imaging::TGIFFramesList& list = *record.GIFFramesList;
    const int index = list.CurrentFrameIndex;
    const platform::PackedImage packed = list.packedFrame(index);
    // A frame that the list already holds packed is handed over as it is; otherwise the raw frame
    // goes in as a QImage.
    const bool replaced = packed.isNull()
                              ? FStore.replace(record.ThumbnailIndex, list.frame(index).toQImage())
                              : FStore.replace(record.ThumbnailIndex, packed);
    // The model is told only when the store reports that the slot changed, and only while the
    // thumbnail view is shown.
    if (replaced && FThumbnailView())
        FModel->imageChanged(record.ThumbnailIndex);
}

} // namespace app
