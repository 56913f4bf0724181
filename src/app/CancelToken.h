#pragma once
// How work off the window thread is stopped and followed: the window side
// keeps one copy, the work another. Standard C++ only, so that the core's
// loops can look at it too.
#include <atomic>
#include <cstdint>
#include <memory>

class CancelToken {
public:
    CancelToken() : m_state(std::make_shared<State>()) {}

    // Once called, the work stops as soon as it can, and its result counts for nothing.
    void cancel() const noexcept { m_state->cancelled.store(true, std::memory_order_relaxed); }
    bool cancelled() const noexcept { return m_state->cancelled.load(std::memory_order_relaxed); }

    // How far the work got, in its own unit.
    void add(std::int64_t n) const noexcept { m_state->progress.fetch_add(n, std::memory_order_relaxed); }
    std::int64_t progress() const noexcept { return m_state->progress.load(std::memory_order_relaxed); }

    // For loops that take plain flags; valid while a copy of the token lives.
    const std::atomic<bool>* flag() const noexcept { return &m_state->cancelled; }
    std::atomic<std::int64_t>* counter() const noexcept { return &m_state->progress; }

private:
    struct State {
        std::atomic<bool> cancelled{false};
        std::atomic<std::int64_t> progress{0};
    };
    std::shared_ptr<State> m_state;
};
