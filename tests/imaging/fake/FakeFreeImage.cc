// A stand-in for the FreeImage library with scripted answers, built as
// shared objects for the binding's tests: the complete one exports every
// entry point the binding requires (and none of the optional ones), the
// partial one (FAKE_FREEIMAGE_PARTIAL) lacks FreeImage_GetTagValue.
//
// The test steers it through the FakeFreeImage_* functions. Decoded
// pictures are `width` x `height` at `bpp` 24 or 32, rows bottom-up as the
// real library keeps them; every byte of the n-th stored row is n.

#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

struct Bitmap
{
    unsigned width = 0;
    unsigned height = 0;
    unsigned bpp = 0;
    std::vector<std::uint8_t> bits;
};

struct State
{
    int typeFromContent = -1;
    int typeFromName = -1;
    unsigned width = 4;
    unsigned height = 2;
    unsigned bpp = 24;
    std::map<std::string, std::string> comments;
    int lastFormat = -2;
    int lastFlags = -1;
    int loads = 0;
    int live = 0; // bitmaps not yet released
};

State state;

unsigned pitchOf(const Bitmap& b)
{
    return (b.width * b.bpp + 31) / 32 * 4;
}

} // namespace

#define EXPORT extern "C" __attribute__((visibility("default")))

EXPORT void FakeFreeImage_Reset()
{
    state = State();
}

EXPORT void FakeFreeImage_SetFormats(int fromContent, int fromName)
{
    state.typeFromContent = fromContent;
    state.typeFromName = fromName;
}

EXPORT void FakeFreeImage_SetPicture(unsigned width, unsigned height, unsigned bpp)
{
    state.width = width;
    state.height = height;
    state.bpp = bpp;
}

// A null value removes the key.
EXPORT void FakeFreeImage_SetComment(const char* key, const char* value)
{
    if (value)
        state.comments[key] = value;
    else
        state.comments.erase(key);
}

EXPORT int FakeFreeImage_LastFormat()
{
    return state.lastFormat;
}

EXPORT int FakeFreeImage_LastFlags()
{
    return state.lastFlags;
}

EXPORT int FakeFreeImage_LiveBitmaps()
{
    return state.live;
}

EXPORT int FreeImage_GetFileType(const char*, int)
{
    return state.typeFromContent;
}

EXPORT int FreeImage_GetFIFFromFilename(const char*)
{
    return state.typeFromName;
}

EXPORT void* FreeImage_Load(int format, const char*, int flags)
{
    state.lastFormat = format;
    state.lastFlags = flags;
    ++state.loads;
    if (state.width == 0)
        return nullptr;
    auto* b = new Bitmap{state.width, state.height, state.bpp, {}};
    // A huge picture only pretends: it has a size but no pixels.
    if (std::size_t(b->width) * b->height <= (std::size_t(1) << 24))
        b->bits.resize(std::size_t(pitchOf(*b)) * b->height);
    for (unsigned row = 0; row < b->height && !b->bits.empty(); ++row)
        std::memset(b->bits.data() + std::size_t(row) * pitchOf(*b), int(row & 0xFF), pitchOf(*b));
    ++state.live;
    return b;
}

EXPORT void FreeImage_Unload(void* dib)
{
    if (dib) {
        --state.live;
        delete static_cast<Bitmap*>(dib);
    }
}

EXPORT unsigned FreeImage_GetWidth(void* dib)
{
    return static_cast<Bitmap*>(dib)->width;
}

EXPORT unsigned FreeImage_GetHeight(void* dib)
{
    return static_cast<Bitmap*>(dib)->height;
}

EXPORT unsigned FreeImage_GetBPP(void* dib)
{
    return static_cast<Bitmap*>(dib)->bpp;
}

EXPORT std::uint8_t* FreeImage_GetBits(void* dib)
{
    auto* b = static_cast<Bitmap*>(dib);
    return b->bits.empty() ? nullptr : b->bits.data();
}

EXPORT int FreeImage_GetMetadata(int model, void*, const char* key, void** tag)
{
    const auto it = state.comments.find(key);
    if (model != 0 || it == state.comments.end())
        return 0;
    *tag = &it->second;
    return 1;
}

#ifndef FAKE_FREEIMAGE_PARTIAL
EXPORT const void* FreeImage_GetTagValue(void* tag)
{
    return static_cast<std::string*>(tag)->c_str();
}
#endif

// Entry points the loader binds but these tests do not reach.
EXPORT void* FreeImage_OpenMemory(std::uint8_t*, std::uint32_t)
{
    return nullptr;
}
EXPORT int FreeImage_GetFileTypeFromMemory(void*, int)
{
    return -1;
}
EXPORT void* FreeImage_LoadFromMemory(int, void*, int)
{
    return nullptr;
}
EXPORT void FreeImage_CloseMemory(void*) {}
EXPORT void* FreeImage_GetInfoHeader(void*)
{
    return nullptr;
}
EXPORT void* FreeImage_GetInfo(void*)
{
    return nullptr;
}
EXPORT void FreeImage_Initialise(int) {}
EXPORT void FreeImage_DeInitialise() {}
EXPORT int FreeImage_Save(int, void*, const char*, int)
{
    return 0;
}
EXPORT void* FreeImage_Allocate(int, int, int, unsigned, unsigned, unsigned)
{
    return nullptr;
}
EXPORT unsigned FreeImage_GetColorsUsed(void*)
{
    return 0;
}
EXPORT void* FreeImage_Rescale(void*, int, int, int)
{
    return nullptr;
}
EXPORT int FreeImage_SaveToMemory(int, void*, void*, int)
{
    return 0;
}
EXPORT int FreeImage_AcquireMemory(void*, std::uint8_t**, std::uint32_t*)
{
    return 0;
}
EXPORT void* FreeImage_ColorQuantize(void*, int)
{
    return nullptr;
}
EXPORT void* FreeImage_ConvertTo24Bits(void*)
{
    return nullptr;
}
EXPORT void* FreeImage_ConvertTo32Bits(void*)
{
    return nullptr;
}
EXPORT int FreeImage_AdjustGamma(void*, double)
{
    return 0;
}
