/*
 * Runs picture decoding, picture-info reading and registered text readers in separate helper
 * processes, carrying each request and its answer between the program and a helper. On the
 * program's side, ask takes a helper from the current Pool and sends an encoded Request. It then
 * waits for a reply under a deadline while watching a cancel flag, and either returns the helper
 * to the pool or kills, reaps, logs and replaces it. Pixels and text come back through a
 * shared-memory descriptor sent with the reply; decoded pixels are mapped into the bitmap rather
 * than copied. On the helper's side, runDecoderHelper restricts itself, then loops, answering each
 * request through serve. The global g_pool, guarded by g_poolMutex, is swapped by
 * startDecoderHelpers and runDecodersInProcess.
 */
#include "DecoderHelpers.h"

#include "platform/process/HelperProcess.h"
#include "platform/process/Sandbox.h"

#include <QDataStream>
#include <QDebug>
#include <QIODevice>
#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <map>
#include <mutex>
#include <new>
#include <set>
#include <string>
#include <unistd.h>
#include <vector>

namespace imaging {

namespace {

using platform::HelperProcess;
using platform::UniqueFd;
using namespace std::chrono_literals;

// Sent as the first byte of each request. decodeRequest rejects any value above Text, so Text has
// to stay the last kind.
enum class Kind : quint8
{
    Decode,
    Info,
    Text
};
// The first byte of every reply. ask treats any first byte other than Done as Declined.
enum class Answer : quint8
{
    Done,
    Declined
};

// A helper that ran out of memory ends with this code.
constexpr int kOutOfMemoryExit = 3;

// How often a caller waiting on a helper looks at its request's cancel flag.
constexpr auto kCancelLook = 50ms;

// longerSide carries the scale's longer side for decode and info requests, and is 0 for text.
struct Request
{
    Kind kind = Kind::Decode;
    QString name;
    QString fileName;
    qint32 longerSide = 0;
};

// The field order here must match decodeRequest's read order exactly, since QDataStream carries no
// field names.
QByteArray encode(const Request& request)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out << quint8(request.kind) << request.name << request.fileName << request.longerSide;
    return bytes;
}

std::optional<Request> decodeRequest(const QByteArray& bytes)
{
    QDataStream in(bytes);
    quint8 kind = 0;
    Request request;
    in >> kind >> request.name >> request.fileName >> request.longerSide;
    // A short or corrupt message sets the stream status. The range check keeps the cast to Kind
    // valid.
    if (in.status() != QDataStream::Ok || kind > quint8(Kind::Text))
        return std::nullopt;
    request.kind = Kind(kind);
    return request;
}

// The pool of helpers one start of the pool owns.
class Pool
{
public:
    // A count below 1 is raised to 1, so acquire can always start at least one helper.
    explicit Pool(DecoderHelperSettings settings) : m_settings(std::move(settings))
    {
        m_settings.count = std::max(1, m_settings.count);
    }
    ~Pool() { stop(); }

    const DecoderHelperSettings& settings() const { return m_settings; }
    bool stopped() const
    {
        const std::lock_guard lock(m_mutex);
        return m_stopped;
    }

    // A helper for one request; null once the pool is stopped or when no
    // helper can be started.
    std::unique_ptr<HelperProcess> acquire()
    {
        std::unique_lock lock(m_mutex);
        // Waits until a helper is idle, a new one may be started within count, or the pool stops.
        // m_running counts only helpers handed out, not idle ones.
        m_free.wait(lock,
                    [&] { return m_stopped || !m_idle.empty() || m_running < m_settings.count; });
        if (m_stopped)
            return nullptr;
        std::unique_ptr<HelperProcess> helper;
        if (!m_idle.empty()) {
            helper = std::move(m_idle.back());
            m_idle.pop_back();
        } else {
            // The lock is dropped while a process starts, so other callers can acquire and release
            // meanwhile. m_stopped is checked again once the lock is retaken.
            lock.unlock();
            helper = start();
            lock.lock();
            if (!helper)
                return nullptr;
            // If stop ran while the helper was starting, the new helper is dropped on return
            // rather than handed out, because stop could not see it to kill it.
            if (m_stopped) {
                lock.unlock();
                return nullptr;
            }
        }
        // m_busy lets stop kill helpers that callers are still waiting on.
        ++m_running;
        m_busy.insert(helper.get());
        return helper;
    }

    // Takes a helper back: kept when it is sound, else ended and replaced.
    void release(std::unique_ptr<HelperProcess> helper, bool sound)
    {
        {
            const std::lock_guard lock(m_mutex);
            m_busy.erase(helper.get());
            --m_running;
            // A sound helper goes back to the idle list and wakes one waiting acquire.
            if (sound && !m_stopped) {
                m_idle.push_back(std::move(helper));
                m_free.notify_one();
                return;
            }
        }
        // An unsound helper is dropped outside the lock, and its replacement is started outside
        // the lock too.
        helper.reset();
        // A replacement keeps the pool warm.
        std::unique_ptr<HelperProcess> replacement = stopped() ? nullptr : start();
        {
            const std::lock_guard lock(m_mutex);
            // The replacement is kept only while idle plus running stays below count. With count
            // 2, one running and one idle, it is dropped.
            if (replacement && !m_stopped && int(m_idle.size()) + m_running < m_settings.count)
                m_idle.push_back(std::move(replacement));
        }
        // The wake is sent even without a replacement, because the decrement of m_running alone
        // lets a waiting acquire start a helper.
        m_free.notify_one();
    }

    void stop()
    {
        // Idle helpers are moved out under the lock and destroyed by idle.clear() after the lock
        // is released.
        std::vector<std::unique_ptr<HelperProcess>> idle;
        {
            const std::lock_guard lock(m_mutex);
            m_stopped = true;
            // The callers waiting on these find their sockets closed.
            for (HelperProcess* busy : m_busy)
                busy->kill();
            idle.swap(m_idle);
        }
        // Wakes every waiting acquire, so each one sees m_stopped and returns null.
        m_free.notify_all();
        idle.clear();
    }

private:
    std::unique_ptr<HelperProcess> start() const
    {
        return HelperProcess::start(m_settings.program, m_settings.arguments);
    }

    DecoderHelperSettings m_settings;
    mutable std::mutex m_mutex;
    std::condition_variable m_free;
    std::vector<std::unique_ptr<HelperProcess>> m_idle;
    std::set<HelperProcess*> m_busy;
    int m_running = 0;
    bool m_stopped = false;
};

// g_pool is the current pool. g_inUse stays true after stopDecoderHelpers and becomes false only
// through runDecodersInProcess.
std::mutex g_poolMutex;
std::shared_ptr<Pool> g_pool;
bool g_inUse = false;

// Returns a shared copy, so a pool that is replaced or cleared meanwhile stays alive until the
// caller drops it.
std::shared_ptr<Pool> currentPool()
{
    const std::lock_guard lock(g_poolMutex);
    return g_pool;
}

const char* kindText(Kind kind)
{
    switch (kind) {
    case Kind::Decode:
        return "decoding";
    case Kind::Info:
        return "reading the picture information of";
    case Kind::Text:
        return "reading";
    }
    return "reading";
}

void logFailure(const Request& request, const QString& what)
{
    qWarning().noquote() << QStringLiteral("vistrello: %1 %2 with %3 failed: the helper %4")
                                .arg(QLatin1String(kindText(request.kind)), request.fileName,
                                     request.name, what);
}

// One request and its answer. `answer` holds the reply's bytes and any
// memory the helper passed along.
HelperOutcome ask(const Request& request, const std::atomic<bool>* cancel, QByteArray& answer,
                  UniqueFd& memory)
{
    // Holding the pool by shared pointer keeps it alive for this request, even if
    // startDecoderHelpers replaces it.
    const std::shared_ptr<Pool> pool = currentPool();
    if (!pool)
        return HelperOutcome::Failed;
    std::unique_ptr<HelperProcess> helper = pool->acquire();
    if (!helper)
        return HelperOutcome::Failed;
    // Text requests have their own deadline; decode and info requests share pictureDeadline.
    const std::chrono::milliseconds deadline = request.kind == Kind::Text
                                                   ? pool->settings().textDeadline
                                                   : pool->settings().pictureDeadline;
    const auto until = std::chrono::steady_clock::now() + deadline;

    platform::Received received = platform::Received::Closed;
    if (platform::sendMessage(helper->socket(), encode(request))) {
        for (;;) {
            // Each wait lasts at most kCancelLook, so the cancel flag is looked at roughly every
            // 50 ms. With 120 ms left, the waits are 50, 50, then 20 ms.
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                until - std::chrono::steady_clock::now());
            received = platform::receiveMessage(helper->socket(), answer, memory,
                                                std::clamp(left, 0ms, kCancelLook));
            // The loop stops on any result other than a timeout, or when the wait just made was
            // the last one before the deadline.
            if (received != platform::Received::TimedOut || left <= kCancelLook)
                break;
            if (cancel && cancel->load(std::memory_order_relaxed))
                break;
        }
    }
    // An empty message counts as a failure, because its first byte is what tells Done from
    // Declined.
    if (received == platform::Received::Message && !answer.isEmpty()) {
        pool->release(std::move(helper), true);
        return quint8(answer[0]) == quint8(Answer::Done) ? HelperOutcome::Done
                                                         : HelperOutcome::Declined;
    }

    // The helper cannot be had back: it is ended and replaced.
    const bool timedOut = received == platform::Received::TimedOut;
    // A request its caller cancelled ends without a log line, as does any failure after the pool
    // stopped.
    const bool givenUp = cancel && cancel->load(std::memory_order_relaxed);
    // The helper is killed even after a close or an error, then reaped; reap's text tells how it
    // ended and is matched against the out-of-memory exit code.
    helper->kill();
    const QString ending = helper->reap();
    if (!pool->stopped() && !givenUp) {
        if (timedOut)
            logFailure(
                request,
                QStringLiteral("passed its deadline of %1 ms and was ended").arg(deadline.count()));
        else if (ending == QStringLiteral("exited with code %1").arg(kOutOfMemoryExit))
            logFailure(request, QStringLiteral("ran out of memory"));
        else
            logFailure(request, ending);
    }
    // Released as unsound, so the pool drops this helper and tries to start a replacement.
    pool->release(std::move(helper), false);
    return HelperOutcome::Failed;
}

// ---- the helper's side ----

std::map<std::string, TextReader>& textReaders()
{
    // A function-local static, so a registration made during static initialisation finds the map
    // already constructed.
    static std::map<std::string, TextReader> readers;
    return readers;
}

QByteArray declined()
{
    return QByteArray(1, char(Answer::Declined));
}

QByteArray done()
{
    return QByteArray(1, char(Answer::Done));
}

UniqueFd share(const void* data, std::size_t size)
{
    return platform::shareBytes("vistrello-helper", data, size);
}

// Builds the reply in the helper. It starts with a Done or Declined byte, followed for text by the
// byte count, for info by the format, width, height and bits per pixel, and for a decode by width,
// height and orientation (-1 for none). The text or pixels themselves go out through memory.
QByteArray serve(const Request& request, UniqueFd& memory)
{
    if (request.kind == Kind::Text) {
        const auto found = textReaders().find(request.name.toStdString());
        if (found == textReaders().end())
            return declined();
        const std::optional<QString> text = found->second(request.fileName);
        if (!text)
            return declined();
        const QByteArray utf8 = text->toUtf8();
        // Text travels as UTF-8 bytes. readTextInHelper checks the shared region's size against
        // the qint64 count that follows Done.
        memory = share(utf8.constData(), std::size_t(utf8.size()));
        if (!memory.valid())
            return declined();
        QByteArray reply = done();
        QDataStream out(&reply, QIODevice::Append);
        out << qint64(utf8.size());
        return reply;
    }

    const QByteArray name = request.name.toUtf8();
    const Decoder* decoder = findDecoder(std::string_view(name.constData(), name.size()));
    if (!decoder)
        return declined();
    const DecodeRequest decodeRequest{request.fileName, {request.longerSide, {}}, nullptr};
    if (request.kind == Kind::Info) {
        PictureInfo info;
        if (!decoder->info || !decoder->info(decodeRequest, info))
            return declined();
        QByteArray reply = done();
        QDataStream out(&reply, QIODevice::Append);
        out << qint32(info.format) << qint32(info.size.width()) << qint32(info.size.height())
            << qint32(info.bitsPerPixel);
        return reply;
    }
    DecodedPicture picture;
    DecodeSource source(decodeRequest.fileName);
    // An empty bitmap counts as declined, so a decode reply of Done always comes with pixels.
    if (!decoder->decode(decodeRequest, source, picture) || picture.bitmap.empty())
        return declined();
    // Four bytes per pixel: a 4000 by 3000 bitmap shares 48,000,000 bytes.
    const std::size_t bytes =
        std::size_t(picture.bitmap.width()) * std::size_t(picture.bitmap.height()) * 4;
    memory = share(picture.bitmap.bits(), bytes);
    if (!memory.valid())
        return declined();
    QByteArray reply = done();
    QDataStream out(&reply, QIODevice::Append);
    out << qint32(picture.bitmap.width()) << qint32(picture.bitmap.height())
        << qint32(picture.orientation.value_or(-1));
    return reply;
}

} // namespace

// Starts count helpers that run this same executable with kDecoderHelperOption as their argument.
void startOwnDecoderHelpers(int count)
{
    // The kernel resolves the name in the starting process, so it names this
    // executable even once its file was replaced.
    startDecoderHelpers(
        {QStringLiteral("/proc/self/exe"), {QString::fromLatin1(kDecoderHelperOption)}, count});
}

// The new pool is installed before the old one stops. Requests already holding the old pool then
// fail, while new requests go to the new one.
void startDecoderHelpers(const DecoderHelperSettings& settings)
{
    auto pool = std::make_shared<Pool>(settings);
    std::shared_ptr<Pool> previous;
    {
        const std::lock_guard lock(g_poolMutex);
        previous = std::exchange(g_pool, std::move(pool));
        g_inUse = true;
    }
    if (previous)
        previous->stop();
}

// Stops the current pool but leaves it installed and g_inUse set. acquire then returns null, so
// later requests get Failed, and decoderHelpersStarted gives false.
void stopDecoderHelpers()
{
    std::shared_ptr<Pool> pool = currentPool();
    if (pool)
        pool->stop();
}

// Removes the pool and clears g_inUse. After this, ask finds no pool and returns Failed at once.
void runDecodersInProcess()
{
    std::shared_ptr<Pool> pool;
    {
        const std::lock_guard lock(g_poolMutex);
        pool = std::exchange(g_pool, nullptr);
        g_inUse = false;
    }
    if (pool)
        pool->stop();
}

bool decoderHelpersStarted()
{
    const std::shared_ptr<Pool> pool = currentPool();
    // False both with no pool and with a stopped one.
    return pool && !pool->stopped();
}

bool decoderHelpersInUse()
{
    const std::lock_guard lock(g_poolMutex);
    return g_inUse;
}

// Reads width, height and orientation after the answer byte. It checks them against the bitmap
// limit and the shared region's size, then maps that memory in as the bitmap's surface.
HelperOutcome decodeInHelper(const char* decoder, const DecodeRequest& request, DecodedPicture& out)
{
    QByteArray answer;
    UniqueFd memory;
    const HelperOutcome outcome = ask({Kind::Decode, QString::fromUtf8(decoder), request.fileName,
                                       qint32(request.scale.longerSide)},
                                      request.cancel, answer, memory);
    if (outcome != HelperOutcome::Done)
        return outcome;
    QDataStream in(answer);
    in.skipRawData(1);
    qint32 width = 0, height = 0, orientation = -1;
    in >> width >> height >> orientation;
    // Computed in 64 bits, so a large width times height times 4 cannot overflow before it is
    // checked.
    const std::int64_t bytes = std::int64_t(width) * height * 4;
    // A malformed or oversized reply gives Declined, not Failed; the helper that sent it has
    // already gone back to the pool as sound.
    if (in.status() != QDataStream::Ok || !memory.valid() || width <= 0 || height <= 0 ||
        !platform::fitsBitmapLimit(width, height) ||
        platform::sharedMemorySize(memory.get()) < bytes)
        return HelperOutcome::Declined;
    // The helper's pixels become the bitmap's, without a copy: the memory is
    // this process's alone once the helper has closed it.
    void* mapped = platform::mapSealedMemory(memory.get(), std::size_t(bytes));
    if (!mapped)
        return HelperOutcome::Declined;
    platform::PixelBuffer pixels =
        platform::PixelBuffer::adoptMapping(mapped, std::size_t(bytes), width, height);
    {
        // The bitmap's own lock is held while its surface is replaced.
        const std::lock_guard guard(out.bitmap);
        out.bitmap.backend().adoptSurface(std::move(pixels));
    }
    // The orientation stays as it was when the helper sent -1 or any other value below 1.
    if (orientation >= 1)
        out.orientation = orientation;
    return HelperOutcome::Done;
}

HelperOutcome infoInHelper(const char* decoder, const DecodeRequest& request, PictureInfo& out)
{
    QByteArray answer;
    UniqueFd memory;
    const HelperOutcome outcome = ask({Kind::Info, QString::fromUtf8(decoder), request.fileName,
                                       qint32(request.scale.longerSide)},
                                      request.cancel, answer, memory);
    if (outcome != HelperOutcome::Done)
        return outcome;
    // Fields are read in serve's order: format, width, height, bits per pixel.
    QDataStream in(answer);
    in.skipRawData(1);
    qint32 format = -1, width = 0, height = 0, bits = 0;
    in >> format >> width >> height >> bits;
    if (in.status() != QDataStream::Ok)
        return HelperOutcome::Declined;
    out = {format, QSize(width, height), bits};
    return HelperOutcome::Done;
}

// A second registration under the same name replaces the first.
void registerTextReader(const char* name, TextReader reader)
{
    textReaders()[name] = reader;
}

HelperOutcome readTextInHelper(const char* reader, const QString& fileName, QString& text)
{
    QByteArray answer;
    UniqueFd memory;
    // Text requests pass no cancel flag, so they wait until an answer arrives or the text deadline
    // passes.
    const HelperOutcome outcome =
        ask({Kind::Text, QString::fromUtf8(reader), fileName, 0}, nullptr, answer, memory);
    if (outcome != HelperOutcome::Done)
        return outcome;
    QDataStream in(answer);
    in.skipRawData(1);
    qint64 size = -1;
    in >> size;
    // A negative size, or a shared region smaller than size, is refused before mapping.
    if (in.status() != QDataStream::Ok || size < 0 || !memory.valid() ||
        platform::sharedMemorySize(memory.get()) < size)
        return HelperOutcome::Declined;
    const platform::MappedMemory mapped(memory.get(), std::size_t(size), false);
    // A zero size needs no mapping and gives an empty text.
    if (size && !mapped.data())
        return HelperOutcome::Declined;
    text = QString::fromUtf8(static_cast<const char*>(mapped.data()), qsizetype(size));
    return HelperOutcome::Done;
}

// Ties its life to the parent, caps its address space and restricts itself before reading any
// request. It then answers one request at a time until a receive gives anything but a message.
// Returns 2 when a restriction cannot be set and 1 on a request that cannot be decoded.
int runDecoderHelper()
{
    platform::endWithParent();
    // The sanitizers reserve address space far beyond any limit of ours.
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
    if (!platform::limitAddressSpace(kHelperMemoryLimit))
        return 2;
#endif
    if (!platform::restrictToReading())
        return 2;

    for (;;) {
        QByteArray bytes;
        UniqueFd ignored;
        // The program is gone or done with this helper: it ends without the
        // work of a normal exit, which the filter may not allow.
        if (platform::receiveMessage(platform::kHelperSocketFd, bytes, ignored, -1ms) !=
            platform::Received::Message)
            ::_exit(0);
        const std::optional<Request> request = decodeRequest(bytes);
        if (!request)
            return 1;
        UniqueFd memory;
        QByteArray reply;
        // Running out of memory exits at once with kOutOfMemoryExit, which ask logs as running out
        // of memory. Any other exception becomes Declined, with no memory sent.
        try {
            reply = serve(*request, memory);
        } catch (const std::bad_alloc&) {
            ::_exit(kOutOfMemoryExit);
        } catch (...) {
            reply = declined();
            memory.reset();
        }
        // The shared descriptor travels with the reply; if sending fails, the helper ends.
        if (!platform::sendMessage(platform::kHelperSocketFd, reply, memory.get()))
            ::_exit(0);
    }
}

} // namespace imaging
