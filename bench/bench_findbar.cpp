// The find bar on a catalog of 1,000,000 items, through the real window
// (offscreen): the longest stall of the window thread (the largest gap
// between the ticks of a 1 ms timer) while the snapshot is built in slices,
// and while 10 characters are typed into the bar, one every 30 ms, each
// cancelling the search before it, until the last search's matches are shown.
// The baseline is one tick of the idle window thread, measured the same way.
// Then "Show only matches" on and off, against the shown set computed alone.
#include "BenchTiming.h"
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

#include <cstdio>
#include <random>
#include <string>

namespace {
constexpr int Items = 1'000'000;

// As in the search benchmark: one item in 100 says "quarterly figures".
void build(CatalogTree& t)
{
    std::mt19937 rng(7);
    const char* const words[] = {"Invoice", "Résumé", "photo", "Letter", "draft", "Report", "scan", "Übersicht",
                                 "budget", "holiday", "contract", "notes", "minutes", "Müller", "final", "copy"};
    auto phrase = [&](int n) {
        std::string s;
        for (int i = 0; i < n; ++i)
            s += std::string(i ? " " : "") + words[rng() % 16];
        return s;
    };
    int k = 0;
    while (t.ItemCount() < Items) {
        const std::int32_t top = t.AddChild(0, "Projects " + std::to_string(k++), t.MakeData(0, "", phrase(6)));
        for (int s = 0; s < 10 && t.ItemCount() < Items; ++s) {
            const std::int32_t sub = t.AddChild(top, phrase(2) + " " + std::to_string(s), t.MakeData(0, "", phrase(5)));
            ++k;
            std::vector<CatalogTree::NewItem> items;
            for (int f = 0; f < 99 && t.ItemCount() + int(items.size()) < Items; ++f, ++k) {
                std::string name = phrase(2) + " " + std::to_string(k) + ".pdf";
                std::string descr = rng() % 3 ? phrase(int(rng() % 8) + 2) : std::string();
                if (k % 100 == 37)
                    descr += " QUARTERLY figures";
                items.push_back({t.Intern(name), t.MakeData(1, "/home/user/Documents/Archive/" + name, descr)});
            }
            t.AddChildren(sub, std::move(items));
        }
    }
}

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

void report(const char* figure, double stall, double total, double baseline, const std::string& extra)
{
    std::printf("{\"figure\":\"%s\",\"items\":%d,\"longest_stall_seconds\":%.4f,\"total_seconds\":%.4f,"
                "\"baseline\":\"idle tick\",\"baseline_seconds\":%.4f,\"ratio\":%.1f%s}\n",
                figure, Items, stall, total, baseline, stall / baseline, extra.c_str());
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
        build(side);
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
    report("find_snapshot_build_in_slices", buildStall, total, idleGap, "");

    // Ten characters, one every 30 ms, each a new search that cancels the last.
    const QString typed = QStringLiteral("figures qu");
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
    report("find_typing_10_characters", typeStall, total, idleGap,
           ",\"typed\":\"" + typed.toStdString() + "\",\"matches\":" + std::to_string(bar->MatchCount()) +
               ",\"count_shown\":\"" + bar->FindCount->text().toStdString() + "\"");

    // "Show only matches" on the 1% matches, and off again, each until the view has laid out.
    auto layOut = [] {
        MainForm->Outline->doItemsLayout();
        QCoreApplication::processEvents();
    };
    double on = bench::secondsOf([&] {
        bar->FindFilter->setChecked(true);
        layOut();
    });
    const int shownTop = MainForm->OutlineItems->rowCount();
    double off = bench::secondsOf([&] {
        bar->FindFilter->setChecked(false);
        layOut();
    });
    // The baseline: the model's shown set alone.
    std::vector<CatalogNode*> matches;
    for (CatalogNode* n = MainForm->Tree.First(); n; n = MainForm->Tree.Next(n))
        if (bar->Matches().Contains(MainForm->Tree, *n))
            matches.push_back(n);
    const double shownSet = bench::best(3, [&] { (void)ShownItems(MainForm->Tree, matches); });
    std::printf("{\"figure\":\"find_filter_on\",\"items\":%d,\"seconds\":%.4f,\"baseline\":\"shown set alone\","
                "\"baseline_seconds\":%.4f,\"ratio\":%.1f,\"top_level_rows_shown\":%d}\n",
                Items, on, shownSet, on / shownSet, shownTop);
    std::printf("{\"figure\":\"find_filter_off\",\"items\":%d,\"seconds\":%.4f,\"baseline\":\"shown set alone\","
                "\"baseline_seconds\":%.4f,\"ratio\":%.1f}\n",
                Items, off, shownSet, off / shownSet);

    DestroyWindows();
    QDir::setCurrent(oldCwd);
    return 0;
}
