#pragma once

#include <QObject>
#include <QTimer>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

struct TFileData;

namespace imagelist {
class ImageListModel;
}
namespace imaging {
class TGIFFramesList;
}
namespace platform {
class CompressedImageStore;
}

namespace app {

// The animated GIF thumbnails of the image list. An entry whose record holds
// a frame list has its thumbnail slot stepped through the frames, each shown
// for its delay, by TimerAnimGIF every 10 ms while the thumbnail view is
// shown. In the report view the animations stand still, and each goes on
// from its frame when the thumbnail view is back. GUI thread only.
class AnimatedThumbnails : public QObject
{
public:
    using Clock = std::function<std::int64_t()>;
    using ViewActive = std::function<bool()>;

    // `store` holds the slots the model's entries show; it must outlive this.
    AnimatedThumbnails(imagelist::ImageListModel* model, platform::CompressedImageStore& store,
                       ViewActive thumbnailView, QObject* parent = nullptr);

    // Gives `record` the frames (releasing a list it held before), puts frame
    // 0 into its slot and starts the timer.
    void Assign(const std::shared_ptr<TFileData>& record,
                std::unique_ptr<imaging::TGIFFramesList> frames);
    // Forgets every animation and stops the timer; the frame lists go with
    // their records.
    void Clear();
    // The time base of the frame delays in milliseconds (by default
    // imaging::gifClockMs), for tests that step time themselves.
    void setClock(Clock clock) { FClock = std::move(clock); }
    // Entries that animate (whose records still exist).
    int animatedCount() const;

    QTimer TimerAnimGIF;
    // Moves every animation whose frame has been up for its delay to its next
    // frame, in thumbnail view only; each changed slot is repainted.
    void TimerAnimGIFTimer();

private:
    void showFrame(const TFileData& record);

    imagelist::ImageListModel* FModel;
    platform::CompressedImageStore& FStore;
    ViewActive FThumbnailView;
    Clock FClock;
    // In the order the animations arrived; a record that has gone (its entry
    // was deleted) is dropped at the next step.
    std::vector<std::weak_ptr<TFileData>> FAnimated;
};

} // namespace app
