// Steps of the history on a catalog of 1,000,000 items, for branches of
// 1,000, 10,000 and 100,000 items: delete and its undo, a move of the branch
// to the end of the tree, and the undo of a drop of that many files. The
// cost must not follow the branch: each case's growth from the smallest
// branch to the largest is printed as a ratio. Memory after delete and undo
// is compared with memory before.
#include "BenchTiming.h"
#include "catalog/CatalogEditor.h"

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

using bench::best;

namespace {
constexpr int Total = 1000000;
constexpr int TopFolders = 1000;
constexpr int Runs = 7;
constexpr int Repeats = 200;
// The history's bound, as the main window sets it.
constexpr int HistorySteps = 100;
constexpr long long HistoryItems = 2000000;

// Resident memory now, in bytes.
long long rss()
{
    long long pages = 0, resident = 0;
    std::ifstream("/proc/self/statm") >> pages >> resident;
    return resident * sysconf(_SC_PAGESIZE);
}

std::vector<CatalogTree::NewItem> files(int n, const char* stem)
{
    std::vector<CatalogTree::NewItem> out;
    out.reserve(static_cast<std::size_t>(n));
    for (int k = 0; k < n; ++k)
        out.push_back({ShortString(stem + std::to_string(k)), TNodeData("", 1, "/data/" + std::to_string(k))});
    return out;
}

// Total items: a branch of `branch` items (a folder and its files) in the
// middle of the top level, an empty folder to drop into, and top-level
// folders of files making up the rest. Returns the branch's folder.
CatalogNode* build(CatalogTree& t, int branch)
{
    const int rest = Total - branch - 1;
    const int perTop = rest / TopFolders;
    CatalogNode* top = nullptr;
    for (int f = 0; f < TopFolders; ++f) {
        if (f == TopFolders / 2) {
            const std::int32_t b = t.AddChild(0, "branch", t.MakeData(0, "", "the moved branch"));
            t.AddChildren(b, files(branch - 1, "b"));
            top = &t.Item(b);
        }
        const int here = f == TopFolders - 1 ? rest - perTop * (TopFolders - 1) : perTop;
        const std::int32_t folder = t.AddChild(0, "folder " + std::to_string(f), t.MakeData(0, "", ""));
        t.AddChildren(folder, files(here - 1, "f"));
    }
    t.AddChild(0, "inbox", t.MakeData(0, "", ""));
    return top;
}

void line(const char* name, int branch, double seconds)
{
    std::printf("{\"case\":\"%s\",\"n\":%d,\"branch\":%d,\"seconds\":%.9f}\n", name, Total, branch, seconds);
}
} // namespace

int main()
{
    const int branches[] = {1000, 10000, 100000};
    const char* names[] = {"delete+undo", "move to the end", "undo of a drop"};
    double seconds[3][3] = {};
    for (int b = 0; b < 3; ++b) {
        const int branch = branches[b];
        CatalogTree t;
        CatalogEditor ed(t);
        CatalogNode* top = build(t, branch);
        if (t.ItemCount() != Total) {
            std::fprintf(stderr, "built %d items\n", t.ItemCount());
            return 1;
        }

        const long long before = rss();
        seconds[0][b] = best(Runs, [&] {
            for (int k = 0; k < Repeats; ++k) {
                auto step = ed.Delete(*top);
                ed.Undo(*step);
            }
        }) / Repeats;
        const long long after = rss();
        line(names[0], branch, seconds[0][b]);
        std::printf("{\"case\":\"memory after delete+undo\",\"n\":%d,\"branch\":%d,\"rss_before_bytes\":%lld,"
                    "\"rss_after_bytes\":%lld,\"ratio\":%.4f}\n",
                    Total, branch, before, after, double(after) / double(before));

        seconds[1][b] = 1e300;
        for (int r = 0; r < Runs; ++r) {
            CatalogNode& root = t.Root();
            double sum = 0;
            for (int k = 0; k < Repeats; ++k) {
                std::unique_ptr<EditStep> step;
                sum += bench::secondsOf([&] { step = ed.Move(*top, root, root.ChildCount() - 1); });
                ed.Undo(*step);
            }
            seconds[1][b] = std::min(seconds[1][b], sum / Repeats);
        }
        line(names[1], branch, seconds[1][b]);

        // Undone and redone many times: one undo is far below the clock's grain.
        CatalogNode& inbox = *t.Root().Child(t.Root().ChildCount() - 1);
        auto drop = ed.Drop(inbox, files(branch, "d"));
        seconds[2][b] = 1e300;
        for (int r = 0; r < Runs; ++r) {
            double sum = 0;
            for (int k = 0; k < Repeats; ++k) {
                sum += bench::secondsOf([&] { ed.Undo(*drop); });
                ed.Redo(*drop);
            }
            seconds[2][b] = std::min(seconds[2][b], sum / Repeats);
        }
        line(names[2], branch, seconds[2][b]);
    }
    for (int c = 0; c < 3; ++c)
        std::printf("{\"case\":\"%s growth\",\"n\":%d,\"from_branch\":%d,\"to_branch\":%d,\"ratio\":%.2f}\n", names[c],
                    Total, branches[0], branches[2], seconds[c][2] / seconds[c][0]);
    std::printf("{\"case\":\"history bound\",\"steps\":%d,\"items_held\":%lld,\"bytes_per_item\":%zu,"
                "\"node_bytes_held_at_most\":%lld}\n",
                HistorySteps, HistoryItems, sizeof(CatalogNode), HistoryItems * (long long)sizeof(CatalogNode));
    return 0;
}
