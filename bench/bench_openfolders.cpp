// The open folders of a million-item catalog: keeping them (a walk of the
// shown rows on the window thread, before the write goes to a worker) and
// finding them again when the catalog opens. Baseline: a walk of every item
// of the same tree, in the same run.
#include "BenchTiming.h"
#include "catalog/CatalogTree.h"
#include "catalog/OpenFolders.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

using bench::Case;
using bench::measure;
using bench::Times;

namespace {
volatile std::size_t g_sink; // keeps the walks from being optimised away
constexpr std::size_t Limit = 1 << 20; // what the program keeps of a catalog at most

// Folders of 100 files each, ten folders to a group: one folder in ten items.
void build(CatalogTree& t, int n)
{
    for (int g = 0; t.ItemCount() < n; ++g) {
        const std::int32_t group = t.AddChild(0, "Group " + std::to_string(g), t.MakeData(0, "", ""));
        for (int f = 0; f < 10 && t.ItemCount() < n; ++f) {
            const std::int32_t folder = t.AddChild(group, "Folder " + std::to_string(f), t.MakeData(0, "", ""));
            std::vector<CatalogTree::NewItem> items;
            for (int k = 0; k < 100 && t.ItemCount() + int(items.size()) < n; ++k)
                items.push_back({t.Intern("file" + std::to_string(k) + ".txt"), t.MakeData(1, "/data/file.txt", "")});
            t.AddChildren(folder, std::move(items));
        }
    }
}

std::size_t walkAll(CatalogTree& t)
{
    std::size_t s = 0;
    for (CatalogNode* n = t.First(); n; n = t.Next(n))
        s += n->Text().view().size();
    return s;
}

void openAll(CatalogTree& t)
{
    for (CatalogNode* n = t.First(); n; n = t.Next(n))
        if (n->ChildCount() > 0)
            t.SetExpanded(*n, true);
}
} // namespace

int main(int argc, char** argv)
{
    const int n = argc > 1 ? std::atoi(argv[1]) : 1000000;
    constexpr int Runs = 5;
    CatalogTree tree;
    build(tree, n);
    openAll(tree);
    const Times walk = measure(Runs, [&] { g_sink = walkAll(tree); });

    std::string kept;
    const Times keep = measure(Runs, [&] { kept = EncodeOpenFolders(tree, Limit); });
    Case("keep_open_folders_all_open", n, keep, "walk_every_item", walk)
        .add("kept_bytes", kept.size())
        .add("limit_bytes", Limit)
        .print();

    CatalogTree again;
    build(again, n);
    std::size_t found = 0;
    const Times find = measure(Runs, [&] { found = DecodeOpenFolders(again, kept).size(); });
    Case("find_kept_folders", n, find, "walk_every_item", walk).add("folders_found", found).print();
    return 0;
}
