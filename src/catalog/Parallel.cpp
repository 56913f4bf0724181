#include "catalog/Parallel.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

unsigned WorkerThreads() noexcept
{
    // Past eight the memory bus, not the cores, sets the pace of these jobs.
    return std::clamp(std::thread::hardware_concurrency(), 1u, 8u);
}

void ForEachPiece(std::size_t pieces, unsigned threads, const std::function<bool(std::size_t piece, unsigned worker)>& work)
{
    std::atomic<std::size_t> next{0};
    std::atomic<bool> stop{false};
    std::mutex failMutex;
    std::exception_ptr failure;
    auto run = [&](unsigned worker) {
        try {
            while (!stop.load(std::memory_order_relaxed)) {
                const std::size_t piece = next.fetch_add(1, std::memory_order_relaxed);
                if (piece >= pieces)
                    return;
                if (!work(piece, worker))
                    break;
            }
        } catch (...) {
            std::lock_guard lock(failMutex);
            if (!failure)
                failure = std::current_exception();
        }
        // One piece refused or failed: the others need not be started.
        stop.store(true, std::memory_order_relaxed);
    };
    const auto helpers = static_cast<unsigned>(std::min<std::size_t>(std::max(threads, 1u), std::max<std::size_t>(pieces, 1)) - 1);
    std::vector<std::thread> team;
    try {
        team.reserve(helpers);
        for (unsigned w = 1; w <= helpers; ++w)
            team.emplace_back(run, w);
    } catch (const std::system_error&) {
        // Fewer threads: the same work, only slower.
    } catch (const std::bad_alloc&) {
    }
    run(0);
    for (std::thread& t : team)
        t.join();
    if (failure)
        std::rethrow_exception(failure);
}
