// The main window's commands on catalogs of 100,000 and 1,000,000 items,
// through the real window (offscreen): each figure runs until the view has
// laid out and painted the result. Where one makes sense, the baseline is
// the same work done on the model alone, in the same run.
#include "app/Application.h"
#include "app/MsgBox.h"
#include "app/Windows.h"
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

double seconds(const std::function<void()>& f)
{
    QElapsedTimer t;
    t.start();
    f();
    return t.nsecsElapsed() / 1e9;
}

// Until the view has caught up: its delayed layout, then a paint.
void settle()
{
    QCoreApplication::processEvents();
    MainForm->Outline->viewport()->repaint();
    QCoreApplication::processEvents();
}

double inWindow(const std::function<void()>& f)
{
    return seconds([&] {
        f();
        settle();
    });
}

void report(const char* name, int n, double s, const char* baseline = nullptr, double b = 0)
{
    if (baseline)
        std::printf("{\"case\":\"%s\",\"n\":%d,\"seconds\":%.6f,\"baseline\":\"%s\",\"baseline_seconds\":%.6f,"
                    "\"ratio\":%.4g}\n",
                    name, n, s, baseline, b, s / b);
    else
        std::printf("{\"case\":\"%s\",\"n\":%d,\"seconds\":%.6f,\"baseline\":null,\"ratio\":null}\n", name, n, s);
    std::fflush(stdout);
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

void expandBigInBoth(CatalogTree& model)
{
    makeCurrent(bigFolder(MainForm->Tree));
    key(Qt::Key_Asterisk, QStringLiteral("*"));
    settle();
    expandModelBranch(model, bigFolder(model));
}

void collapseBig(const char* name, int n, CatalogTree& model)
{
    makeCurrent(bigFolder(MainForm->Tree));
    const double s = inWindow([&] { key(Qt::Key_Minus, QStringLiteral("-")); });
    check(expandedFolders(bigFolder(MainForm->Tree)) == 0, "collapse left folders expanded");
    report(name, n / 10, s, "SetExpanded(false) on the branch",
           seconds([&] { model.SetExpanded(*bigFolder(model), false); }));
}

void deleteBig(const char* name, int n, CatalogTree& model)
{
    CatalogTree& tree = MainForm->Tree;
    makeCurrent(bigFolder(tree));
    const int before = tree.ItemCount();
    const double s = inWindow([&] {
        MsgBoxScript::setNextAnswer(MsgAnswer::Yes);
        MainForm->IDM_DeleteClick();
    });
    check(tree.ItemCount() == before - n / 10 - 1, "the folder was not deleted");
    report(name, n / 10, s, "CatalogTree::Remove", seconds([&] { model.Remove(model.Index(*bigFolder(model))); }));
}

void run(const QTemporaryDir& dir, int n)
{
    const std::string file = PathBytes(dir.filePath(QStringLiteral("bench %1.qly").arg(n)));
    const std::string saved = PathBytes(dir.filePath(QStringLiteral("saved %1.qly").arg(n)));
    const std::string copy = PathBytes(dir.filePath(QStringLiteral("copy %1.qly").arg(n)));
    const std::string reportFile = PathBytes(dir.filePath(QStringLiteral("report %1.txt").arg(n)));
    writeCatalog(file, n);
    CatalogTree model;
    const std::string when = "22.12.2026 12:00:00";
    ReportOptions all;
    all.folders = all.files = all.location = all.comments = true;

    MainForm->show();
    const double openModel = seconds([&] { readModel(file, model); });
    const double open = inWindow([&] { openInWindow(file); });
    report("open", n, open, "ReadCatalog", openModel);
    // Again, over the loaded catalog: the heap has been through a catalog of
    // this size once, so the pages are no longer touched for the first time.
    const double reopenModel = seconds([&] { readModel(file, model); });
    const double reopen = inWindow([&] { openInWindow(file); });
    report("reopen_over_loaded", n, reopen, "ReadCatalog", reopenModel);

    CatalogTree& tree = MainForm->Tree;
    CatalogNode* last = tree.Root().Child(TopFolders - 1);
    const double refresh = inWindow([&] {
        MainForm->SelectNode(last);
        MainForm->OutlineClick();
    });
    report("selection_refresh", n, refresh, "SelectedIndex + FullPath", seconds([&] {
               model.SetCurrent(model.Root().Child(TopFolders - 1));
               const std::int32_t i = model.SelectedIndex();
               if (model.FullPath(model.Item(i)).empty())
                   std::abort();
           }));

    makeCurrent(bigFolder(tree));
    const double star = inWindow([&] { key(Qt::Key_Asterisk, QStringLiteral("*")); });
    check(expandedFolders(bigFolder(tree)) == folderCount(bigFolder(tree)), "* left folders collapsed");
    report("expand_branch_star", n / 10, star, "SetExpanded on each folder of the branch",
           seconds([&] { expandModelBranch(model, bigFolder(model)); }));

    report("key_end", n, inWindow([&] { key(Qt::Key_End); }));
    check(tree.Current() == last, "End did not reach the last row");
    report("key_home", n, inWindow([&] { key(Qt::Key_Home); }));
    check(tree.SelectedIndex() == 1, "Home did not reach the first row");
    report("key_pagedown", n, inWindow([&] { key(Qt::Key_PageDown); }));
    check(tree.SelectedIndex() > 2, "PageDown did not move a page");

    collapseBig("collapse_branch", n, model);
    deleteBig("delete_collapsed_folder", n, model);
    openInWindow(file);
    readModel(file, model);
    expandBigInBoth(model);
    deleteBig("delete_expanded_folder", n, model);

    const double save = inWindow([&] {
        if (!SaveForm->SaveFile(saved)) // not over the catalog, which is opened again below
            std::abort();
    });
    report("save", tree.ItemCount(), save, "WriteCatalog", seconds([&] {
               if (!WriteCatalog(model, copy))
                   std::abort();
           }));

    ReportForm->ReportEdit->setText(PathString(reportFile));
    for (QCheckBox* c : {ReportForm->FoldersCheckBox, ReportForm->FilesCheckBox, ReportForm->LocCheckBox,
                         ReportForm->CommCheckBox})
        c->setChecked(true);
    const double rep = inWindow([&] { ReportForm->ReportBitBtnClick(); });
    if (!ReportDone)
        std::abort();
    report("report", tree.ItemCount(), rep, "WriteReportFile", seconds([&] {
               if (!WriteReportFile(reportFile, model, CurrentFile, when, all))
                   std::abort();
           }));

    const double info = inWindow([&] { closingModal([] { InfoForm->ShowModal(); }); });
    report("information", tree.ItemCount(), info, "CountItems", seconds([&] {
               if (CountItems(model).files == 0)
                   std::abort();
           }));

    const int left = tree.ItemCount();
    const double fresh = inWindow([&] {
        MainForm->DisposeNodes();
        tree.Clear();
    });
    report("new", left, fresh, "DisposeAll + Clear", seconds([&] {
               model.DisposeAll();
               model.Clear();
           }));

    // Every branch expanded: a million rows to lay out.
    openInWindow(file);
    readModel(file, model);
    settle();
    const double everything = inWindow([&] {
        for (int t = 0; t < TopFolders - 1; ++t) {
            MainForm->SelectNode(tree.Root().Child(t));
            key(Qt::Key_Asterisk, QStringLiteral("*"));
        }
    });
    report("expand_every_branch_but_one", n, everything, "SetExpanded on each folder", seconds([&] {
               for (int t = 0; t < TopFolders - 1; ++t)
                   expandModelBranch(model, model.Root().Child(t));
           }));
    makeCurrent(tree.Root().Child(TopFolders - 1)); // a new tree: last is gone
    const double lastStar = inWindow([&] { key(Qt::Key_Asterisk, QStringLiteral("*")); });
    report("expand_branch_star_all_expanded", n, lastStar, "SetExpanded on each folder of the branch",
           seconds([&] { expandModelBranch(model, model.Root().Child(TopFolders - 1)); }));
    collapseBig("collapse_branch_all_expanded", n, model);
    expandBigInBoth(model);
    report("key_end_all_expanded", n, inWindow([&] { key(Qt::Key_End); }));
    check(tree.SelectedIndex() == tree.ItemCount(), "End did not reach the last item");
    report("key_pageup_all_expanded", n, inWindow([&] { key(Qt::Key_PageUp); }));
    deleteBig("delete_folder_all_expanded", n, model);

    Modified = false;
    const int atExit = tree.ItemCount();
    const double exit = inWindow([&] { MainForm->IDM_ExitClick(); });
    report("exit_all_expanded", atExit, exit, "DisposeAll", seconds([&] { model.DisposeAll(); }));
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
