// Opening and saving catalogs of 10,000 to 1,000,000 items (saved the usual
// way and in place behind a backup), each beside raw reads and writes of the
// same bytes in the same run, the memory an open
// catalog takes beside the size of its file, and its destruction.
#include "BenchTiming.h"
#include "catalog/CatalogFile.h"
#include "catalog/Parallel.h"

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

using bench::Case;
using bench::measure;
using bench::Times;

namespace {
volatile std::size_t g_sink; // keeps the walk from being optimised away

std::size_t heapInUse()
{
    const struct mallinfo2 m = mallinfo2();
    return m.uordblks + m.hblkhd;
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

void run(const std::filesystem::path& dir, int items)
{
    std::mt19937 rng(12345u + static_cast<unsigned>(items));
    CatalogTree source;
    fillCatalog(source, items, rng);
    const std::string file = (dir / "bench.qly").string();
    const std::string raw = (dir / "raw.bin").string();
    const std::size_t size = CatalogHeaderSize + CatalogRecordSize * static_cast<std::size_t>(items);
    auto bytes = std::make_unique<unsigned char[]>(size); // touched once, so its pages are real
    std::fill_n(bytes.get(), size, 0x5a);
    constexpr int Runs = 5;

    // Both made durable: the writer syncs its new file and renames it over the old one.
    const Times save = measure(Runs, [&] {
        if (!WriteCatalog(source, file))
            std::abort();
    });
    const Times saveBase = measure(Runs, [&] {
        if (!bench::writeRawSynced(raw, bytes.get(), size))
            std::abort();
    });
    Case("catalog_save", items, save, "write and fsync of the same bytes", saveBase).add("bytes", size).print();

    // A catalog with a second hard link is written in place, after a backup
    // copy of the old file in the state directory.
    const std::string link = (dir / "link.qly").string();
    const std::string state = (dir / "state").string();
    std::filesystem::create_hard_link(file, link);
    const Times inPlace = measure(Runs, [&] {
        if (!WriteCatalog(source, file, state))
            std::abort();
    });
    std::filesystem::remove(link);
    Case("catalog_save_in_place", items, inPlace, "write and fsync of the same bytes", saveBase).add("bytes", size).print();
    std::filesystem::remove(raw);

    // From the page cache: the file was just written and has been read before the first run.
    const Times openBase = measure(Runs, [&] {
        if (bench::readRaw(file, bytes.get(), size) != size)
            std::abort();
    });
    auto openCase = [&](const char* name, const CatalogReadPlan& plan) {
        std::unique_ptr<CatalogTree> loaded;
        std::size_t before = 0, memory = 0;
        const Times open = measure(
            Runs,
            [&] {
                if (!ReadCatalog(file, *loaded, plan).ok() || loaded->ItemCount() != items)
                    std::abort();
            },
            [&] {
                before = heapInUse();
                loaded = std::make_unique<CatalogTree>();
            },
            [&] {
                memory = heapInUse() - before;
                loaded.reset();
            });
        Case(name, items, open, "read of the same file from the page cache", openBase)
            .add("threads_at_most", plan.threads ? plan.threads : WorkerThreads())
            .add("memory_bytes", memory)
            .add("file_bytes", size)
            .add("memory_to_file", double(memory) / double(size))
            .add("bytes_per_item", double(memory) / items)
            .print();
    };
    openCase("catalog_open", {});
    openCase("catalog_open_one_thread", {1, 0});

    // Its own case: the tree's destruction, beside a walk that visits each of its items once.
    std::unique_ptr<CatalogTree> loaded;
    auto load = [&] {
        loaded = std::make_unique<CatalogTree>();
        if (!ReadCatalog(file, *loaded).ok())
            std::abort();
    };
    const Times close = measure(Runs, [&] { loaded.reset(); }, load);
    load();
    const Times walk = measure(Runs, [&] {
        std::size_t sum = 0;
        for (CatalogNode* n = loaded->First(); n; n = loaded->Next(n))
            sum += n->Text().size();
        g_sink = sum;
    });
    Case("catalog_destroy", items, close, "depth-first walk of the same tree", walk).print();
    std::filesystem::remove(file);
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
    for (const int items : {10000, 100000, 1000000})
        run(dir, items);
    std::filesystem::remove_all(dir);
    return 0;
}
