// The find bar on a catalog of 1,000,000 items, through the real window
// (offscreen): the longest stall of the window thread (the largest gap
// between the ticks of a 1 ms timer) while the snapshot is built in slices,
// and while 10 characters are typed into the bar, one every 30 ms, each
// cancelling the search before it, until the last search's matches are shown.
// The baseline is one tick of the idle window thread, measured the same way.
// Then the same stalls with "Show only matches": turned on, off, and while
// typing, and with it on a text that matches almost everything and then
// the 1% again. Last, F3 just after a search that nearly everything
// matches, and F3 and Shift+F3 with one match at the far end of the tree:
// the window thread's longest stall while each runs. Every referenced file
// counts as there, so that the check of the files, which each of these sets
// off again, marks none.
#include "BenchTiming.h"
#include "SearchCatalog.h"
#include "StallMeter.h"
#include "app/Application.h"
#include "app/MsgBox.h"
#include "mainwin/Windows.h"
#include "catalog/CatalogSearch.h"
#include "mainwin/FindBar.h"
#include "mainwin/Main.h"
#include "mainwin/MissingMarks.h"
#include "mainwin/Outline.h"
#include "mainwin/OutlineModel.h"
#include "shell/ShellServices.h"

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

// The system's services, but every referenced file is there, as in a
// catalog in use: the catalog's made-up paths would all be marked missing.
class FilesPresent : public ShellServices {
public:
    explicit FilesPresent(ShellServices& real) : m_real(real) {}
    bool openDefault(const std::string& p) override { return m_real.openDefault(p); }
    std::vector<AppEntry> applicationsFor(const std::string& p) override { return m_real.applicationsFor(p); }
    bool launchWith(const QString& app, const std::string& p) override { return m_real.launchWith(app, p); }
    void quickView(const std::string& p, QObject* context, std::function<void(const QuickViewResult&)> done) override
    {
        m_real.quickView(p, context, std::move(done));
    }
    bool startProgram(const QString& program, const QStringList& args) override
    {
        return m_real.startProgram(program, args);
    }
    bool openFileManager(const std::string& d) override { return m_real.openFileManager(d); }
    void showInFileManager(const std::string& p, QObject* context, std::function<void(bool)> done) override
    {
        m_real.showInFileManager(p, context, std::move(done));
    }
    bool fileExists(const std::string&) override { return true; }
    FileState fileState(const std::string&) override { return FileState::Present; }
    std::vector<std::string> mountPoints() override { return m_real.mountPoints(); }
    std::optional<std::int64_t> entrySize(const std::string& p) override { return m_real.entrySize(p); }
    QDateTime fileAge(const std::string& p) override { return m_real.fileAge(p); }
    std::optional<std::string> longName(const std::string& p) override { return m_real.longName(p); }
    FileTypeInfo fileType(const std::string& p) override { return m_real.fileType(p); }
    QIcon fileIcon(const std::string& p) override { return m_real.fileIcon(p); }
    std::optional<AppEntry> defaultApplication(const std::string& p) override { return m_real.defaultApplication(p); }
    FreeResources freeResources() override { return m_real.freeResources(); }
    DiskSpace diskSpace(const std::string& d) override { return m_real.diskSpace(d); }

private:
    ShellServices& m_real;
};


// The longest hold of the window thread while until() is false.
double longestGap(const std::function<bool()>& until, double& total)
{
    QElapsedTimer clock;
    clock.start();
    bench::StallMeter meter;
    meter.start();
    while (!until())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    QCoreApplication::processEvents();
    meter.stop();
    total = double(clock.nsecsElapsed()) / 1e9;
    return double(meter.longestNs()) / 1e9;
}

// A stall is one sample: the case's seconds are the longest gap.
// One press of F3 (or Shift+F3) from node, timed on the window thread: the
// longest stall and the whole time, in seconds.
std::pair<double, double> timedStep(CatalogNode* from, const std::function<void()>& step)
{
    MainForm->SelectNode(from);
    MainForm->OutlineClick();
    QCoreApplication::processEvents();
    bench::StallMeter meter;
    QEventLoop loop;
    QElapsedTimer clock;
    clock.start();
    meter.start();
    QTimer::singleShot(3, step);
    QTimer::singleShot(60, &loop, &QEventLoop::quit);
    loop.exec();
    meter.stop();
    return {static_cast<double>(meter.longestNs()) / 1e9, double(clock.nsecsElapsed()) / 1e9};
}

bench::Case stallCase(const char* name, double stall, double total, double idleGap)
{
    bench::Case c(name, Items, {stall, stall}, "idle tick", {idleGap, idleGap});
    c.add("longest_stall_seconds", stall).add("total_seconds", total);
    return c;
}

// Stalls of several runs: seconds are their best and median; total the median run's length.
bench::Case stallCase(const char* name, const std::vector<double>& stalls, const std::vector<double>& totals,
                      double idleGap)
{
    const bench::Times s = bench::summary(stalls);
    bench::Case c(name, Items, s, "idle tick", {idleGap, idleGap});
    c.add("longest_stall_seconds", s.best).add("median_longest_stall_seconds", s.median);
    c.add("median_total_seconds", bench::summary(totals).median);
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
    FilesPresent shell(Shell());
    SetShell(&shell);
    QTemporaryDir dir;
    const QString oldCwd = QDir::currentPath();
    QDir::setCurrent(dir.path());
    CreateWindows();
    MainForm->resize(800, 600);
    MainForm->show();
    {
        CatalogTree side;
        BuildSearchCatalog(side, Items);
        // The one item that the last cases find.
        side.SetText(*LastItem(side), "Zanzibar notes.pdf");
        MainForm->Tree.ReplaceWith(side);
    }
    MainForm->ApplyEnabling(EnableEvent::OpenedAfterLoad);
    MainForm->SelectNode(MainForm->Tree.First());
    MainForm->OutlineClick();
    QCoreApplication::processEvents();

    // The check of every file that a shown catalog starts ends first: its
    // marks reaching the view are not the find bar's work.
    double idleTotal = 0;
    longestGap([&] { return !MainForm->Marks->checking(); }, idleTotal);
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

    // "Show only matches" on the 1% matches and off again, and typing with
    // it on: each the longest stall from the change until the filter is in
    // place and the view has laid out and drawn its rows.
    auto busy = [&] { return bar->Busy(); };
    // Each run starts on a quiet window: a check of the files that the run before set off has ended.
    auto quiet = [&] {
        double t = 0;
        longestGap([&] { return !MainForm->Marks->checking(); }, t);
    };
    auto stallOf = [&](const std::function<void()>& change, double& seconds) {
        quiet();
        QElapsedTimer since;
        bool started = false;
        QTimer::singleShot(0, [&] {
            change();
            since.start();
            started = true;
        });
        // A little idle time after: the view's delayed layout and its paint count too.
        return longestGap([&] { return started && !busy() && since.elapsed() > 100; }, seconds);
    };
    int shownTop = 0;
    std::vector<double> on, off, onTotal, offTotal;
    for (int r = 0; r < bench::MinRuns; ++r) {
        double t = 0;
        on.push_back(stallOf([&] { bar->FindFilter->setChecked(true); }, t));
        onTotal.push_back(t);
        shownTop = MainForm->OutlineItems->rowCount();
        off.push_back(stallOf([&] { bar->FindFilter->setChecked(false); }, t));
        offTotal.push_back(t);
    }
    stallCase("find_filter_on", on, onTotal, idleGap).add("top_level_rows_shown", shownTop).print();
    stallCase("find_filter_off", off, offTotal, idleGap).print();

    // The field emptied and the same word typed again, the filter on throughout.
    std::vector<double> typing, typingTotal;
    bar->FindFilter->setChecked(true);
    for (int r = 0; r < bench::MinRuns; ++r) {
        bar->FindEdit->clear();
        bar->WaitForSearch();
        quiet();
        sent = 0;
        typist.start();
        QElapsedTimer done;
        typing.push_back(longestGap(
            [&] {
                if (sent < typed.size() || typist.isActive() || busy())
                    return false;
                if (!done.isValid())
                    done.start();
                return done.elapsed() > 100;
            },
            total));
        typingTotal.push_back(total);
    }
    stallCase("find_filter_typing_10_characters", typing, typingTotal, idleGap)
        .add("matches", bar->MatchCount())
        .add("top_level_rows_shown", MainForm->OutlineItems->rowCount())
        .print();

    // With the filter on, a text that almost every item matches ("pdf": the
    // paths of nearly all file references) and then back to the 1% word:
    // the view must not take a million rows in one go.
    std::vector<double> most, mostTotal, back, backTotal;
    std::size_t mostMatches = 0;
    for (int r = 0; r < bench::MinRuns; ++r) {
        double t = 0;
        most.push_back(stallOf([&] { bar->FindEdit->setText(QStringLiteral("pdf")); }, t));
        mostTotal.push_back(t);
        mostMatches = bar->MatchCount();
        back.push_back(stallOf([&] { bar->FindEdit->setText(typed); }, t));
        backTotal.push_back(t);
    }
    stallCase("find_filter_to_most_matching", most, mostTotal, idleGap).add("matches", mostMatches).print();
    stallCase("find_filter_back_to_1_percent", back, backTotal, idleGap).add("matches", bar->MatchCount()).print();

    // Delete's question under the filter counts what the filter hides in the
    // folder: a walk of the branch's shown rows. Asked of every top-level
    // folder in turn, with nearly every item shown, it walks what one folder
    // holding the whole catalog would; beside a walk of every item in the tree.
    {
        bar->FindEdit->setText(QStringLiteral("pdf"));
        bar->WaitForSearch();
        while (bar->Busy())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        const CatalogNode* root = &MainForm->Tree.Root();
        long long hidden = 0;
        const bench::Times counted = bench::measure(bench::MinRuns, [&] {
            hidden = 0;
            for (int r = 0; r < root->ChildCount(); ++r)
                hidden += MainForm->OutlineItems->hiddenIn(*root->Child(r));
        });
        long long walked = 0;
        const bench::Times all = bench::measure(bench::MinRuns, [&] {
            walked = 0;
            std::vector<const CatalogNode*> open{root};
            while (!open.empty()) {
                const CatalogNode* n = open.back();
                open.pop_back();
                for (int r = 0; r < n->ChildCount(); ++r, ++walked)
                    open.push_back(n->Child(r));
            }
        });
        bench::Case("delete_question_hidden_count_most_matching", Items, counted, "walk of every item of the tree", all)
            .add("hidden", hidden)
            .add("items_walked", walked)
            .add("matches", bar->MatchCount())
            .print();
    }
    bar->FindFilter->setChecked(false);

    // F3 just after a search that almost every item matches: the first step
    // finds its match within the short walk, without putting a million
    // matches in the tree's order.
    {
        std::vector<double> held, totals;
        for (int r = 0; r < bench::MinRuns; ++r) {
            quiet();
            // Another text of the same words: a new search, new results.
            bar->FindEdit->setText(r % 2 ? QStringLiteral("pdf") : QStringLiteral("pdf "));
            bar->WaitForSearch();
            while (bar->Searching())
                QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
            const auto [stall, total] = timedStep(MainForm->Tree.First(), [&] { bar->Step(true); });
            held.push_back(stall);
            totals.push_back(total);
        }
        stallCase("find_next_first_step_most_matching", held, totals, idleGap).add("matches", bar->MatchCount()).print();
    }

    // F3 and Shift+F3 with one match, the last item: from the first item
    // (forward to the far end; backward round the top at once) and from the
    // match itself (all the way round to it).
    quiet();
    bar->FindEdit->setText(QStringLiteral("zanzibar"));
    bar->WaitForSearch();
    while (bar->Searching())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    struct StepCase {
        const char* name;
        bool fromMatch;
        bool forward;
    };
    for (const StepCase& c : {StepCase{"find_next_from_first_to_far_end", false, true},
                              StepCase{"find_previous_from_first_round_the_top", false, false},
                              StepCase{"find_next_from_the_one_match", true, true},
                              StepCase{"find_previous_from_the_one_match", true, false}}) {
        std::vector<double> held, totals;
        bool reached = true;
        for (int r = 0; r < bench::MinRuns; ++r) {
            quiet();
            const auto [stall, total] =
                timedStep(c.fromMatch ? LastItem(MainForm->Tree) : MainForm->Tree.First(),
                          [&] { reached = bar->Step(c.forward) && reached; });
            held.push_back(stall);
            totals.push_back(total);
            reached = reached && MainForm->Tree.Current() == LastItem(MainForm->Tree);
        }
        stallCase(c.name, held, totals, idleGap)
            .add("matches", bar->MatchCount())
            .add("reached_the_match", reached ? 1 : 0)
            .print();
    }

    DestroyWindows();
    SetShell(nullptr);
    QDir::setCurrent(oldCwd);
    return 0;
}
