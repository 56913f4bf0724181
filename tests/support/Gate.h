#pragma once
// Holds the look-ups of a fake shell, called from the check's threads,
// until the test opens it; a test opens it before its fake goes.
#include <condition_variable>
#include <mutex>

class Gate {
public:
    void wait()
    {
        std::unique_lock lock(m_m);
        ++m_waiting;
        m_cv.notify_all();
        m_cv.wait(lock, [this] { return m_open; });
    }
    void open()
    {
        std::lock_guard lock(m_m);
        m_open = true;
        m_cv.notify_all();
    }
    // Look-ups that came to it, held or let through.
    int waiting()
    {
        std::lock_guard lock(m_m);
        return m_waiting;
    }

private:
    std::mutex m_m;
    std::condition_variable m_cv;
    bool m_open = false;
    int m_waiting = 0;
};
