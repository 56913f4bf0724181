// The missing-file check of a catalog of a million file references, half of
// them missing, in a directory tree made here: against a plain stat loop over
// the same paths in the same run, and the window thread's longest stall
// while the marks come in (gaps between timer events). Then Remove missing:
// the half that is missing deleted as one step, undone and done again, against
// one walk over every item of the tree. Last, Next and Previous missing and
// the list Remove missing asks for, on a million references with the one
// missing file at the far end and with none missing: the window thread's
// longest stall while each runs.
//   bench_filecheck [references]
#include "BenchTiming.h"
#include "StallMeter.h"

#include "catalog/CatalogEditor.h"
#include "catalog/CatalogSearch.h"
#include "catalog/CatalogTree.h"
#include "mainwin/MissingMarks.h"
#include "mainwin/OutlineModel.h"
#include "shell/FileCheck.h"

#include <QApplication>
#include <QEventLoop>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <utility>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
constexpr int PerFolder = 1000;

// Until the marks' check (of all or of some branches) has ended.
void settleMarks(MissingMarks& marks)
{
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (!marks.checking())
            loop.quit();
    });
    poll.start(1);
    loop.exec();
}
} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const long n = argc > 1 ? std::atol(argv[1]) : 1000000;

    std::string pattern = (std::filesystem::temp_directory_path() / "qly-bench-check-XXXXXX").string();
    const char* top = ::mkdtemp(pattern.data());
    if (!top) {
        std::perror("mkdtemp");
        return 1;
    }
    const std::string root = top;

    // Every other reference names a file that exists.
    CatalogTree tree;
    std::vector<std::string> paths;
    paths.reserve(static_cast<std::size_t>(n));
    for (long f = 0; f * PerFolder < n; ++f) {
        const std::string dir = root + "/d" + std::to_string(f);
        ::mkdir(dir.c_str(), 0700);
        const std::int32_t folder = tree.AddChild(0, "d" + std::to_string(f), tree.MakeData(0, "", ""));
        std::vector<CatalogTree::NewItem> items;
        for (long k = 0; k < PerFolder && f * PerFolder + k < n; ++k) {
            std::string p = dir + "/file" + std::to_string(k) + ".jpg";
            if (k % 2 == 0) {
                const int fd = ::open(p.c_str(), O_CREAT | O_WRONLY, 0600);
                if (fd >= 0)
                    ::close(fd);
            }
            items.push_back({tree.Intern("file" + std::to_string(k) + ".jpg"), tree.MakeData(1, p, "")});
            paths.push_back(std::move(p));
        }
        tree.AddChildren(folder, std::move(items));
    }

    long found = 0;
    const bench::Times plain = bench::measure(bench::MinRuns, [&] {
        found = 0;
        struct stat st {};
        for (const std::string& p : paths)
            found += ::stat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode);
    });

    // The worker alone, from the snapshot on.
    FileCheck check;
    const bench::Times workers = bench::measure(bench::MinRuns, [&] {
        PathSnapshot snap;
        for (const std::string& p : paths)
            snap.add(p);
        QEventLoop loop;
        QObject::connect(&check, &FileCheck::finished, &loop, &QEventLoop::quit);
        check.start(std::move(snap));
        loop.exec();
    });
    bench::Case("check_workers", n, workers, "stat_loop", plain)
        .add("threads", std::thread::hardware_concurrency())
        .print();

    // The whole check as the window runs it: snapshot of the tree, results applied as marks.
    OutlineModel model(tree);
    MissingMarks marks(tree, model);
    model.setMarks(&marks);
    bench::StallMeter stalls;
    const bench::Times window = bench::measure(bench::MinRuns, [&] {
        QEventLoop loop;
        QObject::connect(&marks, &MissingMarks::progressChanged, &loop, [&] {
            if (!marks.checking())
                loop.quit();
        });
        stalls.start();
        // The snapshot is taken on the window thread too: it counts in the stall.
        QTimer::singleShot(5, &marks, [&] { marks.check(); });
        loop.exec();
        stalls.stop();
    });
    bench::Case("check_with_marks", n, window, "stat_loop", plain)
        .add("threads", std::thread::hardware_concurrency())
        .add("longest_stall_ms", static_cast<double>(stalls.longestNs()) / 1e6)
        .add("stall_bound_ms", 50)
        .add("missing", static_cast<long long>(marks.missing()))
        .add("found_by_stat", static_cast<long long>(found))
        .print();

    // The longest stall of the window thread while call runs in one of its events.
    auto stallOf = [](const std::function<void()>& call) {
        bench::StallMeter meter;
        QEventLoop loop;
        meter.start();
        QTimer::singleShot(3, [&] { call(); });
        QTimer::singleShot(25, &loop, &QEventLoop::quit);
        loop.exec();
        meter.stop();
        return static_cast<double>(meter.longestNs()) / 1e9;
    };
    // Remove missing, as the window runs it: the missing ones found, taken out
    // as one step (the model and the marks following), put back and taken out again.
    CatalogEditor editor(tree);
    long long walked = 0;
    const bench::Times walk = bench::measure(bench::MinRuns, [&] {
        walked = 0;
        for (CatalogNode* x = tree.First(); x; x = tree.Next(x))
            walked += x->Data() ? 1 : 0;
    });
    const long long missing = marks.missing();
    std::vector<CatalogNode*> gone;
    const bench::Times finding = bench::measure(bench::MinRuns, [&] { gone = marks.allMissing(); });
    auto settle = [&] { settleMarks(marks); };
    std::vector<double> del, undo, redo;
    for (int r = 0; r < bench::MinRuns; ++r) {
        std::unique_ptr<EditStep> step;
        del.push_back(bench::secondsOf([&] { step = editor.DeleteMany(gone, "Remove missing files"); }));
        undo.push_back(bench::secondsOf([&] { editor.Undo(*step); }));
        settle(); // the restored ones are looked up again
        redo.push_back(bench::secondsOf([&] { editor.Redo(*step); }));
        editor.Undo(*step);
        settle();
        gone = marks.allMissing();
    }
    const bool same = tree.ItemCount() == n + (n + PerFolder - 1) / PerFolder && marks.missing() == missing;
    bench::Case("remove_missing_find", n, finding, "walk_all_items", walk).add("missing", missing).print();
    // Next and Previous missing with half of them missing, from the first item and from the last.
    for (const bool backwards : {false, true}) {
        for (CatalogNode* from : {tree.First(), LastItem(tree)}) {
            std::vector<double> held;
            for (int r = 0; r < bench::MinRuns; ++r)
                held.push_back(stallOf([&] { marks.nextMissing(from, backwards); }));
            const bench::Times t = bench::summary(held);
            const std::string name = std::string(backwards ? "previous" : "next") + "_missing_from_" +
                                     (from == tree.First() ? "first" : "last") + "_half_missing";
            bench::Case(name, n, t, "walk_all_items", walk)
                .add("longest_stall_ms", t.best * 1e3)
                .add("median_longest_stall_ms", t.median * 1e3)
                .add("missing", missing)
                .print();
        }
    }
    for (auto [name, samples] : {std::pair{"remove_missing_delete", &del}, std::pair{"remove_missing_undo", &undo},
                                 std::pair{"remove_missing_redo", &redo}})
        bench::Case(name, n, bench::summary(*samples), "walk_all_items", walk)
            .add("missing", missing)
            .add("items", walked)
            .add("restored_exactly", same ? 1 : 0)
            .print();

    // Navigation: every reference names one file that is there, but the last.
    auto farTree = [&](CatalogTree& t, bool lastMissing) {
        const std::string there = root + "/d0/file0.jpg";
        for (long f = 0; f * PerFolder < n; ++f) {
            const std::int32_t folder = t.AddChild(0, "d" + std::to_string(f), t.MakeData(0, "", ""));
            std::vector<CatalogTree::NewItem> items;
            for (long k = 0; k < PerFolder && f * PerFolder + k < n; ++k) {
                const bool last = f * PerFolder + k == n - 1;
                items.push_back({t.Intern("file" + std::to_string(k) + ".jpg"),
                                 t.MakeData(1, last && lastMissing ? root + "/gone.jpg" : there, "")});
            }
            t.AddChildren(folder, std::move(items));
        }
    };
    for (const bool lastMissing : {true, false}) {
        CatalogTree far;
        farTree(far, lastMissing);
        OutlineModel farModel(far);
        MissingMarks farMarks(far, farModel);
        farModel.setMarks(&farMarks);
        farMarks.check();
        settleMarks(farMarks);
        const bench::Times farWalk = bench::measure(bench::MinRuns, [&] {
            walked = 0;
            for (CatalogNode* x = far.First(); x; x = far.Next(x))
                walked += x->Data() ? 1 : 0;
        });
        CatalogNode* first = far.First();
        struct Step {
            const char* name;
            std::function<void()> call;
        };
        CatalogNode* reached = nullptr;
        std::size_t listed = 0;
        const std::vector<Step> steps = {
            {"next_missing_from_first", [&] { reached = farMarks.nextMissing(first, false); }},
            {"previous_missing_from_first", [&] { reached = farMarks.nextMissing(first, true); }},
            {"all_missing", [&] { listed = farMarks.allMissing().size(); }},
        };
        for (const Step& s : steps) {
            std::vector<double> held;
            for (int r = 0; r < bench::MinRuns; ++r)
                held.push_back(stallOf(s.call));
            const bench::Times t = bench::summary(held);
            const std::string name = std::string(s.name) + (lastMissing ? "_one_at_far_end" : "_none");
            bench::Case(name, n, t, "walk_all_items", farWalk)
                .add("longest_stall_ms", t.best * 1e3)
                .add("median_longest_stall_ms", t.median * 1e3)
                .add("missing", static_cast<long long>(farMarks.missing()))
                .add("reached_last", reached && reached == LastItem(far) ? 1 : 0)
                .add("listed", static_cast<long long>(listed))
                .print();
        }
    }

    std::error_code ec;
    std::filesystem::remove_all(root, ec);
    return 0;
}
