#pragma once

// Our own declarations of the FreeImage C interface that the binding uses,
// written from the library's public documentation. The library is loaded at
// run time; nothing here links against it.

#include <cstdint>
#include <string>

namespace imaging::freeimage {

struct FIBITMAP;
struct FIMEMORY;
struct FITAG;

using BOOL = std::int32_t;
using BYTE = std::uint8_t;
using DWORD = std::uint32_t;
using FREE_IMAGE_FORMAT = int; // an enum in C, int-sized

constexpr FREE_IMAGE_FORMAT FIF_UNKNOWN = -1;
constexpr FREE_IMAGE_FORMAT FIF_JPEG = 2;
constexpr FREE_IMAGE_FORMAT FIF_MNG = 6;
constexpr FREE_IMAGE_FORMAT FIF_PCD = 9;
constexpr FREE_IMAGE_FORMAT FIF_TARGA = 17;
constexpr FREE_IMAGE_FORMAT FIF_WBMP = 19;
constexpr FREE_IMAGE_FORMAT FIF_CUT = 21;

// Image types (FreeImage_GetImageType).
constexpr int FIT_BITMAP = 1;
constexpr int FIT_RGBA16 = 10;

constexpr int FIMD_COMMENTS = 0;

constexpr int JPEG_ACCURATE = 0x0002;
constexpr int FIF_LOAD_NOPIXELS = 0x8000;

// Every entry point the binding resolves. The 28 required ones must all be
// present for the binding to hold; the optional ones, when present, let the
// loader read a header without pixels and tell pixel types apart.
struct Api
{
    // Narrow (UTF-8) file functions stand in for the wide ones, which the
    // library exports on this platform only as failing stubs.
    FREE_IMAGE_FORMAT (*GetFileType)(const char* filename, int size) = nullptr;
    FREE_IMAGE_FORMAT (*GetFIFFromFilename)(const char* filename) = nullptr;
    FIBITMAP* (*Load)(FREE_IMAGE_FORMAT fif, const char* filename, int flags) = nullptr;
    FIMEMORY* (*OpenMemory)(BYTE* data, DWORD sizeInBytes) = nullptr;
    FREE_IMAGE_FORMAT (*GetFileTypeFromMemory)(FIMEMORY* stream, int size) = nullptr;
    FIBITMAP* (*LoadFromMemory)(FREE_IMAGE_FORMAT fif, FIMEMORY* stream, int flags) = nullptr;
    void (*CloseMemory)(FIMEMORY* stream) = nullptr;
    void* (*GetInfoHeader)(FIBITMAP* dib) = nullptr;
    void* (*GetInfo)(FIBITMAP* dib) = nullptr;
    unsigned (*GetBPP)(FIBITMAP* dib) = nullptr;
    unsigned (*GetWidth)(FIBITMAP* dib) = nullptr;
    unsigned (*GetHeight)(FIBITMAP* dib) = nullptr;
    BYTE* (*GetBits)(FIBITMAP* dib) = nullptr;
    BOOL (*GetMetadata)(int model, FIBITMAP* dib, const char* key, FITAG** tag) = nullptr;
    const void* (*GetTagValue)(FITAG* tag) = nullptr;
    void (*Unload)(FIBITMAP* dib) = nullptr;
    void (*Initialise)(BOOL loadLocalPluginsOnly) = nullptr;
    void (*DeInitialise)() = nullptr;
    BOOL (*Save)(FREE_IMAGE_FORMAT fif, FIBITMAP* dib, const char* filename, int flags) = nullptr;
    FIBITMAP* (*Allocate)(int width, int height, int bpp, unsigned redMask, unsigned greenMask,
                          unsigned blueMask) = nullptr;
    unsigned (*GetColorsUsed)(FIBITMAP* dib) = nullptr;
    FIBITMAP* (*Rescale)(FIBITMAP* dib, int width, int height, int filter) = nullptr;
    BOOL (*SaveToMemory)(FREE_IMAGE_FORMAT fif, FIBITMAP* dib, FIMEMORY* mem, int flags) = nullptr;
    BOOL (*AcquireMemory)(FIMEMORY* stream, BYTE** data, DWORD* sizeInBytes) = nullptr;
    FIBITMAP* (*ColorQuantize)(FIBITMAP* dib, int quantize) = nullptr;
    FIBITMAP* (*ConvertTo24Bits)(FIBITMAP* dib) = nullptr;
    FIBITMAP* (*ConvertTo32Bits)(FIBITMAP* dib) = nullptr;
    BOOL (*AdjustGamma)(FIBITMAP* dib, double gamma) = nullptr;

    // Optional.
    int (*GetImageType)(FIBITMAP* dib) = nullptr;
    unsigned (*GetPitch)(FIBITMAP* dib) = nullptr;
    BOOL (*FIFSupportsNoPixels)(FREE_IMAGE_FORMAT fif) = nullptr;
    DWORD (*GetTagLength)(FITAG* tag) = nullptr;
};

// The process-wide binding. It is made and released before and after the
// threads that use it exist; in between it is only read.
const Api& api();

// Loads the library `fileName` (a bare name is looked for in the
// executable's folder first, then by the system's search) and resolves
// every entry point. True when all required ones were found.
bool bind(const std::string& fileName);
bool unbind();
bool isBound();
// The first required entry point that was missing at the last bind, or
// empty.
std::string missingEntryPoint();

} // namespace imaging::freeimage
