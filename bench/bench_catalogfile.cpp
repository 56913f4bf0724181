// Opening and saving catalogs of 100,000 and 1,000,000 items (saved the
// usual way and in place behind a backup), each beside
// raw reads and writes of the same bytes in the same run, and the memory an
// open catalog takes beside the size of its file.
#include "BenchTiming.h"
#include "catalog/CatalogFile.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <malloc.h>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

using bench::best;
using bench::peakRss;
using bench::secondsOf;

namespace {
std::size_t heapInUse()
{
    const struct mallinfo2 m = mallinfo2();
    return m.uordblks + m.hblkhd;
}

void report(const char* figure, int items, double seconds, double baseline)
{
    std::printf("{\"figure\":\"%s\",\"items\":%d,\"seconds\":%.4f,\"baseline_seconds\":%.4f,\"ratio\":%.3f,"
                "\"peak_rss_bytes\":%lld}\n",
                figure, items, seconds, baseline, seconds / baseline, peakRss());
    std::fflush(stdout);
}

// Texts of the sizes a real catalog has: names of 10-40 bytes, paths of
// 30-120, descriptions of 0-200; folders a few levels deep, full of files.
void fillCatalog(CatalogTree& tree, int items, std::mt19937& rng)
{
    auto text = [&](int lo, int hi) {
        std::string s(std::uniform_int_distribution<int>(lo, hi)(rng), ' ');
        for (char& c : s)
            c = "abcdefghijklmnopqrstuvwxyz ._-ABCDEFGH"[rng() % 38];
        return s;
    };
    std::vector<std::int32_t> lastAt(6, 0);
    int level = 1;
    for (int i = 0; i < items; ++i) {
        const unsigned roll = rng() % 100;
        const bool folder = roll < 8 && level < 4;
        if (roll >= 95 && level > 1)
            --level;
        TNodeData data{text(0, 200), std::uint8_t(folder ? 0 : 1), folder ? std::string() : "/home/user/" + text(19, 109)};
        const std::int32_t at = tree.AddChild(lastAt[level - 1], text(10, 40), std::move(data));
        lastAt[level] = at;
        if (folder)
            ++level;
    }
}

bool rawWrite(const std::string& path, const unsigned char* bytes, std::size_t size)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    constexpr std::size_t Block = 1 << 20;
    for (std::size_t at = 0; at < size;) {
        const ssize_t n = ::write(fd, bytes + at, std::min(Block, size - at));
        if (n <= 0)
            break;
        at += static_cast<std::size_t>(n);
    }
    ::fsync(fd);
    return ::close(fd) == 0;
}

std::size_t rawRead(const std::string& path, unsigned char* into, std::size_t size)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    std::size_t got = 0;
    while (fd >= 0 && got < size) {
        const ssize_t n = ::read(fd, into + got, size - got);
        if (n <= 0)
            break;
        got += static_cast<std::size_t>(n);
    }
    if (fd >= 0)
        ::close(fd);
    return got;
}

void run(const std::filesystem::path& dir, int items, int runs)
{
    std::mt19937 rng(12345u + static_cast<unsigned>(items));
    CatalogTree source;
    fillCatalog(source, items, rng);
    const std::string file = (dir / "bench.qly").string();
    const std::string raw = (dir / "raw.bin").string();
    const std::size_t size = CatalogHeaderSize + CatalogRecordSize * static_cast<std::size_t>(items);
    auto bytes = std::make_unique<unsigned char[]>(size); // touched once, so its pages are real
    std::fill_n(bytes.get(), size, 0x5a);

    const double save = best(runs, [&] {
        if (!WriteCatalog(source, file))
            std::abort();
    });
    const double saveBase = best(runs, [&] {
        if (!rawWrite(raw, bytes.get(), size))
            std::abort();
    });
    report("catalog_save", items, save, saveBase);

    // A catalog with a second hard link is written in place, after a backup
    // copy of the old file in the state directory.
    const std::string link = (dir / "link.qly").string();
    const std::string state = (dir / "state").string();
    std::filesystem::create_hard_link(file, link);
    const double inPlace = best(runs, [&] {
        if (!WriteCatalog(source, file, state))
            std::abort();
    });
    std::filesystem::remove(link);
    report("catalog_save_in_place", items, inPlace, saveBase);

    const double openBase = best(runs, [&] {
        if (rawRead(file, bytes.get(), size) != size)
            std::abort();
    });
    std::size_t memory = 0;
    const double open = best(runs, [&] {
        const std::size_t before = heapInUse();
        CatalogTree loaded;
        if (!ReadCatalog(file, loaded).ok() || loaded.ItemCount() != items)
            std::abort();
        memory = heapInUse() - before;
    });
    report("catalog_open", items, open, openBase);

    std::printf("{\"figure\":\"catalog_memory\",\"items\":%d,\"memory_bytes\":%zu,\"baseline_file_bytes\":%zu,"
                "\"ratio\":%.3f,\"bytes_per_item\":%.1f,\"peak_rss_bytes\":%lld}\n",
                items, memory, size, double(memory) / double(size), double(memory) / items, peakRss());
    std::fflush(stdout);
    std::filesystem::remove(file);
    std::filesystem::remove(raw);
}
} // namespace

int main(int argc, char** argv)
{
    // Pass a directory to measure another disk; the default is the system's temporary one.
    std::string base = argc > 1 ? argv[1] : std::filesystem::temp_directory_path().string();
    std::string pattern = base + "/qly-bench-XXXXXX";
    if (!::mkdtemp(pattern.data()))
        return 1;
    const std::filesystem::path dir = pattern;
    run(dir, 100000, 3);
    run(dir, 1000000, 1);
    std::filesystem::remove_all(dir);
    return 0;
}
