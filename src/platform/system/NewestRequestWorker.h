#pragma once

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>

namespace platform {

// One worker thread that serves the newest request only: a request posted
// while another waits replaces it, and `work` runs for each request taken,
// on the worker thread. On destruction the waiting request is dropped, the
// one in hand is finished (`work` may look at stopping() to give it up
// early) and the thread is joined. `atStart` runs first on the worker
// thread, for instance to lower its priority.
template <typename Request> class NewestRequestWorker
{
public:
    using Work = std::function<void(Request&&)>;

    explicit NewestRequestWorker(Work work, std::function<void()> atStart = {})
        : m_work(std::move(work)), m_thread([this, start = std::move(atStart)] {
              if (start)
                  start();
              run();
          })
    {}
    ~NewestRequestWorker()
    {
        {
            const std::lock_guard lock(m_mutex);
            m_stopping = true;
            m_pending.reset();
        }
        m_wake.notify_one();
        m_thread.join();
    }
    NewestRequestWorker(const NewestRequestWorker&) = delete;
    NewestRequestWorker& operator=(const NewestRequestWorker&) = delete;

    void post(Request request)
    {
        {
            const std::lock_guard lock(m_mutex);
            m_pending = std::move(request);
        }
        m_wake.notify_one();
    }

    // True once the worker is being shut down; any thread may ask.
    bool stopping() const { return m_stopping; }

private:
    void run()
    {
        for (;;) {
            Request request;
            {
                std::unique_lock lock(m_mutex);
                m_wake.wait(lock, [this] { return m_stopping || m_pending; });
                if (m_stopping)
                    return;
                request = std::move(*m_pending);
                m_pending.reset();
            }
            m_work(std::move(request));
        }
    }

    const Work m_work;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::optional<Request> m_pending;
    std::atomic<bool> m_stopping{false};
    std::thread m_thread;
};

} // namespace platform
