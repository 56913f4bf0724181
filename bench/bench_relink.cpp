// Locate on one missing file of a moved folder of many: the search for the
// others at the new place against a plain stat loop over the same paths in
// the same run, and the window thread's longest stall meanwhile (gaps
// between timer events), then with the answer Yes, the relink of them all,
// its undo and redo; and Relink folder on a folder holding every reference,
// with its look at the new folder before it offers to relink.
//   bench_relink [references]
#include "BenchTiming.h"
#include "StallMeter.h"

#include "app/Application.h"
#include "app/MsgBox.h"
#include "mainwin/Windows.h"
#include "catalog/QtText.h"
#include "catalog/Relink.h"
#include "mainwin/Main.h"
#include "mainwin/MissingMarks.h"
#include "mainwin/RelinkForm.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QUndoStack>

#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// A folder dN holds at most this many files, so 2,500 references make d0 and d1 full and d2 with
// 500.
constexpr int PerFolder = 1000;

// Runs the event loop on this thread until done returns true, so timers and posted calls go on
// meanwhile. There is no time limit: something those events bring about must make the condition
// true.
void waitFor(const std::function<bool()>& done)
{
    while (!done())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

// Answers the Locate dialog with path, as a user typing it.
void answerDialog(const QString& path)
{
    // The dialog opens only after this function returns and then runs its own event loop, so a
    // timer has to look for it. Call this before the click that opens the dialog.
    auto* poll = new QTimer(qApp);
    poll->setInterval(5);
    QObject::connect(poll, &QTimer::timeout, poll, [poll, path] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        poll->stop();
        // Deletion is deferred because this code runs inside the timer's own signal.
        poll->deleteLater();
        // Qt's own file dialog gives its name field this object name, so the lookup relies on that
        // dialog being the one shown.
        dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(path);
        // QFileDialog declares accept() protected, while QDialog has it public. The call is
        // virtual, so the file dialog's own version still runs.
        static_cast<QDialog*>(dialog)->accept();
    });
    poll->start();
}
} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    TApplication app(argc, argv);
    app.setQuitOnLastWindowClosed(false);
    MsgBoxScript::setScripted(true);
    const long n = argc > 1 ? std::atol(argv[1]) : 1000000;

    QTemporaryDir dir;
    const QString oldCwd = QDir::currentPath();
    QDir::setCurrent(dir.path());
    CreateWindows();
    const std::string root = PathBytes(dir.path());
    ::mkdir((root + "/old").c_str(), 0700);
    ::mkdir((root + "/new").c_str(), 0700);

    // Every reference's folder moved from old to new; the files are there.
    // One folder holds them all, for Relink folder.
    CatalogTree& tree = MainForm->Tree;
    const std::int32_t all = tree.AddChild(0, "all", tree.MakeData(0, "", ""));
    std::vector<std::string> newPaths;
    newPaths.reserve(static_cast<std::size_t>(n));
    std::int32_t first = 0;
    for (long f = 0; f * PerFolder < n; ++f) {
        const std::string sub = "/d" + std::to_string(f);
        ::mkdir((root + "/new" + sub).c_str(), 0700);
        const std::int32_t folder = tree.AddChild(all, "d" + std::to_string(f), tree.MakeData(0, "", ""));
        if (f == 0)
            first = folder;
        std::vector<CatalogTree::NewItem> items;
        for (long k = 0; k < PerFolder && f * PerFolder + k < n; ++k) {
            const std::string name = "file" + std::to_string(k) + ".jpg";
            std::string to = root + "/new" + sub + "/" + name;
            const int fd = ::open(to.c_str(), O_CREAT | O_WRONLY, 0600);
            if (fd >= 0)
                ::close(fd);
            items.push_back({tree.Intern(name), tree.MakeData(1, root + "/old" + sub + "/" + name, "")});
            newPaths.push_back(std::move(to));
        }
        tree.AddChildren(folder, std::move(items));
    }
    MainForm->ApplyEnabling(EnableEvent::NewCatalog);
    MainForm->Marks->check();
    waitFor([] { return !MainForm->Marks->checking(); });

    long found = 0;
    const bench::Times plain = bench::measure(bench::MinRuns, [&] {
        found = 0;
        struct stat st {};
        for (const std::string& p : newPaths)
            found += ::stat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode);
    });

    CatalogNode* located = tree.Item(first).Child(0);
    tree.SetExpanded(tree.Item(all), true);
    tree.SetExpanded(tree.Item(first), true);
    bench::StallMeter stalls;
    int steps = 0;
    // From the located file's relink (the file dialog has closed) to the
    // question, or to the others relinked.
    bool armed = false;
    QElapsedTimer took;
    QObject::connect(MainForm->UndoStack, &QUndoStack::indexChanged, MainForm, [&] {
        if (!armed)
            return;
        armed = false;
        took.start();
        stalls.reset();
        stalls.start();
    });
    // The longest stall from a step undone or redone, through the new check of the marks it starts.
    auto timedStep = [&](bool undo) {
        stalls.reset();
        stalls.start();
        bool done = false;
        QTimer::singleShot(0, MainForm, [&] {
            undo ? MainForm->UndoStack->undo() : MainForm->UndoStack->redo();
            done = true;
        });
        waitFor([&] { return done; });
        QTimer::singleShot(20, MainForm, [] {});
        waitFor([] { return !MainForm->Marks->checking(); });
        stalls.stop();
        return static_cast<double>(stalls.longestNs()) / 1e6;
    };
    double undoStall = 0, redoStall = 0;
    auto locate = [&](bool yes) {
        MsgBoxScript::clear();
        MainForm->SelectNode(located);
        MainForm->OutlineClick();
        MsgBoxScript::setNextAnswer(yes ? MsgAnswer::Yes : MsgAnswer::No);
        answerDialog(PathString(newPaths.front()));
        armed = true;
        MainForm->IDM_LocateClick();
        waitFor([] { return !MainForm->RelinkSearching(); });
        stalls.stop();
        const double stall = static_cast<double>(stalls.longestNs()) / 1e6;
        const double seconds = static_cast<double>(took.nsecsElapsed()) / 1e9;
        const bool asked = MsgBoxScript::shown().size() == 1;
        steps = MainForm->UndoStack->count();
        if (yes && steps == 2) {
            undoStall = std::max(undoStall, timedStep(true));
            redoStall = std::max(redoStall, timedStep(false));
        }
        // Back as it was, and checked again, for the next run.
        while (MainForm->UndoStack->canUndo())
            MainForm->UndoStack->undo();
        MainForm->UndoStack->clear();
        MainForm->Marks->check();
        waitFor([] { return !MainForm->Marks->checking(); });
        return std::tuple{seconds, asked, stall};
    };

    std::vector<double> search, relinked;
    double searchStall = 0, relinkStall = 0;
    bool asked = true;
    for (int r = 0; r < bench::MinRuns; ++r) {
        const auto [s, a, stall] = locate(false);
        search.push_back(s);
        searchStall = std::max(searchStall, stall);
        asked = asked && a;
    }
    for (int r = 0; r < bench::MinRuns; ++r) {
        const auto [s, a, stall] = locate(true);
        relinked.push_back(s);
        relinkStall = std::max(relinkStall, stall);
        asked = asked && a;
    }
    bench::Case("relink_search_others", n, bench::summary(search), "stat_loop", plain)
        .add("threads", std::thread::hardware_concurrency())
        .add("longest_stall_ms", searchStall)
        .add("stall_bound_ms", 50)
        .add("asked", asked ? 1 : 0)
        .add("found_by_stat", static_cast<long long>(found))
        .print();
    bench::Case("relink_search_and_relink_all", n, bench::summary(relinked), "stat_loop", plain)
        .add("longest_stall_ms", relinkStall)
        .add("stall_bound_ms", 50)
        .add("undo_steps", steps)
        .add("undo_longest_stall_ms", undoStall)
        .add("redo_longest_stall_ms", redoStall)
        .print();

    // Relink folder on the folder of all: from opening the dialog to the
    // step done, the new place typed as a user would.
    const std::string newFolder = root + "/new";
    double openStall = 0, folderStall = 0;
    std::vector<double> folderRuns, lookRuns;
    // What the step cannot do with less: every new path made once.
    std::vector<std::string> oldPaths;
    oldPaths.reserve(newPaths.size());
    for (const std::string& p : newPaths)
        oldPaths.push_back(root + "/old" + p.substr(root.size() + 4));
    long mapped = 0;
    const bench::Times mapping = bench::measure(bench::MinRuns, [&] {
        mapped = 0;
        for (const std::string& p : oldPaths)
            mapped += MapPath(p, root + "/old", newFolder).has_value();
    });
    for (int r = 0; r < bench::MinRuns; ++r) {
        MainForm->SelectNode(&tree.Item(all));
        MainForm->OutlineClick();
        bool ok = false;
        QElapsedTimer looking;
        auto* poll = new QTimer(qApp);
        poll->setInterval(5);
        QObject::connect(poll, &QTimer::timeout, poll, [&, poll] {
            auto* form = qobject_cast<TRelinkForm*>(QApplication::activeModalWidget());
            if (!form)
                return;
            openStall = std::max(openStall, static_cast<double>(stalls.longestNs()) / 1e6);
            if (form->ToEdit->text().isEmpty()) {
                form->ToEdit->setText(PathString(newFolder));
                form->UpdatePreview();
                looking.start();
            }
            if (!form->OkBitBtn->isEnabled())
                return;
            // Relink is offered once the new folder has been looked at.
            lookRuns.push_back(static_cast<double>(looking.nsecsElapsed()) / 1e9);
            poll->stop();
            poll->deleteLater();
            stalls.reset();
            took.start();
            form->OkBitBtn->click();
            ok = true;
        });
        poll->start();
        stalls.reset();
        stalls.start();
        QTimer::singleShot(0, MainForm, [] { MainForm->IDM_RelinkClick(); });
        waitFor([&] { return ok && !QApplication::activeModalWidget(); });
        stalls.stop();
        folderRuns.push_back(static_cast<double>(took.nsecsElapsed()) / 1e9);
        folderStall = std::max(folderStall, static_cast<double>(stalls.longestNs()) / 1e6);
        steps = MainForm->UndoStack->count();
        while (MainForm->UndoStack->canUndo())
            MainForm->UndoStack->undo();
        MainForm->UndoStack->clear();
        MainForm->Marks->check();
        waitFor([] { return !MainForm->Marks->checking(); });
    }
    bench::Case("relink_folder_look", n, bench::summary(lookRuns), "stat_loop", plain)
        .add("open_longest_stall_ms", openStall)
        .add("stall_bound_ms", 50)
        .print();
    bench::Case("relink_folder_of_all", n, bench::summary(folderRuns), "map_paths_loop", mapping)
        .add("open_longest_stall_ms", openStall)
        .add("relink_longest_stall_ms", folderStall)
        .add("stall_bound_ms", 50)
        .add("undo_steps", steps)
        .add("mapped", static_cast<long long>(mapped))
        .print();

    DestroyWindows();
    QDir::setCurrent(oldCwd);
    return 0;
}
