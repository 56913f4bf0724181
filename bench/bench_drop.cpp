// Dropping 10,000 files into a folder of a catalog of a million items, through
// the main window's real event path: the drop handler, the tree, the model and
// the view, until the view has laid out and painted the result.
//
// Baseline, in the same run: what any handler of that drop must do anyway,
// reading the uri-list and looking up each file's name on disk.
#include "BenchTiming.h"
#include "app/Application.h"
#include "app/MsgBox.h"
#include "catalog/QtText.h"
#include "mainwin/Main.h"
#include "mainwin/Outline.h"
#include "shell/ShellServices.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QTemporaryDir>
#include <QUrl>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <vector>

namespace {
constexpr int Folders = 1000;
constexpr int PerFolder = 999; // with the folders themselves: 1,000,000 items
constexpr int Dropped = 10000;
constexpr int Rounds = 5;
constexpr int Target = Folders / 2;

// A fresh catalog of a million items in the main window, Target's folder current.
CatalogNode* loadCatalog(bool expanded)
{
    CatalogTree built;
    std::vector<CatalogTree::NewItem> files;
    for (int f = 0; f < Folders; ++f) {
        const std::int32_t folder = built.AddChild(0, "folder " + std::to_string(f), TNodeData{});
        files.clear();
        for (int k = 0; k < PerFolder; ++k)
            files.push_back({ShortString("file " + std::to_string(k)), TNodeData{"", 1, "/data/file"}});
        built.AddChildren(folder, std::move(files));
        files = {};
    }
    MainForm->Tree.ReplaceWith(built);
    CatalogNode* target = MainForm->Tree.Root().Child(Target);
    if (expanded)
        MainForm->Outline->expand(MainForm->IndexOf(target));
    MainForm->SelectNode(target);
    MainForm->OutlineClick();
    QCoreApplication::processEvents();
    return target;
}

void dropOnce(const QMimeData& mime)
{
    QWidget* viewport = MainForm->Outline->viewport();
    const Qt::DropActions offered = Qt::CopyAction | Qt::MoveAction | Qt::LinkAction;
    QDragEnterEvent enter(QPoint(5, 5), offered, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &enter);
    QDropEvent drop(QPoint(5, 5), offered, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &drop);
    QCoreApplication::processEvents(); // the view's delayed layout
    viewport->repaint();
    if (!drop.isAccepted())
        std::fprintf(stderr, "drop refused\n");
}

void readNames(const QMimeData& mime)
{
    std::size_t total = 0;
    for (const QUrl& url : mime.urls())
        if (auto name = Shell().longName(PathBytes(url.toLocalFile())))
            total += name->size();
    if (total == 0)
        std::fprintf(stderr, "no names read\n");
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    TApplication app(argc, argv);
    MsgBoxScript::setScripted(true);

    QTemporaryDir dir;
    QList<QUrl> urls;
    for (int k = 0; k < Dropped; ++k) {
        const QString path = dir.filePath(QStringLiteral("dropped %1.txt").arg(k));
        std::ofstream(PathBytes(path)) << "x";
        urls << QUrl::fromLocalFile(path);
    }
    QMimeData mime;
    mime.setUrls(urls);

    MainForm = new TMainForm();
    MainForm->resize(800, 600);
    MainForm->show();
    MainForm->ApplyEnabling(EnableEvent::NewCatalog);

    for (const bool expanded : {false, true}) {
        CatalogNode* target = nullptr;
        const bench::Times drops = bench::measure(
            Rounds, [&] { dropOnce(mime); }, [&] { target = loadCatalog(expanded); },
            [&] {
                if (target->ChildCount() != PerFolder + Dropped)
                    std::fprintf(stderr, "folder holds %d items\n", target->ChildCount());
            });
        const bench::Times reads = bench::measure(Rounds, [&] { readNames(mime); });
        bench::Case(expanded ? "drop_10000_files_into_expanded_folder" : "drop_10000_files_into_collapsed_folder",
                    Folders * (PerFolder + 1), drops, "read the uri-list and look up each name", reads)
            .add("dropped", Dropped)
            .print();
    }
    delete MainForm;
    MainForm = nullptr;
    return 0;
}
