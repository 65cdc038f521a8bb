#include "DecoderHelperMode.h"

#include "details/MediaInfoDll.h"
#include "details/MediaInfoLibraryFunctions.h"
#include "imaging/DecoderHelpers.h"
#include "imaging/FreeImageLoader.h"

#include <cstring>

namespace app {

int runDecoderHelperMode(int, char**)
{
    // Bound before the helper is confined; a missing library means fewer
    // formats or no media information, as in the program.
    imaging::LoadFreeImageLibrary();
    details::LoadMediaInfoLibrary();
    details::RegisterMediaInfoReader();
    return imaging::runDecoderHelper();
}

bool isDecoderHelperStart(int argc, char** argv)
{
    return argc >= 2 && std::strcmp(argv[1], imaging::kDecoderHelperOption) == 0;
}

} // namespace app
