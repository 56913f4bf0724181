// The catalog tree at 100,000 and 1,000,000 items: building it, finding
// every item, adding and removing near the top and in the middle, memory.
// Each figure comes with a baseline measured in the same run on a plain
// std::vector of the same items, and the ratio to it.
#include "BenchTiming.h"
#include "catalog/CatalogTree.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

using bench::best;
using bench::peakRss;
using bench::secondsOf;

namespace {
volatile std::size_t g_sink; // keeps walks from being optimised away

// A catalog's shape: top-level folders of 10 subfolders with 99 files each.
constexpr int Subfolders = 10;
constexpr int FilesPerSub = 99;
constexpr int PerTop = 1 + Subfolders * (1 + FilesPerSub);

std::string fileName(int k) { return "file" + std::to_string(k) + ".txt"; }

// Built with one AddChildren batch per subfolder and texts in the tree's arena, as the catalog reader does.
void buildBatched(CatalogTree& t, int n)
{
    int k = 0;
    while (t.ItemCount() < n) {
        const std::int32_t top = t.AddChild(0, "Folder " + std::to_string(k), t.MakeData(0, "", "a folder"));
        for (int s = 0; s < Subfolders && t.ItemCount() < n; ++s) {
            const std::int32_t sub = t.AddChild(top, "Sub " + std::to_string(s), t.MakeData(0, "", ""));
            const int files = std::min(FilesPerSub, n - t.ItemCount());
            std::vector<CatalogTree::NewItem> items;
            items.reserve(std::size_t(files));
            for (int f = 0; f < files; ++f, ++k) {
                const std::string name = fileName(k);
                items.push_back({t.Intern(name), t.MakeData(1, "/data/documents/" + name, "")});
            }
            t.AddChildren(sub, std::move(items));
        }
    }
}

// Built one add at a time with texts of their own, as dropped files are.
void buildSingly(CatalogTree& t, int n)
{
    int k = 0;
    while (t.ItemCount() < n) {
        const std::int32_t top = t.AddChild(0, "Folder " + std::to_string(k), TNodeData{"a folder", 0, ""});
        for (int s = 0; s < Subfolders && t.ItemCount() < n; ++s) {
            const std::int32_t sub = t.AddChild(top, "Sub " + std::to_string(s), TNodeData{});
            for (int f = 0; f < FilesPerSub && t.ItemCount() < n; ++f, ++k) {
                const std::string name = fileName(k);
                t.AddChild(sub, name, TNodeData{"", 1, "/data/documents/" + name});
            }
        }
    }
}

// The baseline: the same items in one flat vector.
struct Flat {
    ShortString text;
    TNodeData data;
    int level;
};

void fillFlat(std::vector<Flat>& v, int n, StringArena* arena)
{
    v.reserve(std::size_t(n));
    for (int k = 0; k < n; ++k) {
        const std::string name = fileName(k);
        const std::string path = "/data/documents/" + name;
        if (arena)
            v.push_back({arena->store(name), TNodeData{{}, 1, arena->store(path)}, 3});
        else
            v.push_back({ShortString(name), TNodeData{{}, 1, ShortString(path)}, 3});
    }
}

std::size_t walkFlat(const std::vector<Flat>& v)
{
    std::size_t s = 0;
    for (const Flat& f : v)
        s += f.text.size() + std::size_t(f.level);
    return s;
}

// Resident memory grown by f, and the peak, measured in a child process of its own.
struct Memory {
    long grownBytes;
    long peakBytes;
};

long residentBytes()
{
    long pages = 0, resident = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(f);
    }
    return resident * sysconf(_SC_PAGESIZE);
}

Memory measureMemory(const std::function<std::shared_ptr<void>()>& make)
{
    int fds[2];
    if (pipe(fds) != 0)
        return {-1, -1};
    const pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        const long before = residentBytes();
        const std::shared_ptr<void> alive = make();
        Memory m{residentBytes() - before, 0};
        m.peakBytes = static_cast<long>(peakRss());
        [[maybe_unused]] auto w = write(fds[1], &m, sizeof m);
        _exit(0);
    }
    close(fds[1]);
    Memory m{-1, -1};
    if (read(fds[0], &m, sizeof m) != sizeof m)
        m = {-1, -1};
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    return m;
}

struct Figure {
    std::string name;
    int n;
    double seconds;
    std::string baseline;
    double baselineSeconds;
};

void print(const Figure& f)
{
    std::printf("{\"case\":\"%s\",\"n\":%d,\"seconds\":%.6f,\"baseline\":\"%s\",\"baseline_seconds\":%.6f,\"ratio\":%.4g}\n",
                f.name.c_str(), f.n, f.seconds, f.baseline.c_str(), f.baselineSeconds,
                f.baselineSeconds > 0 ? f.seconds / f.baselineSeconds : 0.0);
    std::fflush(stdout);
}

std::vector<Figure> run(int n)
{
    std::vector<Figure> out;
    auto add = [&](Figure f) {
        print(f);
        out.push_back(std::move(f));
    };

    std::vector<Flat> flat;
    const double fillOwned = best(3, [&] {
        std::vector<Flat> v;
        fillFlat(v, n, nullptr);
    });
    const double fillArena = best(3, [&] {
        std::vector<Flat> v;
        StringArena a;
        fillFlat(v, n, &a);
    });
    StringArena flatArena;
    fillFlat(flat, n, &flatArena);
    const double walk = best(5, [&] { g_sink = walkFlat(flat); });

    add({"append_single_adds", n, best(3, [&] {
             CatalogTree t;
             buildSingly(t, n);
         }),
         "vector_fill_owned_texts", fillOwned});
    add({"append_batched", n, best(3, [&] {
             CatalogTree t;
             buildBatched(t, n);
         }),
         "vector_fill_arena_texts", fillArena});

    CatalogTree t;
    buildBatched(t, n);
    add({"item_lookup_all", n, best(3, [&] {
             std::size_t s = 0;
             for (std::int32_t i = 1; i <= t.ItemCount(); ++i)
                 s += t.Item(i).Text().size() + std::size_t(t.Item(i).Level());
             g_sink = s;
         }),
         "vector_walk", walk});
    add({"walk_depth_first", n, best(3, [&] {
             std::size_t s = 0;
             for (CatalogNode* c = t.First(); c; c = t.Next(c))
                 s += c->Text().size() + std::size_t(c->Level());
             g_sink = s;
         }),
         "vector_walk", walk});
    add({"index_of_all", n, best(3, [&] {
             std::size_t s = 0;
             for (CatalogNode* c = t.First(); c; c = t.Next(c))
                 s += std::size_t(t.Index(*c));
             g_sink = s;
         }),
         "vector_walk", walk});

    // 10,000 single adds into the first folder, against 10,000 inserts at
    // the front of the flat vector (what renumbering every item would cost).
    constexpr int Adds = 10000;
    flat.reserve(flat.size() + 100); // time the moves, not a reallocation
    const double frontInsertsPerAdd = secondsOf([&] {
        for (int k = 0; k < 100; ++k)
            flat.insert(flat.begin() + 1, Flat{ShortString("new"), TNodeData{}, 2});
    }) / 100;
    add({"adds_into_first_folder_10000", n, secondsOf([&] {
             for (int k = 0; k < Adds; ++k)
                 t.AddChild(1, "new " + std::to_string(k), TNodeData{"", 1, "/data/new/x"});
         }),
         "vector_front_insert_x10000_from_100", frontInsertsPerAdd * Adds});
    const std::int32_t mid = t.Index(*t.Root().Child(t.Root().ChildCount() / 2));
    add({"adds_into_middle_folder_10000", n, secondsOf([&] {
             for (int k = 0; k < Adds; ++k)
                 t.AddChild(mid, "mid " + std::to_string(k), TNodeData{"", 1, "/data/new/y"});
         }),
         "vector_front_insert_x10000_from_100", frontInsertsPerAdd * Adds});

    // Removing the second top-level folder (1,001 items) ten times, each time near the top.
    constexpr int Removes = 10;
    const double flatErase = secondsOf([&] {
        for (int k = 0; k < Removes; ++k)
            flat.erase(flat.begin() + PerTop, flat.begin() + 2 * PerTop);
    });
    // The median of ten removals, each of a folder of its own.
    auto medianRemoval = [&](const std::function<CatalogNode*()>& pick) {
        std::vector<double> times;
        for (int k = 0; k < Removes; ++k) {
            const std::int32_t i = t.Index(*pick());
            times.push_back(secondsOf([&] { t.Remove(i); }));
        }
        std::sort(times.begin(), times.end());
        return times[Removes / 2];
    };
    add({"remove_folder_near_top", n, medianRemoval([&] { return t.Root().Child(1); }),
         "vector_erase_1001_near_front", flatErase / Removes});
    add({"remove_folder_in_middle", n, medianRemoval([&] { return t.Root().Child(t.Root().ChildCount() / 2 + 1); }),
         "vector_erase_1001_near_front", flatErase / Removes});

    add({"clear", n, secondsOf([&] { t.Clear(); }), "vector_walk", walk});
    return out;
}
} // namespace

int main()
{
    // First, while the heap is fresh: a child process grows it from there.
    constexpr int N = 1000000;
    const Memory tree = measureMemory([] {
        auto t = std::make_shared<CatalogTree>();
        buildBatched(*t, N);
        return std::shared_ptr<void>(t);
    });
    const Memory flat = measureMemory([] {
        struct Items {
            StringArena arena;
            std::vector<Flat> v;
        };
        auto items = std::make_shared<Items>();
        fillFlat(items->v, N, &items->arena);
        return std::shared_ptr<void>(items);
    });
    std::printf("{\"case\":\"memory_bytes_per_item\",\"n\":%d,\"bytes_per_item\":%.1f,\"peak_rss_bytes\":%ld,"
                "\"baseline\":\"vector_of_items\",\"baseline_bytes_per_item\":%.1f,\"baseline_peak_rss_bytes\":%ld,"
                "\"ratio\":%.2f}\n",
                N, double(tree.grownBytes) / N, tree.peakBytes, double(flat.grownBytes) / N, flat.peakBytes,
                flat.grownBytes > 0 ? double(tree.grownBytes) / double(flat.grownBytes) : 0.0);
    std::map<std::string, double> small;
    for (const Figure& f : run(100000))
        small[f.name] = f.seconds;
    for (const Figure& f : run(1000000))
        if (small[f.name] > 0)
            std::printf("{\"case\":\"%s\",\"growth\":\"100000 to 1000000\",\"factor\":%.2f}\n", f.name.c_str(),
                        f.seconds / small[f.name]);

    return 0;
}
