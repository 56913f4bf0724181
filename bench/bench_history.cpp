// Steps of the history on a catalog of 1,000,000 items, for branches of
// 1,000, 10,000 and 100,000 items: delete and its undo, a move of the branch
// to the end of the tree, and the undo of a drop of that many files. The
// cost must not follow the branch: each case's baseline is the same case
// with the smallest branch, so its ratio is the growth with the branch.
// Memory after delete and undo is compared with memory before.
// Then every other file deleted as one step (Remove missing: 500,000 items
// scattered over the tree), its undo and its redo, in one folder of 999,999
// files against 1,000 folders of 999: the cost must not follow the folder's size.
#include "BenchTiming.h"
#include "catalog/CatalogEditor.h"

#include <cstdio>
#include <functional>
#include <memory>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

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

} // namespace

int main()
{
    const int branches[] = {1000, 10000, 100000};
    const char* names[] = {"delete+undo", "move to the end", "undo of a drop"};
    bench::Times times[3][3] = {};
    long long rssBefore[3] = {}, rssAfter[3] = {};
    // One step is far below the clock's grain: each sample is the mean of many.
    auto sampled = [](const std::function<double()>& one) {
        std::vector<double> samples;
        for (int r = 0; r < Runs; ++r) {
            double sum = 0;
            for (int k = 0; k < Repeats; ++k)
                sum += one();
            samples.push_back(sum / Repeats);
        }
        return bench::summary(std::move(samples));
    };
    for (int b = 0; b < 3; ++b) {
        const int branch = branches[b];
        CatalogTree t;
        CatalogEditor ed(t);
        CatalogNode* top = build(t, branch);
        if (t.ItemCount() != Total) {
            std::fprintf(stderr, "built %d items\n", t.ItemCount());
            return 1;
        }
        rssBefore[b] = rss();
        times[0][b] = sampled([&] {
            return bench::secondsOf([&] {
                auto step = ed.Delete(*top);
                ed.Undo(*step);
            });
        });
        rssAfter[b] = rss();
        times[1][b] = sampled([&] {
            CatalogNode& root = t.Root();
            std::unique_ptr<EditStep> step;
            const double s = bench::secondsOf([&] { step = ed.Move(*top, root, root.ChildCount() - 1); });
            ed.Undo(*step);
            return s;
        });
        CatalogNode& inbox = *t.Root().Child(t.Root().ChildCount() - 1);
        auto drop = ed.Drop(inbox, files(branch, "d"));
        times[2][b] = sampled([&] {
            const double s = bench::secondsOf([&] { ed.Undo(*drop); });
            ed.Redo(*drop);
            return s;
        });
    }
    // Every other file at once, in 1,000 folders of 999 and in one folder.
    const char* scattered[] = {"delete every other file", "undo of that", "redo of that"};
    bench::Times many[2][3] = {};
    for (int layout = 0; layout < 2; ++layout) {
        CatalogTree t;
        CatalogEditor ed(t);
        const int folders = layout == 0 ? TopFolders : 1;
        for (int f = 0; f < folders; ++f) {
            const std::int32_t folder = t.AddChild(0, "folder " + std::to_string(f), t.MakeData(0, "", ""));
            t.AddChildren(folder, files(Total / folders - 1, "f"));
        }
        std::vector<CatalogNode*> every;
        for (CatalogNode* n = t.First(); n; n = t.Next(n))
            if (n->Data()->IsFile && n->Row() % 2 == 1)
                every.push_back(n);
        std::vector<double> samples[3];
        for (int r = 0; r < Runs; ++r) {
            std::unique_ptr<EditStep> step;
            samples[0].push_back(bench::secondsOf([&] { step = ed.DeleteMany(every, "Remove missing files"); }));
            samples[1].push_back(bench::secondsOf([&] { ed.Undo(*step); }));
            samples[2].push_back(bench::secondsOf([&] { ed.Redo(*step); }));
            ed.Undo(*step);
        }
        for (int c = 0; c < 3; ++c)
            many[layout][c] = bench::summary(samples[c]);
        if (layout == 1)
            for (int c = 0; c < 3; ++c)
                bench::Case(scattered[c], t.ItemCount(), many[1][c], "the same in 1,000 folders of 999 files", many[0][c])
                    .add("items_deleted", static_cast<long long>(every.size()))
                    .add("folders", folders)
                    .print();
    }

    // The baseline of each case is the same case with the smallest branch,
    // so the ratio is the growth with the branch's size.
    for (int c = 0; c < 3; ++c)
        for (int b = 0; b < 3; ++b) {
            bench::Case line(names[c], Total, times[c][b], "the same with a branch of 1,000 items", times[c][0]);
            line.add("branch", branches[b]);
            if (c == 0)
                line.add("rss_before_bytes", rssBefore[b])
                    .add("rss_after_bytes", rssAfter[b])
                    .add("rss_ratio", double(rssAfter[b]) / double(rssBefore[b]))
                    .add("history_steps", HistorySteps)
                    .add("history_items_bound", HistoryItems)
                    .add("history_node_bytes_bound", HistoryItems * static_cast<long long>(sizeof(CatalogNode)));
            line.print();
        }
    return 0;
}
