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

using bench::Case;
using bench::measure;
using bench::peakRss;
using bench::secondsOf;
using bench::Times;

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

constexpr int Runs = 5;

// The best time of each case, for the growth from one size to the next.
using Bests = std::map<std::string, double>;

Bests run(int n, const Bests& smaller, const Memory* tree, const Memory* flatMemory)
{
    Bests out;
    auto add = [&](const char* name, Times t, const char* baseline, Times b) {
        Case c(name, n, t, baseline, b);
        if (auto it = smaller.find(name); it != smaller.end() && it->second > 0)
            c.add("growth_from_a_tenth", t.best / it->second);
        if (tree && std::string_view(name) == "append_batched")
            c.add("bytes_per_item", double(tree->grownBytes) / n)
                .add("baseline_bytes_per_item", double(flatMemory->grownBytes) / n)
                .add("memory_ratio", flatMemory->grownBytes > 0 ? double(tree->grownBytes) / double(flatMemory->grownBytes) : 0.0)
                .add("tree_peak_rss_bytes", static_cast<long long>(tree->peakBytes));
        c.print();
        out[name] = t.best;
    };

    std::unique_ptr<CatalogTree> fresh;
    std::vector<Flat> scratch;
    std::unique_ptr<StringArena> scratchArena;
    const Times fillOwned = measure(Runs, [&] { fillFlat(scratch, n, nullptr); }, {}, [&] { std::vector<Flat>().swap(scratch); });
    const Times fillArena = measure(
        Runs, [&] { fillFlat(scratch, n, scratchArena.get()); }, [&] { scratchArena = std::make_unique<StringArena>(); },
        [&] {
            std::vector<Flat>().swap(scratch);
            scratchArena.reset();
        });
    std::vector<Flat> flat;
    StringArena flatArena;
    fillFlat(flat, n, &flatArena);
    const Times walk = measure(Runs, [&] { g_sink = walkFlat(flat); });

    auto newTree = [&] { fresh = std::make_unique<CatalogTree>(); };
    auto dropTree = [&] { fresh.reset(); };
    add("append_single_adds", measure(Runs, [&] { buildSingly(*fresh, n); }, newTree, dropTree), "vector_fill_owned_texts",
        fillOwned);
    add("append_batched", measure(Runs, [&] { buildBatched(*fresh, n); }, newTree, dropTree), "vector_fill_arena_texts",
        fillArena);

    CatalogTree t;
    buildBatched(t, n);
    add("item_lookup_all", measure(Runs, [&] {
            std::size_t s = 0;
            for (std::int32_t i = 1; i <= t.ItemCount(); ++i)
                s += t.Item(i).Text().size() + std::size_t(t.Item(i).Level());
            g_sink = s;
        }),
        "vector_walk", walk);
    add("walk_depth_first", measure(Runs, [&] {
            std::size_t s = 0;
            for (CatalogNode* c = t.First(); c; c = t.Next(c))
                s += c->Text().size() + std::size_t(c->Level());
            g_sink = s;
        }),
        "vector_walk", walk);
    add("index_of_all", measure(Runs, [&] {
            std::size_t s = 0;
            for (CatalogNode* c = t.First(); c; c = t.Next(c))
                s += std::size_t(t.Index(*c));
            g_sink = s;
        }),
        "vector_walk", walk);

    // 10,000 single adds into the first folder, against 10,000 inserts at
    // the front of the flat vector (what renumbering every item would cost),
    // timed on 20 of them.
    constexpr int Adds = 10000;
    constexpr int Sampled = 20;
    flat.reserve(flat.size() + std::size_t(Sampled) * (Runs + 1)); // time the moves, not a reallocation
    Times frontInserts = measure(Runs, [&] {
        for (int k = 0; k < Sampled; ++k)
            flat.insert(flat.begin() + 1, Flat{ShortString("new"), TNodeData{}, 2});
    });
    frontInserts.best *= Adds / Sampled;
    frontInserts.median *= Adds / Sampled;
    add("adds_into_first_folder_10000", measure(Runs, [&] {
            for (int k = 0; k < Adds; ++k)
                t.AddChild(1, "new " + std::to_string(k), TNodeData{"", 1, "/data/new/x"});
        }),
        "vector_front_insert_x10000_from_20", frontInserts);
    const std::int32_t mid = t.Index(*t.Root().Child(t.Root().ChildCount() / 2));
    add("adds_into_middle_folder_10000", measure(Runs, [&] {
            for (int k = 0; k < Adds; ++k)
                t.AddChild(mid, "mid " + std::to_string(k), TNodeData{"", 1, "/data/new/y"});
        }),
        "vector_front_insert_x10000_from_20", frontInserts);

    // Removing a top-level folder of 1,001 items near the top, and one in the
    // middle, each run a folder of its own; the destruction of the removed
    // branch is part of Remove.
    const Times flatErase = measure(Runs, [&] { flat.erase(flat.begin() + PerTop, flat.begin() + 2 * PerTop); });
    std::int32_t target = 0;
    add("remove_folder_near_top", measure(Runs, [&] { t.Remove(target); }, [&] { target = t.Index(*t.Root().Child(1)); }),
        "vector_erase_1001_near_front", flatErase);
    add("remove_folder_in_middle", measure(Runs, [&] { t.Remove(target); },
                                           [&] { target = t.Index(*t.Root().Child(t.Root().ChildCount() / 2 + 1)); }),
        "vector_erase_1001_near_front", flatErase);

    // Destruction, its own case: a whole tree against a whole vector of the same items.
    std::unique_ptr<StringArena> doomedArena;
    const Times flatDestroy = measure(
        Runs,
        [&] {
            std::vector<Flat>().swap(scratch);
            doomedArena.reset();
        },
        [&] {
            doomedArena = std::make_unique<StringArena>();
            fillFlat(scratch, n, doomedArena.get());
        });
    add("clear", measure(Runs, [&] { fresh->Clear(); }, [&] {
            newTree();
            buildBatched(*fresh, n);
        }, dropTree),
        "vector_destroy", flatDestroy);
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
    const Bests small = run(100000, {}, nullptr, nullptr);
    run(N, small, &tree, &flat);
    return 0;
}
