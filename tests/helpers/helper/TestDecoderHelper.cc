// The decoder helper of the tests: the program's decoders and media
// information, the misbehaving test decoders, and a media information reader
// that hangs on ".hang" files.

#include "TestDecoders.h"
#include "details/MediaInfoDll.h"
#include "details/MediaInfoLibraryFunctions.h"
#include "imaging/DecoderHelpers.h"
#include "imaging/FreeImageLoader.h"

#include <chrono>
#include <thread>

namespace {

std::optional<QString> readMediaInfo(const QString& fileName)
{
    if (fileName.endsWith(QLatin1String(".hang")))
        for (;;)
            std::this_thread::sleep_for(std::chrono::hours(1));
    return details::ReadMediaInfoReport(fileName);
}

} // namespace

int main()
{
    testdecoders::registerTestDecoders();
    imaging::LoadFreeImageLibrary();
    details::LoadMediaInfoLibrary();
    details::RegisterMediaInfoReader();
    imaging::registerTextReader(details::kMediaInfoReaderName, &readMediaInfo);
    return imaging::runDecoderHelper();
}
