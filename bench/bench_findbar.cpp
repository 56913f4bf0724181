// The find bar on a catalog of 1,000,000 items, through the real window
// (offscreen): the longest stall of the window thread (the largest gap
// between the ticks of a 1 ms timer) while the snapshot is built in slices,
// and while 10 characters are typed into the bar, one every 30 ms, each
// cancelling the search before it, until the last search's matches are shown.
// The baseline is one tick of the idle window thread, measured the same way.
// Then "Show only matches" on and off, against the shown set computed alone.
#include "BenchTiming.h"
#include "SearchCatalog.h"
#include "app/Application.h"
#include "app/MsgBox.h"
#include "app/Windows.h"
#include "catalog/CatalogSearch.h"
#include "mainwin/FindBar.h"
#include "mainwin/Main.h"
#include "mainwin/Outline.h"
#include "mainwin/OutlineModel.h"

#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTimer>

#include <string>

namespace {
constexpr int Items = 1'000'000;


// The largest gap between ticks of a 1 ms timer while until() is false.
double longestGap(const std::function<bool()>& until, double& total)
{
    QElapsedTimer clock;
    clock.start();
    qint64 last = clock.nsecsElapsed(), worst = 0;
    QTimer tick;
    tick.setInterval(1);
    QObject::connect(&tick, &QTimer::timeout, &tick, [&] {
        const qint64 now = clock.nsecsElapsed();
        worst = std::max(worst, now - last);
        last = now;
    });
    tick.start();
    while (!until())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    QCoreApplication::processEvents();
    total = double(clock.nsecsElapsed()) / 1e9;
    return double(worst) / 1e9;
}

// A stall is one sample: the case's seconds are the longest gap.
bench::Case stallCase(const char* name, double stall, double total, double idleGap)
{
    bench::Case c(name, Items, {stall, stall}, "idle tick", {idleGap, idleGap});
    c.add("longest_stall_seconds", stall).add("total_seconds", total);
    return c;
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
    QDir::setCurrent(dir.path());
    CreateWindows();
    MainForm->resize(800, 600);
    MainForm->show();
    {
        CatalogTree side;
        BuildSearchCatalog(side, Items);
        MainForm->Tree.ReplaceWith(side);
    }
    MainForm->ApplyEnabling(EnableEvent::OpenedAfterLoad);
    MainForm->SelectNode(MainForm->Tree.First());
    MainForm->OutlineClick();
    QCoreApplication::processEvents();

    double idleTotal = 0;
    QElapsedTimer idle;
    idle.start();
    const double idleGap = longestGap([&] { return idle.elapsed() > 200; }, idleTotal);

    // Opening the bar builds the snapshot in slices.
    TFindBar* bar = MainForm->FindBar;
    MainForm->IDM_FindClick();
    double total = 0;
    const double buildStall = longestGap([&] { return bar->SnapshotBuilt(); }, total);
    stallCase("find_snapshot_build_in_slices", buildStall, total, idleGap).print();

    // Ten characters, one every 30 ms, each a new search that cancels the last.
    const QString typed = QStringLiteral("quarterly ");  // one item in 100, as the search benchmark finds
    int sent = 0;
    QTimer typist;
    typist.setInterval(30);
    QObject::connect(&typist, &QTimer::timeout, &typist, [&] {
        if (sent == typed.size()) {
            typist.stop();
            return;
        }
        const QChar c = typed[sent++];
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QCoreApplication::sendEvent(bar->FindEdit, &press);
    });
    typist.start();
    const double typeStall =
        longestGap([&] { return sent == typed.size() && !typist.isActive() && !bar->Searching(); }, total);
    stallCase("find_typing_10_characters", typeStall, total, idleGap)
        .add("typed", typed.toStdString())
        .add("matches", bar->MatchCount())
        .add("count_shown", bar->FindCount->text().toStdString())
        .print();

    // "Show only matches" on the 1% matches, and off again, each until the view has laid out.
    auto layOut = [] {
        MainForm->Outline->doItemsLayout();
        QCoreApplication::processEvents();
    };
    int shownTop = 0;
    std::vector<double> on, off;
    for (int r = 0; r < bench::MinRuns; ++r) {
        on.push_back(bench::secondsOf([&] {
            bar->FindFilter->setChecked(true);
            layOut();
        }));
        shownTop = MainForm->OutlineItems->rowCount();
        off.push_back(bench::secondsOf([&] {
            bar->FindFilter->setChecked(false);
            layOut();
        }));
    }
    // The baseline: the model's shown set alone.
    std::vector<CatalogNode*> matches;
    for (CatalogNode* n = MainForm->Tree.First(); n; n = MainForm->Tree.Next(n))
        if (bar->Matches().Contains(MainForm->Tree, *n))
            matches.push_back(n);
    const bench::Times shownSet = bench::measure(5, [&] { (void)ShownItems(MainForm->Tree, matches); });
    bench::Case("find_filter_on", Items, bench::summary(on), "shown set alone", shownSet)
        .add("top_level_rows_shown", shownTop)
        .print();
    bench::Case("find_filter_off", Items, bench::summary(off), "shown set alone", shownSet).print();

    DestroyWindows();
    QDir::setCurrent(oldCwd);
    return 0;
}
