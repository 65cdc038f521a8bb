/*
 * An unknown kernel number returns false before the bitmap is locked; a known one is set under the
 * bitmap's lock.
 */
#include "GR32_SetResampler.h"

#include <mutex>

namespace imaging {

bool SetBitmap32Resampler(platform::Bitmap32& bitmap, int kernelNumber)
{
    const platform::Kernel* kernel = platform::kernelByNumber(kernelNumber);
    if (!kernel)
        return false;
    const std::lock_guard guard(bitmap);
    bitmap.setResampler(kernel);
    return true;
}

} // namespace imaging
