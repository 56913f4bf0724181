// The main window's commands on catalogs of 100,000 and 1,000,000 items,
// through the real window (offscreen): each figure runs until the view has
// laid out and painted the result. Where one makes sense, the baseline is
// the same work done on the model alone, in the same run.
#include "BenchTiming.h"
#include "StallMeter.h"
#include "app/Application.h"
#include "app/MsgBox.h"
#include "mainwin/Windows.h"
#include "catalog/CatalogFile.h"
#include "catalog/Document.h"
#include "catalog/Openf.h"
#include "catalog/QtText.h"
#include "catalog/Savef.h"
#include "mainwin/Main.h"
#include "mainwin/Outline.h"
#include "report/InfoFigures.h"
#include "report/Infof.h"
#include "report/ReportText.h"
#include "report/Reportf.h"

#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace {
constexpr int TopFolders = 100;
constexpr int BigAt = TopFolders / 2; // the top-level folder that holds a tenth of the catalog

// Texts of the sizes a real catalog has; folders a few levels deep, full of files.
struct Filler {
    std::mt19937 rng{12345u};
    std::string text(int lo, int hi)
    {
        std::string s(std::uniform_int_distribution<int>(lo, hi)(rng), ' ');
        for (char& c : s)
            c = "abcdefghijklmnopqrstuvwxyz ._-ABCDEFGH"[rng() % 38];
        return s;
    }
    // count items below the item at top, appended at the end of the tree.
    void branch(CatalogTree& tree, std::int32_t top, int count)
    {
        std::int32_t lastAt[5] = {top, 0, 0, 0, 0};
        int level = 1;
        for (int i = 0; i < count; ++i) {
            const unsigned roll = rng() % 100;
            const bool folder = roll < 8 && level < 4;
            if (roll >= 95 && level > 1)
                --level;
            TNodeData data{text(0, 200), std::uint8_t(folder ? 0 : 1),
                           folder ? std::string() : "/home/user/" + text(19, 109)};
            const std::int32_t at = tree.AddChild(lastAt[level - 1], text(10, 40), std::move(data));
            lastAt[level] = at;
            if (folder)
                ++level;
        }
    }
};

// A catalog file of n items; the big folder holds n / 10 items below it.
void writeCatalog(const std::string& file, int n)
{
    CatalogTree tree;
    Filler fill;
    const int big = n / 10;
    const int rest = (n - big - TopFolders) / (TopFolders - 1);
    int made = 0;
    for (int t = 0; t < TopFolders; ++t) {
        const std::int32_t top = tree.AddChild(0, "folder " + fill.text(5, 20), TNodeData{fill.text(0, 80), 0, ""});
        const int count = t == BigAt ? big : t == TopFolders - 1 ? n - made - 1 : rest;
        fill.branch(tree, top, count);
        made += count + 1;
    }
    if (tree.ItemCount() != n || !WriteCatalog(tree, file))
        std::abort();
}

using bench::Case;
using bench::measure;
using bench::Times;
constexpr int Runs = 5;

// Until the view has caught up: its delayed layout, then a paint.
void settle()
{
    QCoreApplication::processEvents();
    MainForm->Outline->viewport()->repaint();
    QCoreApplication::processEvents();
}

// f, then until the view has caught up.
std::function<void()> inWindow(std::function<void()> f)
{
    return [f = std::move(f)] {
        f();
        settle();
    };
}

// The longest time the window thread went without handling an event while f ran.
double longestStall(const std::function<void()>& f)
{
    bench::StallMeter meter;
    meter.start();
    f();
    QCoreApplication::processEvents();
    meter.stop();
    return double(meter.longestNs()) / 1e9;
}

// The longest stall of each of a few runs of f: best and median.
Times stalls(const std::function<void()>& f)
{
    std::vector<double> samples;
    for (int r = 0; r < bench::MinRuns; ++r)
        samples.push_back(longestStall(f));
    return bench::summary(std::move(samples));
}

void key(int k, const QString& text = {})
{
    QKeyEvent press(QEvent::KeyPress, k, Qt::NoModifier, text);
    QApplication::sendEvent(MainForm->Outline, &press);
    QKeyEvent release(QEvent::KeyRelease, k, Qt::NoModifier, text);
    QApplication::sendEvent(MainForm->Outline, &release);
}

CatalogNode* bigFolder(CatalogTree& tree) { return tree.Root().Child(BigAt); }

void check(bool ok, const char* what)
{
    if (!ok) {
        std::fprintf(stderr, "%s\n", what);
        std::abort();
    }
}

// Walks top's branch: fn(node) for top and every item below it.
void eachInBranch(CatalogNode* top, const std::function<void(CatalogNode*)>& fn)
{
    fn(top);
    for (int r = 0; r < top->ChildCount(); ++r)
        eachInBranch(top->Child(r), fn);
}

int folderCount(CatalogNode* top)
{
    int count = 0;
    eachInBranch(top, [&](CatalogNode* n) { count += n->ChildCount() > 0; });
    return count;
}

// Folders of the branch expanded in the tree and in the view alike; any
// disagreement between the two fails the run.
int expandedFolders(CatalogNode* top)
{
    int count = 0;
    eachInBranch(top, [&](CatalogNode* n) {
        if (n->ChildCount() == 0)
            return;
        const bool inView = MainForm->Outline->isExpanded(MainForm->IndexOf(n));
        check(inView == n->Expanded(), "the view and the tree disagree on an expanded state");
        count += inView;
    });
    return count;
}

void openInWindow(const std::string& file)
{
    AutoOpening = true;
    LastFile = file;
    if (!OpenForm->OkBitBtnClick())
        std::abort();
    AutoOpening = false;
}

void readModel(const std::string& file, CatalogTree& into)
{
    into.Clear();
    if (!ReadCatalog(file, into).ok())
        std::abort();
}

void expandModelBranch(CatalogTree& tree, CatalogNode* top)
{
    for (CatalogNode* n = top; n && (n == top || n->Level() > top->Level()); n = tree.Next(n))
        if (n->ChildCount() > 0)
            tree.SetExpanded(*n, true);
}

// Runs f with a handler that closes the next modal dialog as soon as it shows.
void closingModal(const std::function<void()>& f)
{
    QTimer timer;
    timer.setInterval(0);
    QObject::connect(&timer, &QTimer::timeout, &timer, [&timer] {
        if (QWidget* w = QApplication::activeModalWidget()) {
            timer.stop();
            w->close();
        }
    });
    timer.start();
    f();
}

// Makes node the current row as a click would, and lets the view catch up.
void makeCurrent(CatalogNode* node)
{
    MainForm->SelectNode(node);
    MainForm->OutlineClick();
    settle();
}

void newInWindow()
{
    MainForm->DisposeNodes();
    MainForm->Tree.Clear();
    settle();
}

// The window's tree, its model and its view: everything the user sees, and
// beside it the same work on the model alone (a tree of its own), each case
// run at least five times from the same state.
void run(const QTemporaryDir& dir, int n)
{
    const std::string file = PathBytes(dir.filePath(QStringLiteral("bench %1.qly").arg(n)));
    const std::string saved = PathBytes(dir.filePath(QStringLiteral("saved %1.qly").arg(n)));
    const std::string copy = PathBytes(dir.filePath(QStringLiteral("copy %1.qly").arg(n)));
    const std::string reportFile = PathBytes(dir.filePath(QStringLiteral("report %1.txt").arg(n)));
    writeCatalog(file, n);
    CatalogTree model;
    CatalogTree& tree = MainForm->Tree;
    const std::string when = "22.12.2026 12:00:00";
    ReportOptions all;
    all.folders = all.files = all.location = all.comments = true;
    const int branch = n / 10 + 1;
    MainForm->show();

    std::vector<char> bytes(CatalogHeaderSize + CatalogRecordSize * static_cast<std::size_t>(n), 'x');
    const Times raw = measure(Runs, [&] { check(bench::readRaw(file, bytes.data(), bytes.size()) == bytes.size(), "the raw read fell short"); });
    const Times reader = measure(Runs, [&] { readModel(file, model); }, [&] { model.Clear(); });
    const Times open = measure(Runs, inWindow([&] { openInWindow(file); }), newInWindow);
    Case("open", n, open, "read of the same file from the page cache", raw)
        .add("reader_seconds", reader.best)
        .add("reader_ratio", reader.best / raw.best)
        .print();
    // Over a loaded catalog, whose destruction is part of the wait.
    const Times reopen = measure(Runs, inWindow([&] { openInWindow(file); }));
    Case("reopen_over_loaded", n, reopen, "read of the same file from the page cache", raw).print();
    // A big open and save run off the window thread; what is left on it is
    // handing the catalog over: the longest stall beside the whole wait.
    Case("open_longest_stall", n, stalls([&] { openInWindow(file); }), "the whole open over a loaded catalog", reopen).print();
    auto saveCopy = [&] { check(MainForm->WriteCatalogTo(copy).ok(), "the save failed"); };
    Case("save_longest_stall", n, stalls(saveCopy), "the whole save", measure(Runs, saveCopy)).print();

    const Times refresh = measure(Runs, inWindow([&] {
                                      MainForm->SelectNode(tree.Root().Child(TopFolders - 1));
                                      MainForm->OutlineClick();
                                  }),
                                  [&] { makeCurrent(tree.Root().Child(0)); });
    Case("selection_refresh", n, refresh, "SelectedIndex + FullPath", measure(Runs, [&] {
             model.SetCurrent(model.Root().Child(TopFolders - 1));
             const std::int32_t i = model.SelectedIndex();
             if (model.FullPath(model.Item(i)).empty())
                 std::abort();
         })).print();

    auto collapseBigInBoth = [&] {
        makeCurrent(bigFolder(tree));
        key(Qt::Key_Minus, QStringLiteral("-"));
        settle();
        model.SetExpanded(*bigFolder(model), false);
    };
    const Times star = measure(Runs, inWindow([&] { key(Qt::Key_Asterisk, QStringLiteral("*")); }), collapseBigInBoth);
    check(expandedFolders(bigFolder(tree)) == folderCount(bigFolder(tree)), "* left folders collapsed");
    Case("expand_branch_star", n, star, "SetExpanded on each folder of the branch",
         measure(Runs, [&] { expandModelBranch(model, bigFolder(model)); }, [&] { model.SetExpanded(*bigFolder(model), false); }))
        .add("branch", branch)
        .print();

    // Keys against making the same row current directly.
    // Rows are named by functions: a reopened catalog has nodes of its own.
    using Row = std::function<CatalogNode*()>;
    auto keyCase = [&](const char* name, int k, const Row& from, const Row& to) {
        const Times keyed = measure(Runs, inWindow([&] { key(k); }), [&] { makeCurrent(from()); });
        CatalogNode* reached = tree.Current();
        check(reached == to(), "the key did not reach its row");
        const Times direct = measure(Runs, inWindow([&] {
                                         MainForm->SelectNode(reached);
                                         MainForm->OutlineClick();
                                     }),
                                     [&] { makeCurrent(from()); });
        Case(name, n, keyed, "the same row made current directly", direct).print();
    };
    const Row first = [&] { return tree.Root().Child(0); };
    const Row lastTop = [&] { return tree.Root().Child(TopFolders - 1); };
    keyCase("key_end", Qt::Key_End, first, lastTop);
    keyCase("key_home", Qt::Key_Home, lastTop, first);
    keyCase("key_pagedown", Qt::Key_PageDown, first, [&] { return tree.Index(*tree.Current()) > 2 ? tree.Current() : nullptr; });

    const Times collapse = measure(Runs, inWindow([&] { key(Qt::Key_Minus, QStringLiteral("-")); }), [&] {
        makeCurrent(bigFolder(tree));
        key(Qt::Key_Asterisk, QStringLiteral("*"));
        settle();
    });
    check(expandedFolders(bigFolder(tree)) == 0, "collapse left folders expanded");
    Case("collapse_branch", n, collapse, "SetExpanded(false) on the branch",
         measure(Runs, [&] { model.SetExpanded(*bigFolder(model), false); }, [&] { expandModelBranch(model, bigFolder(model)); }))
        .add("branch", branch)
        .print();

    auto deleteCase = [&](const char* name, bool expanded) {
        int before = 0;
        const Times del = measure(
            Runs, inWindow([&] {
                MsgBoxScript::setNextAnswer(MsgAnswer::Yes);
                MainForm->IDM_DeleteClick();
            }),
            [&] {
                openInWindow(file);
                if (expanded) {
                    makeCurrent(bigFolder(tree));
                    key(Qt::Key_Asterisk, QStringLiteral("*"));
                }
                makeCurrent(bigFolder(tree));
                before = tree.ItemCount();
            },
            [&] { check(tree.ItemCount() == before - branch, "the folder was not deleted"); });
        Case(name, n, del, "CatalogTree::Remove", measure(Runs, [&] { model.Remove(model.Index(*bigFolder(model))); },
                                                          [&] { readModel(file, model); }))
            .add("branch", branch)
            .print();
    };
    deleteCase("delete_collapsed_folder", false);
    deleteCase("delete_expanded_folder", true);

    // The catalog as the last delete left it, in the window and in the model.
    const Times save = measure(Runs, inWindow([&] { check(SaveForm->SaveFile(saved), "the save failed"); }));
    Case("save", tree.ItemCount(), save, "WriteCatalog",
         measure(Runs, [&] { check(bool(WriteCatalog(model, copy)), "the model's save failed"); }))
        .print();

    ReportForm->ReportEdit->setText(PathString(reportFile));
    for (QCheckBox* c : {ReportForm->FoldersCheckBox, ReportForm->FilesCheckBox, ReportForm->LocCheckBox,
                         ReportForm->CommCheckBox})
        c->setChecked(true);
    const Times rep = measure(Runs, inWindow([&] {
                                  ReportForm->ReportBitBtnClick();
                                  check(ReportDone, "the report failed");
                              }));
    Case("report", tree.ItemCount(), rep, "WriteReportFile", measure(Runs, [&] {
             check(bool(WriteReportFile(reportFile, model, CurrentFile, when, all)), "the model's report failed");
         })).print();

    const Times info = measure(Runs, inWindow([&] { closingModal([] { InfoForm->ShowModal(); }); }));
    Case("information", tree.ItemCount(), info, "CountItems",
         measure(Runs, [&] { check(CountItems(model).files > 0, "no files counted"); }))
        .print();

    // Destruction, its own case.
    const Times fresh = measure(Runs, inWindow([&] {
                                    MainForm->DisposeNodes();
                                    tree.Clear();
                                }),
                                [&] { openInWindow(file); });
    Case("new", n, fresh, "DisposeAll + Clear", measure(Runs, [&] {
             model.DisposeAll();
             model.Clear();
         }, [&] { readModel(file, model); })).print();

    // Every branch expanded: a million rows to lay out.
    auto expandAllButOne = [&] {
        for (int t = 0; t < TopFolders - 1; ++t) {
            MainForm->SelectNode(tree.Root().Child(t));
            key(Qt::Key_Asterisk, QStringLiteral("*"));
        }
    };
    const Times everything = measure(Runs, inWindow(expandAllButOne), [&] {
        openInWindow(file);
        settle();
    });
    Case("expand_every_branch_but_one", n, everything, "SetExpanded on each folder", measure(Runs, [&] {
             for (int t = 0; t < TopFolders - 1; ++t)
                 expandModelBranch(model, model.Root().Child(t));
         }, [&] { readModel(file, model); })).print();

    const Times lastStar = measure(Runs, inWindow([&] { key(Qt::Key_Asterisk, QStringLiteral("*")); }), [&] {
        makeCurrent(lastTop());
        key(Qt::Key_Minus, QStringLiteral("-"));
        settle();
    });
    Case("expand_branch_star_all_expanded", n, lastStar, "SetExpanded on each folder of the branch",
         measure(Runs, [&] { expandModelBranch(model, model.Root().Child(TopFolders - 1)); },
                 [&] { model.SetExpanded(*model.Root().Child(TopFolders - 1), false); }))
        .add("branch", lastTop()->ChildCount())
        .print();

    const Times collapseAll = measure(Runs, inWindow([&] { key(Qt::Key_Minus, QStringLiteral("-")); }), [&] {
        makeCurrent(bigFolder(tree));
        key(Qt::Key_Asterisk, QStringLiteral("*"));
        settle();
    });
    Case("collapse_branch_all_expanded", n, collapseAll, "SetExpanded(false) on the branch",
         measure(Runs, [&] { model.SetExpanded(*bigFolder(model), false); }, [&] { expandModelBranch(model, bigFolder(model)); }))
        .add("branch", branch)
        .print();
    makeCurrent(bigFolder(tree));
    key(Qt::Key_Asterisk, QStringLiteral("*"));
    settle();

    const Row lastItem = [&] { return &tree.Item(tree.ItemCount()); };
    keyCase("key_end_all_expanded", Qt::Key_End, first, lastItem);
    keyCase("key_pageup_all_expanded", Qt::Key_PageUp, lastItem, [&] { return tree.Current() != lastItem() ? tree.Current() : nullptr; });

    // Each run deletes another expanded folder near the top.
    int before = 0;
    const Times delAll = measure(
        Runs, inWindow([&] {
            MsgBoxScript::setNextAnswer(MsgAnswer::Yes);
            MainForm->IDM_DeleteClick();
        }),
        [&] {
            makeCurrent(tree.Root().Child(1));
            before = tree.ItemCount();
        },
        [&] { check(tree.ItemCount() < before, "the folder was not deleted"); });
    Case("delete_folder_all_expanded", n, delAll, "CatalogTree::Remove",
         measure(Runs, [&] { model.Remove(model.Index(*model.Root().Child(1))); }))
        .add("branch", (n - branch) / (TopFolders - 1))
        .print();

    int atExit = tree.ItemCount();
    const Times exit = measure(Runs, inWindow([&] { MainForm->IDM_ExitClick(); }), [&] {
        openInWindow(file);
        MainForm->show();
        expandAllButOne();
        settle();
        Modified = false;
        atExit = tree.ItemCount();
    });
    Case("exit_all_expanded", atExit, exit, "DisposeAll", measure(Runs, [&] { model.DisposeAll(); }, [&] {
             readModel(file, model);
         })).print();
    tree.Clear();
}
} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    TApplication app(argc, argv);
    app.setQuitOnLastWindowClosed(false);
    MsgBoxScript::setScripted(true);

    QTemporaryDir dir;
    const QString oldCwd = QDir::currentPath();
    QDir::setCurrent(dir.path()); // options and reports stay in the temporary directory
    CreateWindows();
    MainForm->resize(800, 600);
    // Sizes may be given, as item counts of at least 1,000; by default 100,000 and 1,000,000.
    std::vector<int> sizes;
    for (int a = 1; a < argc; ++a)
        if (const int n = std::atoi(argv[a]); n >= 1000)
            sizes.push_back(n);
    if (sizes.empty())
        sizes = {100000, 1000000};
    for (const int n : sizes)
        run(dir, n);
    DestroyWindows();
    QDir::setCurrent(oldCwd);
    return 0;
}
