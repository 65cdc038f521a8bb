#pragma once

#include "details/DetailsList.h"

#include <QString>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

namespace details {

// Reads files' details on a thread of its own, one file at a time. Only the
// newest request waits: a request that arrives while another waits replaces
// it, so a selection that moves on quickly is read once it stops. Each
// result is handed to `deliver` on the reader's thread, with the number of
// its request.
class DetailsReader
{
public:
    using Deliver = std::function<void(std::uint64_t request, const QString& fileName,
                                       const DetailsList& list)>;
    explicit DetailsReader(Deliver deliver);
    // Waits for the file being read, if any; requests still waiting are dropped.
    ~DetailsReader();
    DetailsReader(const DetailsReader&) = delete;
    DetailsReader& operator=(const DetailsReader&) = delete;

    void request(std::uint64_t number, const QString& fileName);

private:
    struct Request
    {
        std::uint64_t number;
        QString fileName;
    };
    void run();

    Deliver m_deliver;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::optional<Request> m_pending;
    bool m_stop = false;
    std::thread m_thread;
};

} // namespace details
