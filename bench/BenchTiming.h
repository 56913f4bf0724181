#pragma once
// Timing, memory and the one output shape shared by the benchmarks: one JSON
// object per line, each measured case beside its baseline, measured the same
// way in the same run:
//   {"case":..., "n":..., "seconds": best, "median_seconds":...,
//    "baseline":..., "baseline_seconds": best, "baseline_median_seconds":...,
//    "ratio": seconds / baseline_seconds, <figures of the case>, "peak_rss_bytes":...}
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

namespace bench {
inline double secondsOf(const std::function<void()>& f)
{
    const auto t0 = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// This process's peak resident set so far, in bytes.
inline long long peakRss()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return static_cast<long long>(u.ru_maxrss) * 1024;
}

// The baselines: the bytes read or written raw, in blocks of a megabyte.
// Reads up to size bytes of the file into into; how many came.
inline std::size_t readRaw(const std::string& path, void* into, std::size_t size)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    std::size_t got = 0;
    while (fd >= 0 && got < size) {
        const ssize_t n = ::read(fd, static_cast<char*>(into) + got, size - got);
        if (n <= 0)
            break;
        got += static_cast<std::size_t>(n);
    }
    if (fd >= 0)
        ::close(fd);
    return got;
}

// Writes the bytes over the file and syncs it; false when any step failed.
inline bool writeRawSynced(const std::string& path, const void* bytes, std::size_t size)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    bool ok = true;
    for (std::size_t done = 0; ok && done < size;) {
        const ssize_t w = ::write(fd, static_cast<const char*>(bytes) + done, std::min<std::size_t>(size - done, 1 << 20));
        ok = w > 0;
        done += ok ? static_cast<std::size_t>(w) : 0;
    }
    ok = ::fsync(fd) == 0 && ok;
    return ::close(fd) == 0 && ok;
}

// Replaces the file the way a careful program does: the bytes go to a new
// file beside it, which is synced and renamed over the old one, and then the
// directory is synced; false when any step failed.
inline bool replaceRawSynced(const std::string& path, const void* bytes, std::size_t size)
{
    const std::size_t slash = path.rfind('/');
    const std::string directory = slash == std::string::npos ? std::string(".") : path.substr(0, std::max<std::size_t>(slash, 1));
    const std::string temporary = path + ".new";
    if (!writeRawSynced(temporary, bytes, size) || ::rename(temporary.c_str(), path.c_str()) != 0)
        return false;
    const int fd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool ok = ::fsync(fd) == 0;
    return ::close(fd) == 0 && ok;
}

// What the two baselines above leave after a crash, for the JSON lines.
inline constexpr const char* OverwriteDurability = "file synced; written over in place, so a crash can leave it half-written";
inline constexpr const char* ReplaceDurability = "new file synced, renamed over the old one, directory synced";

struct Times {
    double best = 0;
    double median = 0;
};

// Best and median of the samples.
inline Times summary(std::vector<double> samples)
{
    if (samples.empty())
        return {};
    std::sort(samples.begin(), samples.end());
    const std::size_t n = samples.size();
    return {samples.front(), n % 2 ? samples[n / 2] : (samples[n / 2 - 1] + samples[n / 2]) / 2};
}

inline constexpr int MinRuns = 5;

// Runs f at least five times; only f is timed: before sets each run up
// (a fresh tree, a file to replace) and after clears up (destroying what f
// made), both outside the clock.
inline Times measure(int runs, const std::function<void()>& f, const std::function<void()>& before = {},
                     const std::function<void()>& after = {})
{
    std::vector<double> samples;
    for (int r = 0; r < std::max(runs, MinRuns); ++r) {
        if (before)
            before();
        samples.push_back(secondsOf(f));
        if (after)
            after();
    }
    return summary(std::move(samples));
}

// Runs the functions in turn, round after round (at least five), so that a
// busy spell of the machine falls on all of them alike; their times in order.
// settle runs after each, outside the clock, so that what one left going
// (the disk trimming a freed file) does not fall on the next.
inline std::vector<Times> measureInTurn(int runs, const std::vector<std::function<void()>>& fs,
                                        const std::function<void()>& settle = {})
{
    std::vector<std::vector<double>> samples(fs.size());
    for (int r = 0; r < std::max(runs, MinRuns); ++r)
        for (std::size_t i = 0; i < fs.size(); ++i) {
            samples[i].push_back(secondsOf(fs[i]));
            if (settle)
                settle();
        }
    std::vector<Times> out;
    for (std::vector<double>& s : samples)
        out.push_back(summary(std::move(s)));
    return out;
}

inline std::string quoted(std::string_view text)
{
    std::string out = "\"";
    for (const char c : text) {
        if (c == '"' || c == '\\')
            out += '\\';
        if (static_cast<unsigned char>(c) < 0x20)
            continue;
        out += c;
    }
    return out + '"';
}

inline std::string number(double v)
{
    if (!std::isfinite(v))
        return "null";
    char b[40];
    std::snprintf(b, sizeof b, "%.6g", v);
    return b;
}

// One case of a benchmark, printed as one line of the shared shape.
class Case {
public:
    Case(std::string_view name, long long n, Times measured, std::string_view baseline, Times baselineTimes)
    {
        m_text = "{\"case\":" + quoted(name) + ",\"n\":" + std::to_string(n) + ",\"seconds\":" + number(measured.best) +
                 ",\"median_seconds\":" + number(measured.median) + ",\"baseline\":" + quoted(baseline) +
                 ",\"baseline_seconds\":" + number(baselineTimes.best) +
                 ",\"baseline_median_seconds\":" + number(baselineTimes.median) +
                 ",\"ratio\":" + number(baselineTimes.best > 0 ? measured.best / baselineTimes.best : NAN);
    }
    Case& add(std::string_view key, double value)
    {
        m_text += "," + quoted(key) + ":" + number(value);
        return *this;
    }
    Case& add(std::string_view key, long long value)
    {
        m_text += "," + quoted(key) + ":" + std::to_string(value);
        return *this;
    }
    Case& add(std::string_view key, int value) { return add(key, static_cast<long long>(value)); }
    Case& add(std::string_view key, unsigned value) { return add(key, static_cast<long long>(value)); }
    Case& add(std::string_view key, std::size_t value) { return add(key, static_cast<long long>(value)); }
    Case& add(std::string_view key, std::string_view text)
    {
        m_text += "," + quoted(key) + ":" + quoted(text);
        return *this;
    }
    Case& add(std::string_view key, const char* text) { return add(key, std::string_view(text)); }
    void print() const
    {
        std::printf("%s,\"peak_rss_bytes\":%lld}\n", m_text.c_str(), peakRss());
        std::fflush(stdout);
    }

private:
    std::string m_text;
};
} // namespace bench
