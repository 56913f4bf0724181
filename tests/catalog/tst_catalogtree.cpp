// The catalog tree: numbering, adding, removing, the current item, paths,
// errors and the observer, plus a random run against a naive model.
#include "catalog/CatalogTree.h"

#include <QtTest>

#include <atomic>
#include <cstdlib>
#include <new>
#include <random>
#include <string>
#include <vector>

// Live heap blocks of the whole program, so a test can see that records are freed.
namespace {
// Counts the blocks taken through operator new, whoever takes them; memory taken straight from
// malloc is not seen. Tests therefore compare two readings close together instead of expecting a
// fixed number.
std::atomic<long> g_liveBlocks{0};
// Works once: the allocation that fails also clears it, so a test can look at it afterwards to see
// whether an allocation took place.
std::atomic<bool> g_failNextNew{false}; // the next operator new throws, as on a full memory
} // namespace

// Replaces the allocation of the whole program, Qt Test's own use in this binary included. The
// counter rises after success, so a failed allocation leaves it unchanged.
void* operator new(std::size_t n)
{
    // A size of 0 becomes 1, because malloc(0) may return null, which would be taken for a full
    // memory here.
    void* p = g_failNextNew.exchange(false) ? nullptr : std::malloc(n ? n : 1);
    if (!p)
        throw std::bad_alloc();
    ++g_liveBlocks;
    return p;
}
// The array form goes through the one above, so that it is counted and can be made to fail as
// well.
void* operator new[](std::size_t n) { return ::operator new(n); }
void operator delete(void* p) noexcept
{
    // Deleting null is allowed and must not lower the counter, as no block was counted for it.
    if (p) {
        --g_liveBlocks;
        std::free(p);
    }
}
void operator delete[](void* p) noexcept { ::operator delete(p); }
// The sized forms lead to the same place. Each block from malloc is then freed with free and
// counted down once, whichever form the compiler chooses.
void operator delete(void* p, std::size_t) noexcept { ::operator delete(p); }
void operator delete[](void* p, std::size_t) noexcept { ::operator delete(p); }

namespace {
// Texts long enough to live in heap blocks of their own.
TNodeData record(const std::string& descr = "a description", std::uint8_t isFile = 0, const std::string& path = "")
{
    return TNodeData{descr, isFile, path};
}

// Builds a tree from lines whose leading blanks give the level ("A", " A1", "  A11", "B").
void build(CatalogTree& t, const QStringList& lines)
{
    // It grows and shrinks with the level of the line: for the sample, "A", " A1", "  A11" leave
    // {1,2,3}; " A2" then takes last[0], so it goes under item 1 as item 4 and leaves {1,4}.
    std::vector<std::int32_t> last; // index of the latest item at each level
    for (const QString& line : lines) {
        // The blanks are found by what trimming takes away, so blanks at the end of a line would
        // count as level too. A line of one blank is thus an item of level 2 with an empty text,
        // which the path tests use.
        const auto depth = static_cast<std::size_t>(line.size() - line.trimmed().size());
        const std::string text = line.trimmed().toStdString();
        // at() throws when a line is more than one level deeper than the line before, instead of
        // reading past the end.
        const std::int32_t parent = depth == 0 ? 0 : last.at(depth - 1);
        const std::int32_t i = t.AddChild(parent, text, record());
        // In a helper this ends just the helper, not the test that called it; the test is marked
        // as failed and goes on.
        QVERIFY(i > 0);
        last.resize(depth + 1);
        last[depth] = i;
    }
}

// The tree by index, as "level:text" joined by blanks; also checks that
// Index, Parent and the depth-first walk agree with Item.
QString shape(CatalogTree& t)
{
    QStringList out;
    CatalogNode* walk = t.First();
    // The walk goes in step with the index, so both ways of reaching an item are compared at each
    // place. A fault is returned as text, which then differs from the expected shape and appears
    // in the test's output.
    for (std::int32_t i = 1; i <= t.ItemCount(); ++i) {
        CatalogNode& n = t.Item(i);
        if (t.Index(n) != i || walk != &n || n.Parent()->Child(n.Row()) != &n
            || n.Level() != n.Parent()->Level() + 1)
            return QStringLiteral("inconsistent at %1").arg(i);
        walk = t.Next(walk);
        out << QStringLiteral("%1:%2").arg(n.Level()).arg(QString::fromStdString(n.Text().str()));
    }
    // After the last index the walk has to be at its end too, otherwise it holds items that the
    // count does not know.
    if (walk)
        return QStringLiteral("walk goes past ItemCount");
    return out.join(QLatin1Char(' '));
}

// The first item in tree order wins when a text is there twice, and -1 stands for none.
std::int32_t indexOf(CatalogTree& t, const char* text)
{
    for (std::int32_t i = 1; i <= t.ItemCount(); ++i)
        if (t.Item(i).Text() == std::string_view(text))
            return i;
    return -1;
}

QString currentText(CatalogTree& t)
{
    // Asking is not neutral: with no current item the first one becomes current, and a hidden one
    // gives way to an ancestor. The empty result for index 0 compares equal to "" in the data
    // tables.
    const std::int32_t i = t.SelectedIndex();
    return i == 0 ? QString() : QString::fromStdString(t.Item(i).Text().str());
}

// Each event is noted with the item count at that moment, so a log shows not just the order of
// calls but also that the begin comes before the change and the end after it. The tree has to be
// set before the first event.
struct Recorder : CatalogObserver {
    CatalogTree* tree = nullptr;
    QStringList log;
    QString name(CatalogNode* n) const { return n->IsRoot() ? QStringLiteral("root") : QString::fromStdString(n->Text().str()); }
    void beginInsert(CatalogNode* p, int first, int count) override
    {
        log << QStringLiteral("beginInsert %1 %2 %3 (count %4)").arg(name(p)).arg(first).arg(count).arg(tree->ItemCount());
    }
    void endInsert() override { log << QStringLiteral("endInsert (count %1)").arg(tree->ItemCount()); }
    void beginMove(CatalogNode* n, CatalogNode* p, int row) override
    {
        log << QStringLiteral("beginMove %1 to %2 %3").arg(name(n)).arg(name(p)).arg(row);
    }
    void endMove() override { log << QStringLiteral("endMove (count %1)").arg(tree->ItemCount()); }
    void beginRemove(CatalogNode* p, int row, int count) override
    {
        // The count of removed rows is written only when it is not 1, as in "beginRemove A 0+3".
        // The number in brackets counts all the items of the tree, branches included.
        log << QStringLiteral("beginRemove %1 %2%3 (count %4)")
                   .arg(name(p))
                   .arg(row)
                   .arg(count == 1 ? QString() : QStringLiteral("+%1").arg(count))
                   .arg(tree->ItemCount());
    }
    void endRemove() override { log << QStringLiteral("endRemove (count %1)").arg(tree->ItemCount()); }
    void beginReset() override { log << QStringLiteral("beginReset"); }
    void endReset() override { log << QStringLiteral("endReset (count %1)").arg(tree->ItemCount()); }
    void textChanged(CatalogNode* n) override { log << QStringLiteral("text %1").arg(name(n)); }
    void expandedChanged(CatalogNode* n) override
    {
        // Reads the flag from the item, so the log shows that the item already has its new state
        // when the observer hears of it.
        log << QStringLiteral("expanded %1 %2").arg(name(n)).arg(n->Expanded() ? "on" : "off");
    }
};

// By index: A 1, A1 2, A11 3, A2 4, B 5, C 6. The expected numbers in the tests below rest on this
// order.
const QStringList Sample{"A", " A1", "  A11", " A2", "B", "C"};
} // namespace

class TestCatalogTree : public QObject {
    Q_OBJECT
private slots:
    void adds_data();
    void adds();
    void addKeepsCurrentAndCollapsedState();
    void errors_data();
    void errors();
    void failedAdds_data();
    void failedAdds();
    void removeBranch_data();
    void removeBranch();
    void removeFreesRecords();
    void currentAfterRemove_data();
    void currentAfterRemove();
    void currentRules();
    void levelAndFullPath_data();
    void levelAndFullPath();
    void textsCutAtCharacters();
    void collapseAndExpand();
    void depthLimit();
    void addChildrenBatch();
    void clearFreesEverything();
    void disposeAll();
    void replaceWith();
    void identityInALoadedTree();
    void arenaTextsAtEveryOffset();
    void observer_data();
    void observer();
    void randomAgainstNaiveModel_data();
    void randomAgainstNaiveModel();
};

void TestCatalogTree::adds_data()
{
    QTest::addColumn<QStringList>("start");
    QTest::addColumn<QString>("op");
    QTest::addColumn<QString>("at"); // text of item i, or "" for 0
    QTest::addColumn<int>("result");
    QTest::addColumn<QString>("after");

    const QStringList three{"F1", "F2", "F3"};
    // A new sibling goes to the end of its parent's children, not next to the item named: beside
    // F1 it becomes item 4, behind F3.
    QTest::newRow("sibling goes behind all siblings") << three << "sibling" << "F1" << 4 << "1:F1 1:F2 1:F3 1:new";
    QTest::newRow("sibling of a nested item") << Sample << "sibling" << "A11" << 4 << "1:A 2:A1 3:A11 3:new 2:A2 1:B 1:C";
    // The end of A's children is behind A2, so the new item gets index 5 and B and C move up to 6
    // and 7.
    QTest::newRow("sibling of a middle child") << Sample << "sibling" << "A1" << 5 << "1:A 2:A1 3:A11 2:A2 2:new 1:B 1:C";
    QTest::newRow("child goes last") << Sample << "child" << "A" << 5 << "1:A 2:A1 3:A11 2:A2 2:new 1:B 1:C";
    QTest::newRow("child of a leaf") << Sample << "child" << "B" << 6 << "1:A 2:A1 3:A11 2:A2 1:B 2:new 1:C";
    QTest::newRow("child of the last item") << Sample << "child" << "C" << 7 << "1:A 2:A1 3:A11 2:A2 1:B 1:C 2:new";
    // Index 0 means the root for both calls, so child and sibling give the same result: a last
    // item at the top level.
    QTest::newRow("sibling 0") << Sample << "sibling" << "" << 7 << "1:A 2:A1 3:A11 2:A2 1:B 1:C 1:new";
    QTest::newRow("child 0") << Sample << "child" << "" << 7 << "1:A 2:A1 3:A11 2:A2 1:B 1:C 1:new";
    QTest::newRow("sibling 0, empty tree") << QStringList{} << "sibling" << "" << 1 << "1:new";
    QTest::newRow("child 0, empty tree") << QStringList{} << "child" << "" << 1 << "1:new";
}

void TestCatalogTree::adds()
{
    QFETCH(QStringList, start);
    QFETCH(QString, op);
    QFETCH(QString, at);
    QFETCH(int, result);
    QFETCH(QString, after);
    CatalogTree t;
    build(t, start);
    // The result is compared with the index before the shape, so a wrong return value shows even
    // when the item went to the right place.
    const std::int32_t i = at.isEmpty() ? 0 : indexOf(t, at.toLatin1().constData());
    const std::int32_t got = op == QLatin1String("child") ? t.AddChild(i, "new", record()) : t.AddSibling(i, "new", record());
    QCOMPARE(got, result);
    QCOMPARE(t.ItemCount(), std::int32_t(start.size() + 1));
    QCOMPARE(shape(t), after);
    QCOMPARE(t.Item(got).Text().str(), std::string("new"));
}

void TestCatalogTree::addKeepsCurrentAndCollapsedState()
{
    CatalogTree t;
    build(t, Sample);
    // B is at the top level, so no collapsed branch hides it and SelectedIndex can answer with B
    // itself.
    t.SetCurrent(&t.Item(indexOf(t, "B")));
    CatalogNode* b = t.Current();
    t.AddChild(indexOf(t, "A1"), "x", record()); // before B: B moves down one
    t.AddSibling(0, "y", record());
    QCOMPARE(t.Current(), b);
    // The "x" under A1 moved B from 5 to 6; the "y" went behind everything and changed nothing for
    // it.
    QCOMPARE(t.SelectedIndex(), 6);
    // Getting a child does not open an item: A1 has two children by now and is still collapsed.
    for (std::int32_t i = 1; i <= t.ItemCount(); ++i)
        QVERIFY(!t.Item(i).Expanded());
}

void TestCatalogTree::errors_data()
{
    QTest::addColumn<QString>("op");
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("message");
    // The sample has 6 items.
    QTest::newRow("Item 0") << "Item" << 0 << InvalidOutlineIndex;
    // Item and Remove treat a negative index differently: for Item it is not found, for Remove it
    // is invalid. Index 0 is invalid for both, because the root is not an item that can be read or
    // removed by index.
    QTest::newRow("Item -1") << "Item" << -1 << OutlineIndexNotFound;
    QTest::newRow("Item count + 1") << "Item" << 7 << OutlineIndexNotFound;
    QTest::newRow("Item min") << "Item" << int(INT32_MIN) << OutlineIndexNotFound;
    QTest::newRow("Remove 0") << "Remove" << 0 << InvalidOutlineIndex;
    QTest::newRow("Remove -1") << "Remove" << -1 << InvalidOutlineIndex;
    QTest::newRow("Remove count + 1") << "Remove" << 7 << OutlineIndexNotFound;
    QTest::newRow("Remove max") << "Remove" << int(INT32_MAX) << OutlineIndexNotFound;
    // The adds throw for a negative index. An index past the end does not throw but goes to the
    // error reporter, which failedAdds covers.
    QTest::newRow("AddChild -1") << "AddChild" << -1 << InvalidOutlineIndex;
    QTest::newRow("AddSibling -1") << "AddSibling" << -1 << InvalidOutlineIndex;
    QTest::newRow("AddChildren -1") << "AddChildren" << -1 << InvalidOutlineIndex;
}

void TestCatalogTree::errors()
{
    QFETCH(QString, op);
    QFETCH(int, index);
    QFETCH(QString, message);
    CatalogTree t;
    build(t, Sample);
    const QString before = shape(t);
    // Stays empty when nothing is thrown, and then differs from each of the expected messages.
    QString thrown;
    try {
        if (op == QLatin1String("Item"))
            t.Item(index);
        else if (op == QLatin1String("Remove"))
            t.Remove(index);
        else if (op == QLatin1String("AddChild"))
            t.AddChild(index, "x", record());
        else if (op == QLatin1String("AddSibling"))
            t.AddSibling(index, "x", record());
        else
            t.AddChildren(index, {{"x", record()}});
    } catch (const OutlineError& e) {
        thrown = QString::fromUtf8(e.what());
    }
    QCOMPARE(thrown, message);
    // The index is refused before anything is changed, so the tree looks as it did.
    QCOMPARE(shape(t), before);
}

void TestCatalogTree::failedAdds_data()
{
    QTest::addColumn<QString>("op");
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("items"); // start with this many of the sample
    QTest::newRow("AddChild count + 1") << "AddChild" << 7 << 6;
    QTest::newRow("AddSibling count + 1") << "AddSibling" << 7 << 6;
    QTest::newRow("AddChildren count + 1") << "AddChildren" << 7 << 6;
    // With no items, index 1 is already one past the end; only 0 would be accepted.
    QTest::newRow("AddChild 1, empty tree") << "AddChild" << 1 << 0;
    QTest::newRow("AddSibling 1, empty tree") << "AddSibling" << 1 << 0;
    QTest::newRow("AddChild max") << "AddChild" << int(INT32_MAX) << 6;
}

void TestCatalogTree::failedAdds()
{
    QFETCH(QString, op);
    QFETCH(int, index);
    QFETCH(int, items);
    CatalogTree t;
    build(t, Sample.mid(0, items));
    QStringList reported;
    t.SetAddErrorReporter([&](const std::string& m) { reported << QString::fromStdString(m); });
    const QString before = shape(t);
    // Read before the record is made, and again after the braces have ended the life of d. What is
    // left of the difference would be a record that the failed call had kept.
    const long live = g_liveBlocks;
    std::int32_t got = -1;
    {
        TNodeData d = record(std::string(200, 'd'), 1, "/some/path/long enough for a heap block");
        if (op == QLatin1String("AddChild"))
            got = t.AddChild(index, "x", std::move(d));
        else if (op == QLatin1String("AddSibling"))
            got = t.AddSibling(index, "x", std::move(d));
        else
            got = t.AddChildren(index, {{"x", std::move(d)}, {"y", record()}});
    }
    // Taken before the comparisons below, which may allocate memory themselves.
    const long leaked = g_liveBlocks - live; // the record given is dropped, not kept
    QCOMPARE(got, 0);
    // One failed call makes one report, also for the batch of two items.
    QCOMPARE(reported, QStringList{OutlineIndexNotFound});
    QCOMPARE(shape(t), before);
    QCOMPARE(leaked, 0L);
}

void TestCatalogTree::removeBranch_data()
{
    QTest::addColumn<QStringList>("start");
    QTest::addColumn<QString>("remove");
    QTest::addColumn<QString>("after");
    const QStringList tree{"X", "F", " C1", "  G", " C2", "Y", " Y1"};
    QTest::newRow("folder with two children and a grandchild") << tree << "F" << "1:X 1:Y 2:Y1";
    QTest::newRow("first item") << tree << "X" << "1:F 2:C1 3:G 2:C2 1:Y 2:Y1";
    QTest::newRow("last item") << tree << "Y1" << "1:X 1:F 2:C1 3:G 2:C2 1:Y";
    QTest::newRow("middle child") << tree << "C1" << "1:X 1:F 2:C2 1:Y 2:Y1";
    QTest::newRow("grandchild") << tree << "G" << "1:X 1:F 2:C1 2:C2 1:Y 2:Y1";
    QTest::newRow("only item") << QStringList{"X"} << "X" << "";
}

void TestCatalogTree::removeBranch()
{
    QFETCH(QStringList, start);
    QFETCH(QString, remove);
    QFETCH(QString, after);
    CatalogTree t;
    build(t, start);
    t.Remove(indexOf(t, remove.toLatin1().constData()));
    QCOMPARE(shape(t), after);
    // The expected text has one blank between items, so "1:X 1:Y 2:Y1" with two blanks means three
    // items.
    QCOMPARE(t.ItemCount(), after.isEmpty() ? 0 : int(after.count(QLatin1Char(' ')) + 1));
}

void TestCatalogTree::removeFreesRecords()
{
    CatalogTree t;
    build(t, {"X", "Y"});
    // Warm up what is kept for reuse (node slab, the root's child list and,
    // once a top-level item had children, its counts), then count.
    const std::int32_t warm = t.AddChild(0, "warm", record());
    t.AddChild(warm, "warm child", record());
    t.Remove(warm);
    const long before = g_liveBlocks;
    const std::int32_t f = t.AddSibling(0, "F", record(std::string(100, 'f')));
    t.AddChild(f, "C1", record(std::string(100, 'a'), 1, "/a/long/path/of/the/first/file"));
    // F was added last and C1 is its first child, so C1 is item f + 1. C2 is added to F afterwards
    // and goes behind G.
    t.AddChild(f + 1, "G", record(std::string(100, 'g')));
    t.AddChild(f, "C2", record(std::string(100, 'b'), 1, "/a/long/path/of/the/second/file"));
    // Read while the branch is there, to show that it does take blocks. Without this an equal
    // count before and after would prove little.
    const long filled = g_liveBlocks;
    t.Remove(f);
    const long after = g_liveBlocks;
    QVERIFY(filled > before);
    QCOMPARE(after, before);
    QCOMPARE(shape(t), QStringLiteral("1:X 1:Y"));
}

void TestCatalogTree::currentAfterRemove_data()
{
    QTest::addColumn<QStringList>("start");
    QTest::addColumn<QString>("current");
    QTest::addColumn<QString>("remove");
    QTest::addColumn<QString>("expect"); // the current item after, "" for none
    QTest::addColumn<bool>("parentCollapsed");
    const QStringList tree{"P", " K1", "  K1a", " K2", " K3", "Q", " Only", "R"};
    // The rule for the new current item is: the next sibling, else the previous one, else the
    // parent. K2 has K3 behind it, so K3 takes over; K3 itself is last and gives way to K2.
    QTest::newRow("next sibling") << tree << "K2" << "K2" << "K3" << false;
    QTest::newRow("next sibling after a branch") << tree << "K1" << "K1" << "K2" << false;
    QTest::newRow("last of several: previous sibling") << tree << "K3" << "K3" << "K2" << false;
    // An only child leaves its parent empty, so the parent becomes current and collapses as well.
    QTest::newRow("only child: parent") << tree << "Only" << "Only" << "Q" << true;
    QTest::newRow("grandchild only child: parent") << tree << "K1a" << "K1a" << "K1" << true;
    QTest::newRow("top level, next sibling") << tree << "Q" << "Q" << "R" << false;
    QTest::newRow("last top-level item") << tree << "R" << "R" << "Q" << false;
    // The choice is made from the place of the removed item, not of the current one: K1a goes with
    // P, and P's next sibling is Q.
    QTest::newRow("ancestor of current") << tree << "K1a" << "P" << "Q" << false;
    QTest::newRow("other item: current stays") << tree << "K3" << "K1" << "K3" << false;
    // The collapse depends on the parent having lost its last child, and the current item
    // elsewhere is not touched.
    QTest::newRow("other only child: parent collapses anyway") << tree << "R" << "Only" << "R" << true;
    QTest::newRow("only item") << QStringList{"X"} << "X" << "X" << "" << false;
    QTest::newRow("last branch") << QStringList{"X", " Y"} << "Y" << "X" << "" << false;
}

void TestCatalogTree::currentAfterRemove()
{
    QFETCH(QStringList, start);
    QFETCH(QString, current);
    QFETCH(QString, remove);
    QFETCH(QString, expect);
    QFETCH(bool, parentCollapsed);
    CatalogTree t;
    build(t, start);
    for (std::int32_t i = 1; i <= t.ItemCount(); ++i)
        t.SetExpanded(t.Item(i), true); // everything shown, so the current item is not hidden
    t.SetCurrent(&t.Item(indexOf(t, current.toLatin1().constData())));
    CatalogNode& gone = t.Item(indexOf(t, remove.toLatin1().constData()));
    // Fetched before the removal, because gone refers to a node that is no longer part of the tree
    // afterwards.
    CatalogNode* parent = gone.Parent();
    t.Remove(t.Index(gone));
    QCOMPARE(currentText(t), expect);
    if (expect.isEmpty())
        QCOMPARE(t.SelectedIndex(), 0);
    // The root does not collapse, so rows that remove a top-level item have no state to compare.
    if (!parent->IsRoot() && t.ItemCount() > 0)
        QCOMPARE(!parent->Expanded(), parentCollapsed);
}

void TestCatalogTree::currentRules()
{
    CatalogTree t;
    QCOMPARE(t.SelectedIndex(), 0);
    QVERIFY(!t.Current());

    // None current: the first item becomes current, also after Clear and refill.
    build(t, Sample);
    QCOMPARE(currentText(t), QStringLiteral("A"));
    t.SetCurrent(&t.Item(indexOf(t, "C")));
    // Clear also forgets the current item. The next fill starts with none, and its first item is
    // taken, not the one that stood where C had been.
    t.Clear();
    QCOMPARE(t.SelectedIndex(), 0);
    build(t, {"N1", "N2"});
    QCOMPARE(currentText(t), QStringLiteral("N1"));

    // A current item hidden in a collapsed branch gives way to its nearest shown ancestor.
    t.Clear();
    build(t, {"A", " B", "  C", "   D"});
    // The first three are opened so that D, item 4, is shown and may be current.
    for (std::int32_t i = 1; i <= 3; ++i)
        t.SetExpanded(t.Item(i), true);
    t.SetCurrent(&t.Item(4));
    QCOMPARE(t.SelectedIndex(), 4);
    t.SetExpanded(t.Item(2), false); // B: C and D are hidden
    QCOMPARE(currentText(t), QStringLiteral("B"));
    // The row moved to B when it collapsed, as the view's does: expanding B
    // again (C stays collapsed) leaves it there, asked in between or not.
    t.SetExpanded(t.Item(2), true);
    QCOMPARE(currentText(t), QStringLiteral("B"));
    // Collapsing B had closed C too, so C must be opened again before D counts as shown.
    t.SetExpanded(t.Item(3), true);
    t.SetCurrent(&t.Item(4));
    // Nothing asks for the current item between these two calls. The collapse itself therefore has
    // to move it to B; settling it on the next question would come too late, with B open again.
    t.SetExpanded(t.Item(2), false);
    t.SetExpanded(t.Item(2), true);
    QCOMPARE(currentText(t), QStringLiteral("B"));

    // Collapsing a branch that does not hold the current item leaves it alone.
    t.SetCurrent(&t.Item(1));
    t.SetExpanded(t.Item(2), false);
    QCOMPARE(currentText(t), QStringLiteral("A"));

    // Pointed at a hidden item, the nearest shown ancestor answers.
    t.SetExpanded(t.Item(1), false);
    // A hidden item is accepted here without complaint. A is the one shown ancestor of D, since
    // collapsing it has hidden B, C and D.
    t.SetCurrent(&t.Item(4));
    QCOMPARE(currentText(t), QStringLiteral("A"));
}

void TestCatalogTree::levelAndFullPath_data()
{
    QTest::addColumn<QStringList>("start");
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("level");
    QTest::addColumn<QString>("path");
    QTest::newRow("top level") << QStringList{"Docs"} << 1 << 1 << "Docs";
    QTest::newRow("level 3") << QStringList{"Docs", " Letters", "  2004"} << 3 << 3 << "Docs\\Letters\\2004";
    QTest::newRow("empty top-level text") << QStringList{"", " x"} << 2 << 2 << "\\x";
    // An empty text still gets its separator, so "a", "" and "b" are joined with two backslashes
    // in a row.
    QTest::newRow("empty middle text") << QStringList{"a", " ", "  b"} << 3 << 3 << "a\\\\b";
    QTest::newRow("empty leaf text") << QStringList{"a", " "} << 2 << 2 << "a\\";
    const QString a200(200, QLatin1Char('a'));
    const QString b54(54, QLatin1Char('b'));
    const QString b60(60, QLatin1Char('b'));
    // 200 bytes, one separator and 54 bytes make 255, the most that a path may have. In the next
    // row 60 bytes would make 261, so six of them are cut.
    QTest::newRow("exactly 255") << QStringList{a200, " " + b54} << 2 << 2 << a200 + "\\" + b54;
    QTest::newRow("cut to 255") << QStringList{a200, " " + b60} << 2 << 2 << (a200 + "\\" + b60).left(255);
    // The first text fills the path, and even the separator has no room.
    QTest::newRow("cut in the separator") << QStringList{QString(255, QLatin1Char('a')), " b"} << 2 << 2
                                          << QString(255, QLatin1Char('a'));
    // 253 bytes and a separator, then a character of two bytes: it does not fit.
    QTest::newRow("cut before a split character")
        << QStringList{QString(253, QLatin1Char('a')), QStringLiteral(" \u00e9\u00e9")} << 2 << 2
        << QString(253, QLatin1Char('a')) + "\\";
    // 252 bytes and the separator make 253, so one character of two bytes brings it to 255 and the
    // second is left out.
    QTest::newRow("two-byte character just fits")
        << QStringList{QString(252, QLatin1Char('a')), QStringLiteral(" \u00e9\u00e9")} << 2 << 2
        << QString(252, QLatin1Char('a')) + QStringLiteral("\\\u00e9");
}

void TestCatalogTree::levelAndFullPath()
{
    QFETCH(QStringList, start);
    QFETCH(int, index);
    QFETCH(int, level);
    QFETCH(QString, path);
    CatalogTree t;
    build(t, start);
    CatalogNode& n = t.Item(index);
    QCOMPARE(n.Level(), level);
    const std::string full = t.FullPath(n);
    // The limit is in bytes, so it is checked on the UTF-8 string. The QString compared below may
    // have fewer characters than that.
    QVERIFY(full.size() <= 255);
    QCOMPARE(QString::fromStdString(full), path);
}

void TestCatalogTree::textsCutAtCharacters()
{
    CatalogTree t;
    // 300 bytes in all, more than a text may hold. 85 characters of three bytes fill 255 exactly,
    // so the first cut does not yet show whether characters are split.
    const std::string euros = [] {
        std::string s;
        for (int k = 0; k < 100; ++k)
            s += "\xe2\x82\xac"; // 3 bytes each: 85 fit in 255
        return s;
    }();
    t.AddChild(0, euros, record());
    QCOMPARE(t.Item(1).Text().size(), std::size_t(255));
    // The letter in front shifts each character by one byte: 1 + 84 * 3 is 253, and one more
    // character would need 256. A cut at 255 would go through the middle of it.
    t.SetText(t.Item(1), "a" + euros);
    QCOMPARE(t.Item(1).Text().size(), std::size_t(253)); // "a" and 84 whole characters
    QCOMPARE(t.Item(1).Text().view(), std::string_view("a" + euros.substr(0, 252)));
    t.SetText(t.Item(1), "");
    QVERIFY(t.Item(1).Text().empty());
    // Paths of deep chains stay capped.
    for (int k = 1; k < 200; ++k)
        t.AddChild(k, "seg", record());
    QCOMPARE(t.FullPath(t.Item(200)).size(), std::size_t(255));
}

void TestCatalogTree::collapseAndExpand()
{
    CatalogTree t;
    build(t, {"A", " B", "  C", " D", "E"});
    CatalogNode& a = t.Item(1);
    CatalogNode& b = t.Item(2);
    CatalogNode& c = t.Item(3);
    for (CatalogNode* n : {&a, &b, &c})
        t.SetExpanded(*n, true);
    // Closing an item also closes everything in its branch, so opening it again shows its children
    // but none of theirs.
    t.SetExpanded(a, false);
    QVERIFY(!a.Expanded() && !b.Expanded() && !c.Expanded());
    t.SetExpanded(a, true);
    QVERIFY(a.Expanded() && !b.Expanded());

    // An item's own flag alone: its branch and the current item stay as they
    // are, and the observer hears of it once, only when it changes.
    Recorder rec;
    rec.tree = &t;
    t.SetObserver(&rec);
    t.SetExpanded(b, true);
    t.SetExpanded(c, true);
    t.SetCurrent(&c);
    // The lines above were logged too, as the observer is already set; they are dropped so that
    // the log holds just the two calls under test.
    rec.log.clear();
    t.SetOwnExpanded(b, false);
    // The second call changes nothing and must not be reported, which is why one line is expected
    // below.
    t.SetOwnExpanded(b, false);
    QVERIFY(!b.Expanded() && c.Expanded());
    QCOMPARE(rec.log, QStringList{"expanded B off"});
    t.SetOwnExpanded(b, true);
    QCOMPARE(currentText(t), QStringLiteral("C"));
    // The root keeps its state against this call as it does against SetExpanded further down.
    t.SetOwnExpanded(t.Root(), false);
    QVERIFY(t.Root().Expanded());
    // rec was declared after the tree and is destroyed first, so it has to be taken off before the
    // end of the test.
    t.SetObserver(nullptr);

    // An item without children can be expanded; its first child shows at once.
    CatalogNode& e = t.Item(5);
    t.SetExpanded(e, true);
    QVERIFY(e.Expanded());
    t.AddChild(5, "E1", record());
    QVERIFY(e.Expanded());

    // Removing the last child collapses the parent; removing one of two does not.
    t.SetExpanded(b, true);
    t.Remove(t.Index(c));
    QVERIFY(!b.Expanded());
    t.Remove(t.Index(t.Item(indexOf(t, "D"))));
    QVERIFY(a.Expanded()); // B is still there
    t.Remove(t.Index(b));
    QVERIFY(!a.Expanded());
    // The root never collapses.
    t.SetExpanded(t.Root(), false);
    QVERIFY(t.Root().Expanded());
    // Two top-level items are left, A and then E with its child. Each removal brings the next one
    // to index 1.
    t.Remove(1);
    t.Remove(1);
    QVERIFY(t.Root().Expanded());
    QCOMPARE(t.ItemCount(), 0);
}

void TestCatalogTree::depthLimit()
{
    CatalogTree t;
    QStringList reported;
    t.SetAddErrorReporter([&](const std::string& m) { reported << QString::fromStdString(m); });
    std::int32_t last = 0;
    // Each item goes under the one before, so in this chain the index of an item equals its level.
    for (int level = 1; level <= CatalogTree::MaxLevel; ++level)
        last = t.AddChild(last, "d" + std::to_string(level), record());
    QCOMPARE(last, 256);
    QCOMPARE(t.Item(256).Level(), 256);
    QVERIFY(reported.isEmpty());

    // Too deep is reported and answered with 0, like an index past the end; it is not thrown. The
    // batch below must be refused in the same way, with one report of its own.
    QCOMPARE(t.AddChild(256, "too deep", record()), 0);
    QCOMPARE(t.AddChildren(256, {{"too deep", record()}}), 0);
    QCOMPARE(reported, (QStringList{MaxOutlineDepthExceeded, MaxOutlineDepthExceeded}));
    QCOMPARE(t.ItemCount(), 256);
    // A sibling of the deepest item stays at its level and passes.
    QCOMPARE(t.AddSibling(256, "beside", record()), 257);
    QCOMPARE(t.Item(257).Level(), 256);
    QCOMPARE(t.AddChild(255, "also fits", record()), 258);
    QVERIFY(t.FullPath(t.Item(257)).size() <= 255);

    // Collapsing the top and removing the chain need no deep recursion.
    for (std::int32_t i = 1; i <= 255; ++i)
        t.SetExpanded(t.Item(i), true);
    t.SetCurrent(&t.Item(256));
    t.SetExpanded(t.Item(1), false);
    QVERIFY(!t.Item(255).Expanded());
    QCOMPARE(t.SelectedIndex(), 1);
    t.Remove(1);
    QCOMPARE(t.ItemCount(), 0);
    QCOMPARE(t.SelectedIndex(), 0);
}

void TestCatalogTree::addChildrenBatch()
{
    CatalogTree t;
    Recorder rec;
    rec.tree = &t;
    // Filled before the observer is set, so the log holds nothing but the batch.
    build(t, {"A", " A1", "B"});
    t.SetObserver(&rec);
    std::vector<CatalogTree::NewItem> items;
    for (int k = 0; k < 1000; ++k)
        items.push_back({ShortString("k" + std::to_string(k)), record()});
    // A1 is item 2, so the first of the batch becomes item 3 and the last one 1002, and B moves
    // from 3 to 1003.
    QCOMPARE(t.AddChildren(1, std::move(items)), 3);
    t.SetObserver(nullptr);
    // The batch is announced once, as 1000 rows from row 1 of A, behind A1. Views then need one
    // update instead of 1000.
    QCOMPARE(rec.log, (QStringList{"beginInsert A 1 1000 (count 3)", "endInsert (count 1003)"}));
    QCOMPARE(t.ItemCount(), 1003);
    QCOMPARE(t.Item(3).Text().str(), std::string("k0"));
    QCOMPARE(t.Item(1002).Text().str(), std::string("k999"));
    QCOMPARE(t.Item(1003).Text().str(), std::string("B"));
    QCOMPARE(t.Item(1002).Parent(), &t.Item(1));
    QCOMPARE(t.Item(1).ChildCount(), 1001);
    QVERIFY(!t.Item(1).Expanded());

    // Into the top level, and into an empty tree's root.
    QCOMPARE(t.AddChildren(0, {{"T1", record()}, {"T2", record()}}), 1004);
    QCOMPARE(t.Item(1005).Level(), 1);
    CatalogTree empty;
    QCOMPARE(empty.AddChildren(0, {{"only", record()}}), 1);
    QCOMPARE(shape(empty), QStringLiteral("1:only"));
    // Nothing to add: no result and no change.
    QCOMPARE(t.AddChildren(2, {}), 0);
    QCOMPARE(t.ItemCount(), 1005);
}

void TestCatalogTree::clearFreesEverything()
{
    CatalogTree t;
    // A first fill and Clear keeps whatever the tree holds on to between catalogs.
    t.AddChild(0, "warm", t.MakeData(0, "", "w"));
    t.Clear();
    const long before = g_liveBlocks;
    for (int k = 0; k < 5000; ++k) {
        // The first item must not reach the remainder, as the count of the empty tree is 0. For
        // the others 1 + k % count stays between 1 and the count.
        const std::int32_t at = k == 0 ? 0 : 1 + k % t.ItemCount();
        t.AddChild(k % 7 == 0 ? 0 : at, "item " + std::to_string(k),
                   record("description " + std::to_string(k) + std::string(40, '.'), k % 2,
                          k % 2 ? "/files/number/" + std::to_string(k) : ""));
    }
    // Puts texts into the tree's own storage as well, so that Clear has to give back both kinds:
    // these and the records with blocks of their own.
    t.AddChild(0, "interned", t.MakeData(1, t.Intern("/path").view(), "descr"));
    t.SetCurrent(&t.Item(100));
    const long filled = g_liveBlocks;
    t.Clear();
    const long after = g_liveBlocks;
    // Each of the 5000 records has at least one block for its long description. This shows that
    // the count would notice them if Clear left them behind.
    QVERIFY(filled > before + 5000);
    // Exactly equal, because the first fill above had already taken what the tree keeps.
    QCOMPARE(after, before);
    QCOMPARE(t.ItemCount(), 0);
    QCOMPARE(t.SelectedIndex(), 0);
    QVERIFY(!t.First());
    // Still usable.
    QCOMPARE(t.AddSibling(0, "again", record()), 1);
}

void TestCatalogTree::disposeAll()
{
    CatalogTree t;
    build(t, Sample);
    t.AddChild(0, "file", record(std::string(80, 'x'), 1, "/a/path/that/is/not/short/at/all"));
    const long before = g_liveBlocks;
    t.DisposeAll();
    QVERIFY(g_liveBlocks < before);
    // The records are gone but the items stay, with their texts, levels and order. Code that runs
    // after this has to expect null from Data.
    for (std::int32_t i = 1; i <= t.ItemCount(); ++i)
        QVERIFY(!t.Item(i).Data());
    QCOMPARE(shape(t), QStringLiteral("1:A 2:A1 3:A11 2:A2 1:B 1:C 1:file"));
    // Clearing has to cope with items that have no record any more.
    t.Clear();
    QCOMPARE(t.ItemCount(), 0);
}

void TestCatalogTree::replaceWith()
{
    CatalogTree shown;
    Recorder rec;
    rec.tree = &shown;
    build(shown, {"old"});
    shown.SetObserver(&rec);
    {
        CatalogTree loaded;
        loaded.AddChild(0, "L1", loaded.MakeData(0, "", "first"));
        loaded.AddChild(1, "L2", loaded.MakeData(1, "/x/y", "second"));
        loaded.AddChild(0, "L3", loaded.MakeData(0, "", ""));
        // The items change trees without being announced one by one: the observer of the receiving
        // tree hears one reset, with the new count at its end.
        shown.ReplaceWith(loaded);
        QCOMPARE(loaded.ItemCount(), 0);
        QVERIFY(!loaded.First());
        QCOMPARE(loaded.AddChild(0, "fresh", record()), 1); // the emptied tree still works
    } // texts interned by loaded now belong to shown
    shown.SetObserver(nullptr);
    QCOMPARE(rec.log, (QStringList{"beginReset", "endReset (count 3)"}));
    QCOMPARE(shape(shown), QStringLiteral("1:L1 2:L2 1:L3"));
    // The top-level items have to point to the root of this tree. The root of the other one has
    // been destroyed by now, at the end of the block above.
    QCOMPARE(shown.Item(1).Parent(), &shown.Root());
    QCOMPARE(shown.Item(3).Parent(), &shown.Root());
    QCOMPARE(shown.Item(2).Data()->Path.str(), std::string("/x/y"));
    QCOMPARE(shown.Item(2).Data()->Descr.str(), std::string("second"));
    // The former current item went with the old contents, so the first of the new ones answers.
    QCOMPARE(shown.SelectedIndex(), 1);
    // L1 already has L2 at index 2, so the new child gets 3 and L3 moves to 4. Removing item 1
    // then takes all three.
    QCOMPARE(shown.AddChild(1, "more", record()), 3);
    shown.Remove(1);
    QCOMPARE(shape(shown), QStringLiteral("1:L3"));
}

void TestCatalogTree::identityInALoadedTree()
{
    // Loaded as the reader loads, so that the nodes' slab starts without
    // generation counts.
    CatalogTree t;
    {
        // Lives in a block of its own, so that the loader is gone before the tree is read or
        // changed.
        CatalogTree::Loader loader(t, 4, 4);
        loader.openRange(0);
        StringArena arena;
        std::vector<StringArena> arenas;
        for (std::int32_t k = 0; k < 4; ++k)
            loader.put(k, std::string(1, char('A' + k)), 1, "/p", "", arena);
        // The arena is handed over after the last put, since its texts have to stay alive for as
        // long as the tree uses them.
        arenas.push_back(std::move(arena));
        // Four items at level 1, each a branch of size 1, which counts the item itself.
        const std::uint16_t depths[] = {1, 1, 1, 1};
        const std::uint32_t branchSizes[] = {1, 1, 1, 1};
        loader.link(depths, branchSizes, arenas, 1);
    }
    QCOMPARE(shape(t), QStringLiteral("1:A 1:B 1:C 1:D"));
    CatalogNode& a = t.Item(1);
    CatalogNode& b = t.Item(2);
    CatalogNode& c = t.Item(3);
    // Taken before anything is removed. A reference can still be asked for after its item has
    // gone, where a plain pointer could not tell.
    const ItemRef refA = t.Ref(a), refB = t.Ref(b), refC = t.Ref(c);
    QCOMPARE(t.Find(refB), &b);

    t.Remove(2);
    QVERIFY(!t.Find(refB));
    QCOMPARE(t.Find(refA), &a); // its neighbours in the slab keep their names
    QCOMPARE(t.Find(refC), &c);
    const std::int32_t again = t.AddChild(0, "E", record());
    // The same address, so comparing pointers would take the new item for the old one. Only the
    // reference tells them apart.
    QCOMPARE(&t.Item(again), &b); // the node comes back...
    QVERIFY(!t.Find(refB));       // ...under another name
    QCOMPARE(t.Find(t.Ref(b)), &b);

    // Without memory for the counts the node is not used again, so no old
    // name can come to mean a new item.
    CatalogTree u;
    build(u, {"X", "Y"});
    const ItemRef refY = u.Ref(u.Item(2));
    CatalogNode* y = &u.Item(2);
    // Set right before the removal, so that no other allocation uses it up first.
    g_failNextNew = true;
    u.Remove(2);
    // The flag is clear again, so the removal did ask for memory, was refused and still went
    // through without throwing.
    QVERIFY(!g_failNextNew);
    QVERIFY(!u.Find(refY));
    // The freed node would be the natural choice for the next item; another address shows that it
    // was set aside.
    QVERIFY(&u.Item(u.AddChild(0, "Z", record())) != y);
    QVERIFY(!u.Find(refY));
    QCOMPARE(shape(u), QStringLiteral("1:X 1:Z"));
}

void TestCatalogTree::arenaTextsAtEveryOffset()
{
    // Lengths 1..37 put texts at every offset of the arena's blocks. A text
    // taken for a heap block of its own would be freed on Clear (a crash);
    // copies must own their bytes and outlive the tree's texts. The first
    // round leaves what the tree keeps between catalogs; the second must
    // give back everything it took.
    CatalogTree t;
    // 1 to 37 equal letters and then the number, so texts differ even where the letters repeat:
    // text(0) is "a0" and text(38) is "mm38".
    auto text = [](int k) { return std::string(std::size_t(1 + k % 37), char('a' + k % 26)) + std::to_string(k); };
    long afterFirst = 0;
    for (int round = 0; round < 2; ++round) {
        // Read at the start of the second round, when the items and copies of the first have been
        // destroyed and the tree has been cleared.
        if (round == 1)
            afterFirst = g_liveBlocks;
        std::vector<CatalogTree::NewItem> items;
        // Takes the vector's own block before the count starts, so that its growth is not mistaken
        // for blocks of texts.
        items.reserve(3000);
        const long start = g_liveBlocks;
        for (int k = 0; k < 3000; ++k)
            items.push_back({t.Intern(text(k)), t.MakeData(1, text(k + 1), text(k + 2))});
        QVERIFY(g_liveBlocks - start < 30); // a few arena blocks, not one per text
        QCOMPARE(t.AddChildren(0, std::move(items)), 1);
        std::vector<ShortString> copies;
        // Copies made while the tree still has its texts. They are read again after Clear, when
        // the originals are gone.
        for (CatalogNode* n = t.First(); n; n = t.Next(n))
            copies.push_back(n->Data()->Path);
        int k = 0;
        for (CatalogNode* n = t.First(); n; n = t.Next(n), ++k) {
            QCOMPARE(n->Text().str(), text(k));
            QCOMPARE(n->Data()->Descr.str(), text(k + 2));
            // Another address shows that the copy has bytes of its own and does not point into the
            // tree's storage.
            QVERIFY(copies[std::size_t(k)].data() != n->Data()->Path.data());
        }
        t.Clear();
        for (k = 0; k < 3000; ++k)
            QCOMPARE(copies[std::size_t(k)].str(), text(k + 1));
    }
    // The atomic itself cannot be copied into the comparison, so its value is read first.
    QCOMPARE(g_liveBlocks.load(), afterFirst);
}

void TestCatalogTree::observer_data()
{
    QTest::addColumn<QString>("op");
    QTest::addColumn<QStringList>("log");
    // Start: A > A1, A2 > A21; B. Everything expanded.
    QTest::newRow("add child") << "addchild A2" << QStringList{"beginInsert A2 1 1 (count 5)", "endInsert (count 6)"};
    QTest::newRow("add sibling") << "addsibling A1" << QStringList{"beginInsert A 2 1 (count 5)", "endInsert (count 6)"};
    // A and B have rows 0 and 1 under the root, so the new item gets row 2.
    QTest::newRow("add at 0") << "addchild 0" << QStringList{"beginInsert root 2 1 (count 5)", "endInsert (count 6)"};
    // The index is checked before the observer hears anything, so there is no begin without an
    // end.
    QTest::newRow("failed add") << "addchild 9" << QStringList{};
    QTest::newRow("remove") << "remove A1" << QStringList{"beginRemove A 0 (count 5)", "endRemove (count 4)"};
    // The parent collapses after the removal has been closed, so the observer is not told of it
    // between begin and end.
    QTest::newRow("remove a last child") << "remove A21"
                                         << QStringList{"beginRemove A2 0 (count 5)", "endRemove (count 4)", "expanded A2 off"};
    // One row goes from the root, but four items from the count, since the branch goes with it.
    // The items below are not announced.
    QTest::newRow("remove a branch") << "remove A" << QStringList{"beginRemove root 0 (count 5)", "endRemove (count 1)"};
    QTest::newRow("clear") << "clear" << QStringList{"beginReset", "endReset (count 0)"};
    QTest::newRow("text") << "text A1" << QStringList{"text A1"};
    // Just the flags that change are reported, the item first and then those below it. A1 and A21
    // were closed already and stay silent.
    QTest::newRow("collapse") << "collapse A" << QStringList{"expanded A off", "expanded A2 off"};
    QTest::newRow("collapse collapsed") << "collapse A1" << QStringList{};
    QTest::newRow("expand expanded") << "expand A" << QStringList{};
}

void TestCatalogTree::observer()
{
    QFETCH(QString, op);
    QFETCH(QStringList, log);
    CatalogTree t;
    build(t, {"A", " A1", " A2", "  A21", "B"});
    // A and A2 are opened before the observer is set, so these two changes are not in the log.
    t.SetExpanded(t.Item(1), true);
    t.SetExpanded(t.Item(3), true);
    Recorder rec;
    rec.tree = &t;
    t.SetObserver(&rec);
    const QString verb = op.section(QLatin1Char(' '), 0, 0);
    const QString arg = op.section(QLatin1Char(' '), 1);
    // "0" and "9" are taken as indexes, where 9 lies past the five items; anything else is the
    // text of an item. For "clear" the result is -1 and is not used.
    const std::int32_t i = arg == QLatin1String("0") ? 0 : arg == QLatin1String("9") ? 9 : indexOf(t, arg.toLatin1().constData());
    if (verb == QLatin1String("addchild"))
        t.AddChild(i, "n", record());
    else if (verb == QLatin1String("addsibling"))
        t.AddSibling(i, "n", record());
    else if (verb == QLatin1String("remove"))
        t.Remove(i);
    else if (verb == QLatin1String("clear"))
        t.Clear();
    else if (verb == QLatin1String("text"))
        t.SetText(t.Item(i), "renamed");
    else
        t.SetExpanded(t.Item(i), verb == QLatin1String("expand"));
    t.SetObserver(nullptr);
    // The observer hears of a new text when it is already in place, so the log has "renamed". It
    // is put back to the old name to match the table.
    QCOMPARE(rec.log.join(QLatin1String(" | ")).replace(QLatin1String("text renamed"), QLatin1String("text A1")),
             log.join(QLatin1String(" | ")));
}

namespace {
// The tree as the plainest code would keep it: items in depth-first order,
// each with its level, renumbered by position.
class NaiveTree {
public:
    struct Item {
        int id;
        int level;
        bool expanded;
    };
    // The item at position p has index p + 1. A branch is the item and the deeper ones directly
    // behind it, so levels and order are enough and no links are kept.
    std::vector<Item> v;
    int current = -1; // id; -1 for none

    // One past the last item of the branch at p. For the levels 1 2 3 2 1, end(0) is 4 and end(1)
    // is 3.
    std::size_t end(std::size_t p) const
    {
        std::size_t q = p + 1;
        while (q < v.size() && v[q].level > v[p].level)
            ++q;
        return q;
    }
    // The nearest earlier item of a lower level, or -1 for the root. In 1 2 3 2 1 the parent of
    // position 3 is 0, as the levels 3 and 2 before it are not lower.
    long parentOf(std::size_t p) const
    {
        for (long q = long(p) - 1; q >= 0; --q)
            if (v[std::size_t(q)].level < v[p].level)
                return q;
        return -1;
    }
    long pos(int id) const
    {
        for (std::size_t p = 0; p < v.size(); ++p)
            if (v[p].id == id)
                return long(p);
        return -1;
    }
    bool hasChildren(std::size_t p) const { return p + 1 < v.size() && v[p + 1].level > v[p].level; }

    // Returns the 1-based index of the first new item, or 0.
    std::int32_t add(std::int32_t i, bool asChild, const std::vector<int>& ids)
    {
        // The index has to be 0 or that of an existing item; it is not checked here. The random
        // test does not pass failing indexes to the model.
        std::size_t at;
        int level;
        if (i == 0) {
            at = v.size();
            level = 1;
        } else {
            const auto p = std::size_t(i - 1);
            if (asChild) {
                if (v[p].level >= CatalogTree::MaxLevel)
                    return 0;
                at = end(p);
                level = v[p].level + 1;
            } else {
                // A sibling goes behind everything below the common parent. In 1 2 3 2 1 a sibling
                // of item 2 goes to position 4 and is item 5.
                const long pp = parentOf(p);
                at = pp < 0 ? v.size() : end(std::size_t(pp));
                level = v[p].level;
            }
        }
        for (std::size_t k = 0; k < ids.size(); ++k)
            v.insert(v.begin() + long(at + k), Item{ids[k], level, false});
        return std::int32_t(at + 1);
    }

    void remove(std::int32_t i)
    {
        // All that depends on positions is worked out before the erase, which shifts everything
        // behind p. The parent lies before p, so its position still holds afterwards.
        const auto p = std::size_t(i - 1);
        const std::size_t e = end(p);
        const long pp = parentOf(p);
        const int level = v[p].level;
        const long cur = current < 0 ? -1 : pos(current);
        const bool lost = cur >= long(p) && cur < long(e);
        v.erase(v.begin() + long(p), v.begin() + long(e));
        const bool orphaned = pp >= 0 && !hasChildren(std::size_t(pp));
        if (orphaned)
            v[std::size_t(pp)].expanded = false;
        if (!lost)
            return;
        // The order of these cases is the rule: no items, then a parent left without children,
        // then the next sibling, then the previous one. An orphaned parent has to come first,
        // since it has no child left to choose.
        if (v.empty())
            current = -1;
        else if (orphaned)
            current = v[std::size_t(pp)].id;
        else if (p < v.size() && v[p].level == level)
            current = v[p].id; // the next sibling moved up into the row
        else
            for (long q = long(p) - 1; q >= 0; --q)
                if (v[std::size_t(q)].level == level) {
                    current = v[std::size_t(q)].id;
                    break;
                }
    }

    void setExpanded(std::int32_t i, bool on)
    {
        const auto p = std::size_t(i - 1);
        // Opening sets one flag and does not look at the branch or at the current item; closing
        // clears the whole branch.
        if (on) {
            v[p].expanded = true;
            return;
        }
        const std::size_t e = end(p);
        const long cur = current < 0 ? -1 : pos(current);
        for (std::size_t q = p; q < e; ++q)
            v[q].expanded = false;
        // The current item moves up only when it is below p and p itself is shown. When p is
        // hidden it is left alone, and selectedIndex later finds the outer ancestor.
        if (cur > long(p) && cur < long(e) && shown(p))
            current = v[p].id;
    }

    bool shown(std::size_t p) const
    {
        // Only the ancestors decide whether an item is shown. Its own flag concerns its children.
        for (long q = parentOf(p); q >= 0; q = parentOf(std::size_t(q)))
            if (!v[std::size_t(q)].expanded)
                return false;
        return true;
    }

    std::int32_t selectedIndex()
    {
        if (v.empty()) {
            current = -1;
            return 0;
        }
        if (current < 0)
            current = v[0].id;
        long p = pos(current);
        long shownAt = p;
        // The loop goes on to the top and keeps the last closed ancestor that it meets, which is
        // the outermost and so the one in view. With A and B both closed above C, it notes B and
        // then A.
        for (long q = parentOf(std::size_t(p)); q >= 0; q = parentOf(std::size_t(q)))
            if (!v[std::size_t(q)].expanded)
                shownAt = q;
        // The answer is stored, so opening the branch later does not bring the hidden item back as
        // the current one.
        current = v[std::size_t(shownAt)].id;
        return std::int32_t(shownAt + 1);
    }
};

// In the random test the text of an item is its id in digits; other texts would make stoi throw.
int idOf(const CatalogNode& n) { return std::stoi(n.Text().str()); }

// Compares the whole tree with the model; empty when they agree.
QString differences(CatalogTree& t, const NaiveTree& m)
{
    // Compared first, because the loop asks the tree for as many items as the model has.
    if (t.ItemCount() != std::int32_t(m.v.size()))
        return QStringLiteral("ItemCount %1, model %2").arg(t.ItemCount()).arg(m.v.size());
    CatalogNode* walk = t.First();
    std::vector<long> above; // position of the latest item at each level
    for (std::size_t p = 0; p < m.v.size(); ++p) {
        const auto i = std::int32_t(p + 1);
        CatalogNode& n = t.Item(i);
        const auto level = std::size_t(m.v[p].level);
        // The parent is taken from the latest item one level up, without a search back. For the
        // levels 1 2 2 the third item finds position 0. Cutting the list to the level then drops
        // deeper items that have ended.
        const long pp = level == 1 ? -1 : above.at(level - 2);
        above.resize(level);
        above[level - 1] = long(p);
        const CatalogNode* parent = n.Parent();
        const bool parentOk = pp < 0 ? parent->IsRoot() : !parent->IsRoot() && t.Index(*parent) == pp + 1;
        if (idOf(n) != m.v[p].id || n.Level() != m.v[p].level || n.Expanded() != m.v[p].expanded || t.Index(n) != i
            || !parentOk || parent->Child(n.Row()) != &n || walk != &n)
            return QStringLiteral("item %1: id %2/%3 level %4/%5 expanded %6/%7 index %8 parent %9")
                .arg(i)
                .arg(idOf(n))
                .arg(m.v[p].id)
                .arg(n.Level())
                .arg(m.v[p].level)
                .arg(n.Expanded())
                .arg(m.v[p].expanded)
                .arg(t.Index(n))
                .arg(parentOk);
        walk = t.Next(walk);
    }
    return {};
}
} // namespace

void TestCatalogTree::randomAgainstNaiveModel_data()
{
    QTest::addColumn<unsigned>("seed");
    QTest::addColumn<int>("steps");
    QTest::newRow("seed 1") << 1u << 6000;
    QTest::newRow("seed 2") << 2u << 6000;
    QTest::newRow("seed 20261222") << 20261222u << 6000;
}

void TestCatalogTree::randomAgainstNaiveModel()
{
    QFETCH(unsigned, seed);
    QFETCH(int, steps);
    std::mt19937 rng(seed);
    // Gives 0 to n - 1 and needs n above 0. The standard fixes the generator but not how a
    // distribution uses it, so a seed gives the same run only with the same library.
    auto below = [&](int n) { return int(std::uniform_int_distribution<int>(0, n - 1)(rng)); };
    CatalogTree t;
    NaiveTree m;
    // Ids are not used twice, so an item stays recognisable after its index has changed or others
    // have been removed.
    int nextId = 0;
    QStringList reported;
    t.SetAddErrorReporter([&](const std::string& msg) { reported << QString::fromStdString(msg); });

    for (int step = 0; step < steps; ++step) {
        const int n = t.ItemCount();
        // Grow to a few thousand items, then hover there.
        const int roll = below(100);
        // 0 stands for an empty tree. In that case the first branch below is taken whatever the
        // roll, so the others have an existing index.
        const int any = n == 0 ? 0 : 1 + below(n); // an existing index
        QString op;
        if (roll < 30 || n == 0) {
            const bool asChild = below(3) != 0;
            const std::int32_t at = below(10) == 0 ? 0 : any;
            const int id = nextId++;
            op = QStringLiteral("%1 %2").arg(asChild ? "AddChild" : "AddSibling").arg(at);
            // The model says what to expect, 0 included when the new item would be too deep.
            const std::int32_t want = m.add(at, asChild, {id});
            const std::string text = std::to_string(id);
            const std::int32_t got = asChild ? t.AddChild(at, text, record()) : t.AddSibling(at, text, record());
            QVERIFY2(got == want, qPrintable(op));
        } else if (roll < 36) {
            std::vector<int> ids;
            std::vector<CatalogTree::NewItem> items;
            for (int k = below(40) + 1; k > 0; --k) {
                ids.push_back(nextId);
                // The number goes up after both uses, so the id in the model and the text in the
                // tree are the same.
                items.push_back({ShortString(std::to_string(nextId++)), record()});
            }
            const std::int32_t at = below(10) == 0 ? 0 : any;
            op = QStringLiteral("AddChildren %1 x%2").arg(at).arg(ids.size());
            const std::int32_t want = m.add(at, true, ids);
            QVERIFY2(t.AddChildren(at, std::move(items)) == want, qPrintable(op));
        } else if (roll < 58 - (n < 1500 ? 8 : 0)) {
            op = QStringLiteral("Remove %1").arg(any);
            m.remove(any);
            t.Remove(any);
        } else if (roll < 75) {
            const bool on = below(3) != 0;
            op = QStringLiteral("SetExpanded %1 %2").arg(any).arg(on);
            m.setExpanded(any, on);
            t.SetExpanded(t.Item(any), on);
        } else if (roll < 85) {
            // The user picks a shown row.
            if (m.shown(std::size_t(any - 1))) {
                // A hidden item is passed over, as a user could not click it.
                op = QStringLiteral("SetCurrent %1").arg(any);
                m.current = m.v[std::size_t(any - 1)].id;
                t.SetCurrent(&t.Item(any));
            }
        } else if (roll < 97) {
            op = QStringLiteral("SelectedIndex");
            // Both sides may change their current item when asked, so they have to be asked in the
            // same step.
            const std::int32_t want = m.selectedIndex();
            QVERIFY2(t.SelectedIndex() == want, qPrintable(QStringLiteral("step %1: %2, model %3").arg(step).arg(t.SelectedIndex()).arg(want)));
        } else if (roll < 98) {
            // One to three past the end. The model is left alone, since a failed add must change
            // nothing.
            const std::int32_t past = n + 1 + below(3);
            op = QStringLiteral("AddChild %1 (fails)").arg(past);
            QVERIFY(t.AddChild(past, "x", record()) == 0);
        } else if (roll == 98) {
            // Neither giving back spare room nor a trip through another tree changes a thing
            // but the current item, which a replaced catalog does not keep.
            if (below(2) == 0) {
                op = QStringLiteral("ShrinkToFit %1").arg(any);
                CatalogNode& node = any == 0 ? t.Root() : t.Item(any);
                t.ShrinkToFit(node);
                // The parent's list is shrunk too, or the root's once more when the node is the
                // root.
                t.ShrinkToFit(*(node.IsRoot() ? &node : node.Parent()));
            } else {
                op = QStringLiteral("ReplaceWith there and back");
                CatalogTree other;
                other.ReplaceWith(t);
                t.ReplaceWith(other);
                // The model forgets its current item along with the tree, and the next question
                // makes the first item current in both.
                m.current = -1;
            }
        } else if (below(10) == 0) {
            op = QStringLiteral("Clear");
            m.v.clear();
            m.current = -1;
            t.Clear();
        }
        // A full comparison goes through the whole tree, so large trees get one every eighth step
        // and just a count in between. Small ones are compared each time, since empty and nearly
        // empty trees have the most special cases.
        if (step % 8 == 0 || t.ItemCount() < 50) {
            const QString diff = differences(t, m);
            QVERIFY2(diff.isEmpty(), qPrintable(QStringLiteral("seed %1 step %2 after %3: %4").arg(seed).arg(step).arg(op, diff)));
        } else {
            QVERIFY2(t.ItemCount() == std::int32_t(m.v.size()), qPrintable(op));
        }
    }
    // The last step may have been one with only the count checked, so the run ends with a full
    // comparison.
    QCOMPARE(differences(t, m), QString());
    // The deliberate adds past the end are the one kind of failure expected. A run that reached
    // the depth limit would report another message and fail here.
    for (const QString& r : reported)
        QCOMPARE(r, QString::fromLatin1(OutlineIndexNotFound));
}

QTEST_APPLESS_MAIN(TestCatalogTree)
#include "tst_catalogtree.moc"
