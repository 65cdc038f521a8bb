#pragma once

#include "imaging/DecoderPolicy.h"
#include "platform/bitmap32/PixelBuffer.h"

#include <QString>
#include <QStringList>
#include <chrono>
#include <cstdint>
#include <optional>

// Decoder helper processes. Third-party decoders and the media information
// library run in a small pool of helper processes, kept warm, one request at
// a time each: the program's own executable started with
// kDecoderHelperOption, or a test's helper. A helper opens the file, runs the
// decoder the request names and hands the pixels back in shared memory. Each
// request has a deadline; a helper past it, out of memory or dead is ended
// and replaced, the file counts as undecodable and the event is logged once
// with the file's name. Nothing here runs on the interface thread's behalf:
// the callers are the thumbnail workers, the viewer's preparing threads and
// the details reader.
namespace imaging {

// How long a helper may take for one request (the limits, in one place).
inline constexpr std::chrono::milliseconds kPictureDeadline{5000};
inline constexpr std::chrono::milliseconds kTextDeadline{1000};
// The address space a helper may add to what it holds once started: the
// largest picture twice (the decoder's own and the 32-bit copy) and a margin
// for the decoder's tables and buffers.
inline constexpr std::int64_t kHelperMemoryMargin = std::int64_t(512) * 1024 * 1024;
inline constexpr std::int64_t kHelperMemoryLimit =
    2 * platform::kMaxBitmapBytes + kHelperMemoryMargin;

// The first argument that starts the program's executable as a helper.
inline constexpr char kDecoderHelperOption[] = "--decoder-helper";

struct DecoderHelperSettings
{
    QString program;
    QStringList arguments;
    // How many helpers run at most. Each starts when a request first finds
    // no helper free and then stays for the next requests.
    int count = 1;
    std::chrono::milliseconds pictureDeadline = kPictureDeadline;
    std::chrono::milliseconds textDeadline = kTextDeadline;
};

// Starts the pool of this executable's own helpers (started with
// kDecoderHelperOption), `count` at most.
void startOwnDecoderHelpers(int count);

// Starts the pool (replacing one started before): from now on the decoders
// marked Isolation::Helper and the text readers run in helpers.
void startDecoderHelpers(const DecoderHelperSettings& settings);
// Ends every helper at once, also those busy with a request, whose callers
// get Failed right away; no decoder marked for helpers runs from then on
// (until the pool is started again). Never waits on a helper.
void stopDecoderHelpers();
// Ends the helpers (as stopDecoderHelpers()) and runs every decoder in this
// process again, as before the helpers were started: for comparisons and
// for a program that runs without helpers.
void runDecodersInProcess();
// True between startDecoderHelpers() and stopDecoderHelpers().
bool decoderHelpersStarted();
// True once the helpers were started (stopped or not): decoders marked for
// helpers no longer run in this process.
bool decoderHelpersInUse();

enum class HelperOutcome
{
    Done,     // the helper answered with a result
    Declined, // the decoder (or reader) has nothing for this file
    Failed,   // the helper passed its deadline, died or was stopped
};

// Runs the named decoder of the chain in a helper.
HelperOutcome decodeInHelper(const char* decoder, const DecodeRequest& request,
                             DecodedPicture& out);
HelperOutcome infoInHelper(const char* decoder, const DecodeRequest& request, PictureInfo& out);

// A reader of a file's text (the media information report); nothing when it
// has none to give.
using TextReader = std::optional<QString> (*)(const QString& fileName);
// Makes a reader known under `name` in this process, so that a helper run
// from it can serve it.
void registerTextReader(const char* name, TextReader reader);
// Runs the named reader in a helper, within the text deadline.
HelperOutcome readTextInHelper(const char* reader, const QString& fileName, QString& text);

// The helper's side: confines the process (memory limit, seccomp filter),
// then serves requests on platform::kHelperSocketFd until the program
// closes its end. Returns the process's exit code.
int runDecoderHelper();

} // namespace imaging
