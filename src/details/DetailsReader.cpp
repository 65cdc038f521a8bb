#include "DetailsReader.h"

#include "details/FillDetails.h"

namespace details {

DetailsReader::DetailsReader(Deliver deliver)
    : m_deliver(std::move(deliver)), m_thread([this] { run(); })
{}

DetailsReader::~DetailsReader()
{
    {
        const std::lock_guard lock(m_mutex);
        m_stop = true;
        m_pending.reset();
    }
    m_wake.notify_one();
    m_thread.join();
}

void DetailsReader::request(std::uint64_t number, const QString& fileName)
{
    {
        const std::lock_guard lock(m_mutex);
        m_pending = Request{number, fileName};
    }
    m_wake.notify_one();
}

void DetailsReader::run()
{
    for (;;) {
        Request next;
        {
            std::unique_lock lock(m_mutex);
            m_wake.wait(lock, [this] { return m_stop || m_pending; });
            if (m_stop)
                return;
            next = std::move(*m_pending);
            m_pending.reset();
        }
        DetailsList list;
        FillDetailsList(next.fileName, list);
        m_deliver(next.number, next.fileName, list);
    }
}

} // namespace details
