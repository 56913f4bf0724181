// The missing-file check of a catalog whose files are all missing, through
// the real window (offscreen): from the check's start to every mark applied,
// the window thread's longest stall meanwhile (gaps between ticks of a 1 ms
// timer), the time from a change made as the check starts to its first
// recovery copy on disk, and how long File, Information takes to open and
// close while the marks come in. The baselines: the check's workers alone on
// the same paths, and the same change's copy with no check running.
//   bench_missingwindow [references] [runs] [only this shape]
#include "BenchTiming.h"
#include "StallMeter.h"
#include "app/Application.h"
#include "app/MsgBox.h"
#include "mainwin/Windows.h"
#include "catalog/CatalogFile.h"
#include "catalog/Document.h"
#include "catalog/Recovery.h"
#include "mainwin/Main.h"
#include "mainwin/MissingMarks.h"
#include "mainwin/Outline.h"
#include "report/Infof.h"
#include "shell/FileCheck.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {
// Files, none of which is there: in folders of perFolder each, or all at
// the top level (perFolder 0).
void writeCatalog(const std::string& file, const std::string& gone, long n, int perFolder)
{
    CatalogTree tree;
    std::int32_t folder = 0;
    for (long i = 0; i < n; ++i) {
        const std::string k = std::to_string(i);
        if (perFolder > 0 && i % (perFolder + 1) == 0)
            folder = tree.AddChild(0, "Folder " + k, TNodeData{"Letters and bills " + k, 0, ""});
        else
            tree.AddChild(folder, "Letter " + k + ".txt", TNodeData{"", 1, gone + "/letter-" + k + ".txt"});
    }
    if (!WriteCatalog(tree, file))
        std::abort();
}

// Runs the event loop until done says so, or the time is up.
bool runUntil(const std::function<bool()>& done, int ms)
{
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > ms)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

// A change the user makes: a new description of the first item.
void change(int run)
{
    CatalogNode* first = MainForm->Tree.First();
    MainForm->Record(MainForm->Editor.Change(*first, std::nullopt, ShortString("changed " + std::to_string(run))));
}
} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QStandardPaths::setTestModeEnabled(true);
    TApplication app(argc, argv);
    const long n = argc > 1 ? std::atol(argv[1]) : 1000000;
    const int runs = argc > 2 ? std::atoi(argv[2]) : bench::MinRuns;
    const char* only = argc > 3 ? argv[3] : nullptr;
    QTemporaryDir dir;
    QDir::setCurrent(dir.path());
    MsgBoxScript::setScripted(true);
    QDir(DocumentRecovery::directory()).removeRecursively();
    CreateWindows();
    MainForm->resize(800, 600);
    MainForm->show();
    DocumentRecovery* recovery = DocumentRecovery::instance();
    MissingMarks& marks = *MainForm->Marks;

    const std::string gone = QDir(dir.path()).filePath(QStringLiteral("gone")).toStdString();
    const std::string file = QDir(dir.path()).filePath(QStringLiteral("all-missing.qly")).toStdString();
    // The same change's copy with no check running: the debounce, then taking and writing it.
    auto quietCopy = [&](int run) {
        bool copied = false;
        const QMetaObject::Connection written =
            QObject::connect(recovery, &DocumentRecovery::copyWritten, [&](bool) { copied = true; });
        QElapsedTimer since;
        since.start();
        change(run);
        const bool done = runUntil([&] { return copied; }, 600000);
        QObject::disconnect(written);
        SetModified(false);
        return done ? double(since.nsecsElapsed()) / 1e9 : -1.0;
    };

    struct Shape {
        const char* name;
        int perFolder;
        bool expanded;
    };
    for (const Shape& s : {Shape{"top_level", 0, false}, Shape{"in_folders_of_100", 100, false},
                           Shape{"in_folders_of_100_expanded", 100, true}}) {
        if (only && std::string(only) != s.name)
            continue;
        const int perFolder = s.perFolder;
        writeCatalog(file, gone, n, perFolder);
        const long files = perFolder == 0 ? n : n - (n + perFolder) / (perFolder + 1);
        const std::string shape = s.name;

        std::vector<double> checks, stalls, copies, infos, quietCopies;
        bool ok = true;
        long long missing = 0;
        for (int run = 0; run < runs; ++run) {
            if (!MainForm->LoadCatalog(file, file, TMainForm::LoadKind::Open))
                std::abort();
            if (s.expanded)
                for (int row = 0; row < MainForm->Tree.Root().ChildCount(); ++row)
                    MainForm->Outline->expand(MainForm->IndexOf(MainForm->Tree.Root().Child(row)));
            QCoreApplication::processEvents();
            MainForm->Outline->layOutNow();
            bench::StallMeter meter;
            bool copied = false;
            const QMetaObject::Connection written =
                QObject::connect(recovery, &DocumentRecovery::copyWritten, [&](bool w) {
                    ok = ok && w;
                    copied = true;
                });
            QElapsedTimer since;
            double copyAt = -1, infoTook = -1, checkAt = -1;
            meter.start();
            since.start();
            marks.check();
            change(run);
            // File, Information while the marks come in: from the command to the dialog closed again.
            QTimer::singleShot(500, [&] {
                QElapsedTimer t;
                t.start();
                QTimer closer;
                closer.setInterval(0);
                QObject::connect(&closer, &QTimer::timeout, &closer, [&] {
                    if (QWidget* w = QApplication::activeModalWidget()) {
                        closer.stop();
                        w->close();
                    }
                });
                closer.start();
                InfoForm->ShowModal();
                infoTook = double(t.nsecsElapsed()) / 1e9;
            });
            ok = runUntil(
                     [&] {
                         if (copied && copyAt < 0)
                             copyAt = double(since.nsecsElapsed()) / 1e9;
                         if (checkAt < 0 && !marks.checking())
                             checkAt = double(since.nsecsElapsed()) / 1e9;
                         return copyAt >= 0 && checkAt >= 0 && infoTook >= 0;
                     },
                     600000) &&
                 ok;
            meter.stop();
            QObject::disconnect(written);
            missing = marks.missing();
            ok = ok && missing == files;
            checks.push_back(checkAt);
            stalls.push_back(double(meter.longestNs()) / 1e9);
            copies.push_back(copyAt);
            infos.push_back(infoTook);
            recovery->waitIdle(60000);
            SetModified(false);
            quietCopies.push_back(quietCopy(runs + run));
        }

        // The workers alone over the same paths.
        PathSnapshot paths;
        for (CatalogNode* x = MainForm->Tree.First(); x; x = MainForm->Tree.Next(x))
            if (MissingMarks::isFile(x))
                paths.add(x->Data()->Path.view());
        FileCheck check;
        const bench::Times workers = bench::measure(bench::MinRuns, [&] {
            QEventLoop loop;
            QObject::connect(&check, &FileCheck::finished, &loop, &QEventLoop::quit);
            check.start(paths);
            loop.exec();
        });

        const bench::Times stall = bench::summary(stalls);
        bench::Case("all_missing_" + shape + "_check_to_marks", n, bench::summary(checks), "check_workers", workers)
            .add("files", static_cast<long long>(files))
            .add("missing", missing)
            .add("ok", ok ? 1 : 0)
            .print();
        bench::Case("all_missing_" + shape + "_longest_stall", n, stall, "stall_bound", bench::Times{0.05, 0.05})
            .add("longest_stall_ms", stall.best * 1e3)
            .add("median_longest_stall_ms", stall.median * 1e3)
            .print();
        bench::Case("all_missing_" + shape + "_change_to_recovery_copy", n, bench::summary(copies),
                    "change_to_copy_no_check", bench::summary(quietCopies))
            .print();
        bench::Case("all_missing_" + shape + "_information_open_and_close", n, bench::summary(infos), "stall_bound",
                    bench::Times{0.05, 0.05})
            .print();
        MainForm->DisposeNodes();
        MainForm->Tree.Clear();
    }
    DestroyWindows();
    return 0;
}
