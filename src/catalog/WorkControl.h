#pragma once
// How work on a worker thread is followed and stopped from the window thread.
#include <atomic>
#include <cstdint>

struct WorkControl {
    const std::atomic<bool>* cancel = nullptr; // once true, the work stops as soon as it can
    std::atomic<std::int64_t>* done = nullptr; // how far it got, in the work's own unit
    bool cancelled() const noexcept { return cancel && cancel->load(std::memory_order_relaxed); }
    void add(std::int64_t n) const noexcept
    {
        if (done)
            done->fetch_add(n, std::memory_order_relaxed);
    }
};
