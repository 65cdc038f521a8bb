#pragma once

#include "platform/bitmap32/MemoryBackend.h"

namespace imaging {

// Storage for pictures that are overwritten completely right after they are
// sized: the room is never cleared, whatever the caller asks, which saves a
// pass over the memory.
class TMemoryBackendNoInit : public platform::MemoryBackend
{
public:
    void initializeSurface(int newWidth, int newHeight, bool clearBuffer) override;
};

} // namespace imaging
