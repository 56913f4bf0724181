#pragma once
// Timing and memory figures shared by the benchmarks.
#include <algorithm>
#include <chrono>
#include <functional>

#include <sys/resource.h>

namespace bench {
inline double secondsOf(const std::function<void()>& f)
{
    const auto t0 = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// The best of a few runs, so a stray page fault or a busy neighbour counts less.
inline double best(int runs, const std::function<void()>& f)
{
    double b = 1e300;
    for (int r = 0; r < runs; ++r)
        b = std::min(b, secondsOf(f));
    return b;
}

// This process's peak resident set so far, in bytes.
inline long long peakRss()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return static_cast<long long>(u.ru_maxrss) * 1024;
}
} // namespace bench
