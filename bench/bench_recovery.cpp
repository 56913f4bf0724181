// The recovery copy of catalogs of 100,000 and 1,000,000 items, through the
// real window (offscreen): the longest the window thread is held while the
// copy is taken and written (gaps between ticks of a 1 ms timer), and the time
// from the first slice to the copy on disk, beside a save of the same tree on
// the window thread, which holds it for the whole write. Then the recovery of
// such a copy at start-up: the longest hold of the window thread while it is
// read and handed over, beside a read on the window thread.
#include "BenchTiming.h"
#include "StallMeter.h"
#include "app/Application.h"
#include "app/MsgBox.h"
#include "mainwin/Windows.h"
#include "catalog/CatalogFile.h"
#include "catalog/Document.h"
#include "catalog/Recovery.h"
#include "mainwin/Main.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <string>
#include <vector>

#include <unistd.h>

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
        const bench::Times save = bench::measure(bench::MinRuns, [&] { WriteCatalog(tree, saved); });

        std::vector<double> holds, copies;
        bool ok = true;
        for (int run = 0; run < bench::MinRuns; ++run) {
            // The longest the window thread was held, from just before the copy starts.
            bench::StallMeter meter;
            bool metering = false;
            QEventLoop loop;
            QObject::connect(recovery, &DocumentRecovery::copyWritten, &loop, [&](bool written) {
                ok = ok && written;
                loop.quit();
            });
            // The copy starts once the changes have been quiet a few seconds.
            QTimer::singleShot(2900, [&] {
                meter.start();
                metering = true;
            });
            QElapsedTimer sinceChange;
            sinceChange.start();
            SetModified(true);
            loop.exec();
            if (metering)
                meter.stop();
            holds.push_back(double(meter.longestNs()) / 1e9);
            // The copy begins 3 s after the change.
            copies.push_back(double(sinceChange.nsecsElapsed()) / 1e9 - 3.0);
            SetModified(false);
        }
        bench::Case("recovery copy, longest hold of the window thread", items, bench::summary(holds),
                    "save on the window thread", save)
            .add("ok", ok ? 1 : 0)
            .print();
        bench::Case("recovery copy, changes quiet to copy on disk", items, bench::summary(copies),
                    "save on the window thread", save)
            .print();

        // The copy a killed run left, offered and taken at the next start.
        const std::string source = QDir(dir.path()).filePath(QStringLiteral("left.qly")).toStdString();
        ok = WriteCatalog(tree, source).ok();
        MainForm->DisposeNodes();
        tree.Clear();
        SetModified(false);
        const QString copy = DocumentRecovery::directory() + QStringLiteral("/bench-left");
        bench::StallMeter stalls;
        bool recovered = true;
        const bench::Times recover = bench::measure(
            bench::MinRuns,
            [&] {
                stalls.start();
                recovered = recovered && recovery->offerAtStartup();
                stalls.stop();
            },
            [&] {
                QDir().mkpath(DocumentRecovery::directory());
                QFile info(copy + QStringLiteral(".info"));
                ok = ok && ::link(source.c_str(), QFile::encodeName(copy + QStringLiteral(".qly")).constData()) == 0 &&
                     info.open(QIODevice::WriteOnly) &&
                     info.write("catalog=Untitled.qly\npath=\ndirectory=\ntime=" +
                                QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs).toLatin1() + '\n') > 0;
                info.close();
                MsgBoxScript::setNextAnswer(MsgAnswer::Yes);
            },
            [&] {
                recovered = recovered && MainForm->Tree.ItemCount() == items;
                SetModified(false); // the copy goes
                MainForm->DisposeNodes();
                tree.Clear();
            });
        CatalogTree read;
        const bench::Times onWindow = bench::measure(bench::MinRuns, [&] { ok = ReadCatalog(source, read).ok() && ok; },
                                                     {}, [&] { read.Clear(); });
        bench::Case("recovery at start-up, copy read and handed over", items, recover, "read on the window thread", onWindow)
            .add("longest_stall_ms", static_cast<double>(stalls.longestNs()) / 1e6)
            .add("ok", ok && recovered ? 1 : 0)
            .print();
        QFile::remove(QString::fromStdString(source));
    }
    DestroyWindows();
    return 0;
}
