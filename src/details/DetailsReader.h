#pragma once

#include "details/DetailsList.h"
#include "platform/system/NewestRequestWorker.h"

#include <QString>
#include <cstdint>
#include <functional>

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
    void read(Request&& request);

    const Deliver m_deliver;
    // Last, so that the thread is joined before the rest goes.
    platform::NewestRequestWorker<Request> m_worker;
};

} // namespace details
