#pragma once

#include "GIFAnimations32.h"
#include "platform/system/ThreadHandOver.h"
#include "platform/widgets/PackedImage.h"

#include <QEvent>
#include <QImage>
#include <QString>
#include <cstdint>
#include <memory>

class QObject;

namespace platform {
class DesktopThumbnailCache;
}

namespace imaging {

// A request for one thumbnail, queued by the GUI thread for the workers.
struct TThumbFileInfoData
{
    QString FileName;
    int ThumbnailIndex = -1;     // the slot the result replaces
    std::uint32_t ListingID = 0; // the listing generation when the request was made
    // Receives the result as a TThumbnailReadyEvent; must outlive the workers.
    QObject* Handle = nullptr;
    int ThumbnailsWidth = 0;
    int ThumbnailsHeight = 0;
    // The desktop's thumbnail cache to read the thumbnail from, and to keep
    // a thumbnail made in; null when it is not used.
    std::shared_ptr<const platform::DesktopThumbnailCache> Cache;
};

// The result of one request. The packet owns its thumbnail and, until the
// receiver takes it, its frame list.
struct TThumbPacket
{
    QString FileName;
    int ThumbnailIndex = -1;
    // The thumbnail, ThumbnailsWidth x ThumbnailsHeight with straight alpha,
    // packed for the store, and the same pixels unpacked for the store's
    // cache of what is on screen: both are made by the worker, so that the
    // GUI thread only puts them in place. Left null for an animated GIF,
    // whose frames stand in for them.
    platform::PackedImage Packed;
    QImage Shown;
    std::uint32_t ListingID = 0;
    // The thumbnail was made from the desktop's thumbnail cache: no picture
    // was decoded.
    bool FromCache = false;
    // The frames of an animated GIF (see LoadThumbnailGIFFrames), or null.
    std::unique_ptr<TGIFFramesList> GIFFramesList;
};

// Event type of a finished thumbnail.
inline constexpr QEvent::Type WM_THUMBNAIL_READY = QEvent::Type(3075);

// Carries a finished packet to the GUI thread; the event owns the packet
// until the receiver takes it. Posted with platform::postHandOver.
class TThumbnailReadyEvent : public QEvent
{
public:
    explicit TThumbnailReadyEvent(std::unique_ptr<TThumbPacket> packet)
        : QEvent(WM_THUMBNAIL_READY), m_packet(std::move(packet))
    {}
    ~TThumbnailReadyEvent() override { platform::handedOver(this); }
    std::unique_ptr<TThumbPacket> takePacket() { return std::move(m_packet); }

private:
    std::unique_ptr<TThumbPacket> m_packet;
};

} // namespace imaging
