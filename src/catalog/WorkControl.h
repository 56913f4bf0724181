#pragma once
// How work on a worker thread is followed and stopped from the window thread:
// the core's view of a CancelToken, or of a pair of plain flags.
#include "app/CancelToken.h"

#include <atomic>
#include <cstdint>

struct WorkControl {
    constexpr WorkControl(const std::atomic<bool>* cancelFlag = nullptr, std::atomic<std::int64_t>* doneCount = nullptr) noexcept
        : cancel(cancelFlag), done(doneCount)
    {
    }
    // Valid while a copy of token lives.
    WorkControl(const CancelToken& token) noexcept : cancel(token.flag()), done(token.counter()) {}

    const std::atomic<bool>* cancel = nullptr; // once true, the work stops as soon as it can
    std::atomic<std::int64_t>* done = nullptr; // how far it got, in the work's own unit
    bool cancelled() const noexcept { return cancel && cancel->load(std::memory_order_relaxed); }
    void add(std::int64_t n) const noexcept
    {
        if (done)
            done->fetch_add(n, std::memory_order_relaxed);
    }
};
