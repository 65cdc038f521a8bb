/*
 * Five decoders that each act only on files whose name ends in their own suffix: they hang, crash,
 * exhaust memory, open a network socket or create a file, and decline every other file by
 * returning false. All are registered with helper isolation, so a decoder chain holding them runs
 * them in a helper process. There the tests can watch that process get ended or see the forbidden
 * call fail.
 */
#include "TestDecoders.h"

#include "details/MediaInfoLibraryFunctions.h"
#include "imaging/DecoderHelpers.h"
#include "imaging/DecoderPolicy.h"

#include <QFile>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace testdecoders {

namespace {

bool endsIn(const imaging::DecodeRequest& request, const char* suffix)
{
    return request.fileName.endsWith(QLatin1String(suffix));
}

void hang()
{
    // Sleeps in hour-long steps forever, so only something outside the call, such as a deadline,
    // ends it.
    for (;;)
        std::this_thread::sleep_for(std::chrono::hours(1));
}

bool giveOnePixel(imaging::DecodedPicture& out)
{
    out.bitmap.setSize(1, 1);
    out.bitmap.setPixel(0, 0, 0xFF112233);
    return true;
}

bool decodeHang(const imaging::DecodeRequest& request, imaging::DecodeSource&,
                imaging::DecodedPicture&)
{
    if (endsIn(request, ".hang"))
        hang();
    return false;
}

bool decodeCrash(const imaging::DecodeRequest& request, imaging::DecodeSource&,
                 imaging::DecodedPicture&)
{
    // With the default action, raising SIGSEGV ends the whole process, not just this call.
    if (endsIn(request, ".crash"))
        std::raise(SIGSEGV);
    return false;
}

bool decodeHog(const imaging::DecodeRequest& request, imaging::DecodeSource&,
               imaging::DecodedPicture&)
{
    if (!endsIn(request, ".hog"))
        return false;
    std::vector<std::unique_ptr<char[]>> held;
    // The loop has no exit; it stops only when an allocation fails or the process is ended.
    for (;;) {
        constexpr std::size_t chunk = 64 * 1024 * 1024;
        // Address space, as a decoder trusting a hostile header takes it;
        // one byte each keeps the allocations from being left out.
        held.emplace_back(new char[chunk]);
        held.back()[0] = 1;
    }
}

bool decodeNetwork(const imaging::DecodeRequest& request, imaging::DecodeSource&,
                   imaging::DecodedPicture& out)
{
    if (!endsIn(request, ".network"))
        return false;
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    // A refused socket makes the decoder decline, so the file counts as undecodable; a picture
    // comes back only when the socket was allowed.
    if (fd < 0)
        return false;
    ::close(fd);
    return giveOnePixel(out);
}

bool decodeWrite(const imaging::DecodeRequest& request, imaging::DecodeSource&,
                 imaging::DecodedPicture& out)
{
    if (!endsIn(request, ".write"))
        return false;
    const int fd = ::open(QFile::encodeName(writtenFileName(request.fileName)).constData(),
                          O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // The same rule holds for the file: the one-pixel picture is returned only when the create
    // succeeded, and the tests look for the ".written" file afterwards.
    if (fd < 0)
        return false;
    ::close(fd);
    return giveOnePixel(out);
}

} // namespace

QString writtenFileName(const QString& fileName)
{
    return fileName + QStringLiteral(".written");
}

void registerTestDecoders()
{
    using imaging::Decoder;
    using imaging::Isolation;
    imaging::registerDecoder(Decoder{"test hang", decodeHang, nullptr, Isolation::Helper});
    imaging::registerDecoder(Decoder{"test crash", decodeCrash, nullptr, Isolation::Helper});
    imaging::registerDecoder(Decoder{"test hog", decodeHog, nullptr, Isolation::Helper});
    imaging::registerDecoder(Decoder{"test network", decodeNetwork, nullptr, Isolation::Helper});
    imaging::registerDecoder(Decoder{"test write", decodeWrite, nullptr, Isolation::Helper});
}

} // namespace testdecoders
