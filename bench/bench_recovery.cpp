// The recovery copy of catalogs of 100,000 and 1,000,000 items, through the
// real window (offscreen): the longest the window thread is held while the
// copy is taken and written (gaps between ticks of a 1 ms timer), and the time
// from the first slice to the copy on disk, beside a save of the same tree on
// the window thread, which holds it for the whole write.
#include "BenchTiming.h"
#include "app/Application.h"
#include "app/MsgBox.h"
#include "app/Windows.h"
#include "catalog/CatalogFile.h"
#include "catalog/Document.h"
#include "catalog/Recovery.h"
#include "mainwin/Main.h"

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <string>

namespace {
// Folders of 100 files each, with texts of the sizes a real catalog has.
void fill(CatalogTree& tree, int items)
{
    std::int32_t folder = 0;
    for (int i = 0; i < items; ++i) {
        const std::string n = std::to_string(i);
        if (i % 101 == 0)
            folder = tree.AddChild(0, "Folder " + n, TNodeData{"A folder of letters and bills, " + n, 0, ""});
        else
            tree.AddChild(folder, "Letter to the bank about the account " + n + ".txt",
                          TNodeData{"Sent in spring; the answer came a month later.", 1,
                                    "/home/user/Documents/Correspondence/Bank/letter-" + n + ".txt"});
    }
}
} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QStandardPaths::setTestModeEnabled(true);
    TApplication app(argc, argv);
    QTemporaryDir dir;
    QDir::setCurrent(dir.path());
    MsgBoxScript::setScripted(true);
    QDir(DocumentRecovery::directory()).removeRecursively();
    CreateWindows();
    DocumentRecovery* recovery = DocumentRecovery::instance();

    for (const int items : {100000, 1000000}) {
        CatalogTree& tree = MainForm->Tree;
        fill(tree, items);
        const std::string saved = QDir(dir.path()).filePath(QStringLiteral("saved.qly")).toStdString();
        const double save = bench::best(3, [&] { WriteCatalog(tree, saved); });

        // Ticks every millisecond; the longest gap is the longest the window thread was held.
        QElapsedTimer clock;
        qint64 last = 0, longest = 0;
        QTimer ticks;
        ticks.setInterval(1);
        QObject::connect(&ticks, &QTimer::timeout, [&] {
            const qint64 now = clock.nsecsElapsed();
            if (last)
                longest = std::max(longest, now - last);
            last = now;
        });
        QEventLoop loop;
        bool ok = false;
        QObject::connect(recovery, &DocumentRecovery::copyWritten, &loop, [&](bool written) {
            ok = written;
            loop.quit();
        });
        // The copy starts once the changes have been quiet a few seconds.
        QTimer::singleShot(2900, [&] {
            clock.start();
            last = 0;
            ticks.start();
        });
        QElapsedTimer sinceChange;
        sinceChange.start();
        SetModified(true);
        loop.exec();
        ticks.stop();
        // The copy begins 3 s after the change.
        const double copy = double(sinceChange.nsecsElapsed()) / 1e9 - 3.0;
        std::printf("{\"figure\":\"recovery copy, longest hold of the window thread\",\"items\":%d,\"seconds\":%.4f,"
                    "\"baseline\":\"save on the window thread\",\"baseline_seconds\":%.4f,\"ratio\":%.4f,\"ok\":%s}\n",
                    items, double(longest) / 1e9, save, double(longest) / 1e9 / save, ok ? "true" : "false");
        std::printf("{\"figure\":\"recovery copy, changes quiet to copy on disk\",\"items\":%d,\"seconds\":%.4f,"
                    "\"baseline\":\"save on the window thread\",\"baseline_seconds\":%.4f,\"ratio\":%.3f,"
                    "\"peak_rss_bytes\":%lld}\n",
                    items, copy, save, copy / save, bench::peakRss());
        std::fflush(stdout);
        SetModified(false);
        MainForm->DisposeNodes();
        tree.Clear();
    }
    DestroyWindows();
    return 0;
}
