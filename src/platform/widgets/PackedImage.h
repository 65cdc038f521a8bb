#pragma once

#include <QImage>
#include <QSize>
#include <cstddef>
#include <cstdint>
#include <memory>

namespace platform {

// A 32-bit picture with alpha held in little memory. Copies share the
// packed bytes; a packed image never changes.
//
// pack() keeps a picture losslessly (LZ4) when that brings it to a quarter of
// its raw size or less, as it does for pictures that are mostly transparent
// or flat. A picture that does not pack that well (a photograph) keeps the
// colours of its opaque pixels as a JPEG of quality 90 and everything else
// (alpha, and the colours of a shadow) losslessly: a 160 x 120 thumbnail of
// a photograph takes some 7 KB instead of 77 KB, so that tens of thousands of
// them fit in memory. Where translucent pixels are most of the picture, their
// colours go into the JPEG as well.
class PackedImage
{
public:
    enum class Codec
    {
        None, // a null image
        Raw,  // kept unpacked
        Lz4,  // lossless
        Jpeg, // colours as JPEG, alpha lossless
    };

    PackedImage() = default;

    // Any thread. A null image packs to a null PackedImage.
    static PackedImage pack(const QImage& image);
    // Keeps the picture as it is: for pictures replaced too often to be worth
    // packing.
    static PackedImage keep(const QImage& image);

    // The picture as Format_ARGB32 (straight alpha); a null image for a null
    // PackedImage or damaged packed bytes.
    QImage unpack() const;

    bool isNull() const { return !m_data; }
    QSize size() const;
    Codec codec() const;
    // The bytes the packed picture holds.
    std::size_t byteSize() const;
    // Tells packed pictures apart; copies share it, and it is never reused.
    std::uint64_t id() const;
    // True when no other copy shares the packed bytes.
    bool isUnique() const { return m_data.use_count() == 1; }

private:
    struct Data;
    std::shared_ptr<const Data> m_data;
};

} // namespace platform
