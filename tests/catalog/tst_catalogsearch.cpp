// The search snapshot of a catalog: matches kept right through long random
// runs of every edit, undo and redo (against a fresh scan of the tree after
// each step), building in slices, the order of next and previous with
// wrap-around, and the items the filter shows.
#include "catalog/CatalogEditor.h"
#include "catalog/CatalogSearch.h"

#include <QtTest>

#include <algorithm>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {
// Tests that the search snapshot gives the same answers as the tree it was taken from, and tests
// the helpers that order, step through and filter its matches. In the edit tests control runs from
// CatalogEditor through this listener into CatalogSearch::Follow, and the result of Find is then
// compared with scan, which reads the tree afresh. The listener must be set before the edits it is
// to report, and it holds the search by reference. The other tests take a small tree, mostly the
// shared Sample that build turns into items, and compare what comes back with rows of expected
// texts.
struct Follower : CatalogListener {
    CatalogSearch& search;
    explicit Follower(CatalogSearch& s) : search(s) {}
    void catalogChanged(const CatalogChange& change) override { search.Follow(change); }
};

// What a search must find: every item of the tree checked on its own.
std::vector<CatalogNode*> scan(CatalogTree& tree, const SearchQuery& q)
{
    // Each item goes into a chunk of its own, so nothing of the snapshot under test is used. The
    // matching rules still come from SearchChunkFor: this is a check on which items and texts the
    // snapshot holds, not on what counts as a match.
    std::vector<CatalogNode*> out;
    for (CatalogNode* n = tree.First(); n; n = tree.Next(n)) {
        SearchChunk one;
        one.Add(0, 0, *n);
        std::vector<SearchHit> hits;
        SearchChunkFor(one, q, hits);
        if (!hits.empty())
            out.push_back(n);
    }
    return out;
}

// Orders by address, which means nothing in the tree but lets two results be compared whatever
// order they came in. Duplicates are kept, so an item found twice still makes the comparison fail.
std::vector<CatalogNode*> sorted(std::vector<CatalogNode*> v)
{
    std::sort(v.begin(), v.end());
    return v;
}

// The accented letter is written once as two bytes of UTF-8 and once as the single byte E9, which
// is not valid UTF-8, so both forms pass through the search. The calls of pick(8) rely on there
// being eight entries.
const char* const Words[] = {"R\xC3\xA9sum\xC3\xA9", "resume", "Taxes", "TAXES 2004", "Caf\xE9", "holiday", "photos", ""};

// Builds a tree from lines "level|name|descr|path" (path: a file reference).
void build(CatalogTree& t, const QStringList& lines)
{
    // Holds the latest item at each level, with the root at 0. After levels 1, 2, 3 it has four
    // entries; a following "2|Plain" cuts it to two, takes at[1] ("Letters") as parent and is
    // pushed as the new level 2. Levels start at 1 and may go at most one deeper than the line
    // before: a skipped level would be filled with 0 and put the item under the root.
    std::vector<std::int32_t> at{0};
    for (const QString& line : lines) {
        // The level and the name must be there; a missing description or path is read as empty
        // through value().
        const QStringList f = line.split('|');
        const int level = f[0].toInt();
        at.resize(std::size_t(level));
        const std::string path = f.value(3).toStdString();
        at.push_back(t.AddChild(at[std::size_t(level - 1)], f[1].toStdString(),
                                t.MakeData(path.empty() ? 0 : 1, path, f.value(2).toStdString())));
    }
}

QStringList texts(const std::vector<CatalogNode*>& nodes)
{
    QStringList out;
    for (const CatalogNode* n : nodes)
        out << QString::fromStdString(n->Text().str());
    return out;
}
} // namespace

// Qt Test runs the private slots, and a slot is run once for each row of its _data partner. The
// slots build their own trees, so no row depends on an earlier one.
class TestCatalogSearch : public QObject {
    Q_OBJECT
private slots:
    void matchesFollowEdits();
    void builtInSlices();
    void stepOrder_data();
    void stepOrder();
    void orderByTree_data();
    void orderByTree();
    void shownItems_data();
    void shownItems();
    void whereMatched_data();
    void whereMatched();
};

// A fixed seed makes a failure repeatable with the same build. The generator is not seeded again
// between runs, so each run goes on from where the last one left the sequence.
void TestCatalogSearch::matchesFollowEdits()
{
    std::mt19937 rng(1234);
    auto pick = [&](int n) { return int(rng() % unsigned(n)); };
    // One time in three a second word is added, which gives the queries of two words something to
    // match within one text.
    auto word = [&] { return std::string(Words[pick(8)]) + (pick(3) ? "" : " " + std::string(Words[pick(8)])); };
    // "srv" is in none of the Words: only the paths made by the drop case below can bring it in.
    const std::vector<SearchQuery> queries = {SearchQuery::Parse("resume"), SearchQuery::Parse("taxes 2004"),
                                              SearchQuery::Parse("cafe"), SearchQuery::Parse("srv"),
                                              SearchQuery::Parse("photos holiday")};
    for (int run = 0; run < 6; ++run) {
        CatalogTree tree;
        CatalogEditor editor(tree);
        CatalogSearch search(tree);
        Follower follower(search);
        editor.SetListener(&follower);
        // The parent is drawn from 0, the root, up to the highest item number, so the tree nests
        // at random. These items do not go through the editor, so Build has to come after them.
        for (int i = 0; i < 40; ++i)
            tree.AddChild(pick(tree.ItemCount() + 1), word(), tree.MakeData(0, "", word()));
        search.Build();
        // Two stacks that own the steps. Undo takes the last of done and puts it on undone, and
        // redo takes it back, so steps are undone in the reverse of the order they were made.
        std::vector<std::unique_ptr<EditStep>> done, undone;
        for (int step = 0; step < 300; ++step) {
            // Deletes can empty the tree, so this may give null; anyFolder then falls back on the
            // root, as it does when a file is drawn.
            auto anyItem = [&]() -> CatalogNode* {
                return tree.ItemCount() ? &tree.Item(1 + pick(tree.ItemCount())) : nullptr;
            };
            auto anyFolder = [&]() -> CatalogNode& {
                CatalogNode* n = anyItem();
                return n && !n->Data()->IsFile ? *n : tree.Root();
            };
            std::unique_ptr<EditStep> s;
            QString what;
            try {
                // Of nine equal draws, two move or copy, two undo, and only 8 reaches the default,
                // redo. A draw that finds no item or an empty stack changes nothing, and the
                // comparison below runs all the same.
                switch (pick(9)) {
                case 0:
                    what = "add";
                    s = editor.AddFolder(anyFolder(), pick(2), word(), word());
                    break;
                case 1:
                    if (CatalogNode* n = anyItem()) {
                        what = "change";
                        s = editor.Change(*n, pick(2) ? std::optional<ShortString>(word()) : std::nullopt, ShortString(word()));
                    }
                    break;
                case 2:
                    if (CatalogNode* n = anyItem()) {
                        what = "delete";
                        s = editor.Delete(*n);
                    }
                    break;
                case 3: {
                    what = "drop";
                    std::vector<CatalogTree::NewItem> items;
                    // Counts down to 0 inclusive, so a drop brings one to four files.
                    for (int k = pick(4); k >= 0; --k)
                        items.push_back({ShortString(word()), TNodeData("", 1, "/srv/" + word())});
                    s = editor.Drop(anyFolder(), std::move(items));
                    break;
                }
                case 4:
                case 5:
                    if (CatalogNode* n = anyItem()) {
                        CatalogNode& to = anyFolder();
                        const bool copying = pick(2);
                        if (editor.WhyNot(*n, to, copying).empty()) {
                            what = copying ? "copy" : "move";
                            // The place is drawn as if a moved item had already left its folder.
                            // With 3 children, a move within the same folder leaves 2 others and
                            // draws from 0 to 2, while a copy draws from 0 to 3.
                            const int rows = to.ChildCount() - (!copying && n->Parent() == &to ? 1 : 0);
                            s = copying ? editor.Copy(*n, to, pick(rows + 1)) : editor.Move(*n, to, pick(rows + 1));
                        }
                    }
                    break;
                case 6:
                case 7:
                    if (!done.empty()) {
                        what = "undo";
                        // The step changes stacks only after Undo has returned, so a refusal
                        // leaves it where it was.
                        editor.Undo(*done.back());
                        undone.push_back(std::move(done.back()));
                        done.pop_back();
                    }
                    break;
                default:
                    if (!undone.empty()) {
                        what = "redo";
                        editor.Redo(*undone.back());
                        done.push_back(std::move(undone.back()));
                        undone.pop_back();
                    }
                    break;
                }
            } catch (const EditRefused&) {
                continue;
            }
            // Only a new edit sets s. It clears the steps to redo, which were made for a state of
            // the tree that the edit has left; undo and redo leave s null and so keep them.
            if (s) {
                done.push_back(std::move(s));
                undone.clear();
            }
            // Compared after each step rather than at the end of a run, so that the message names
            // the edit that first put the snapshot out.
            for (const SearchQuery& q : queries)
                QVERIFY2(sorted(search.Find(q)) == sorted(scan(tree, q)),
                         qPrintable(QStringLiteral("run %1 step %2 after %3 for \"%4\"").arg(run).arg(step).arg(what,
                                        QString::fromStdString(q.words[0]))));
        }
    }
}

void TestCatalogSearch::builtInSlices()
{
    CatalogTree tree;
    // Every tenth item is "Taxes", 100 in all. Every seventh goes under the item with the highest
    // number, so the build also meets nested items.
    for (int i = 0; i < 1000; ++i)
        tree.AddChild(i % 7 ? 0 : tree.ItemCount(), i % 10 ? "plain" : "Taxes", tree.MakeData(0, "", ""));
    CatalogSearch search(tree);
    int slices = 0;
    while (!search.BuildStep(64))
        ++slices;
    // BuildStep returns true from the call that finishes, which is not counted: 15 calls take 960
    // items, and the 16th takes the last 40.
    QCOMPARE(slices, 1000 / 64);
    QCOMPARE(search.Find(SearchQuery::Parse("taxes")).size(), 100u);

    // A change while the build is under way starts it over, so nothing is missed.
    CatalogEditor editor(tree);
    Follower follower(search);
    editor.SetListener(&follower);
    search.Reset();
    // Stops half-way, at 500 of 1000 items, so that both edits reach Follow during a build. Item 1
    // is a "Taxes" that goes and "More taxes" is a match that comes: a stale hit and a missed one
    // would each fail the comparison.
    search.BuildStep(500);
    editor.Delete(tree.Item(1));
    auto add = editor.AddFolder(tree.Root(), true, "More taxes", "");
    search.Build();
    QCOMPARE(sorted(search.Find(SearchQuery::Parse("taxes"))), sorted(scan(tree, SearchQuery::Parse("taxes"))));
    QVERIFY(search.Footprint() > 0);
}

// "tax" is found in four items: "To Anna" by its description, "2004.pdf" by its path, "Taxes" and
// "Deep tax" by name. The tests below rely on this order, and orderByTree takes "Taxes" by its
// position, 5.
static const QStringList Sample = {
    "1|Letters", "2|To Anna|taxes", "3|2004.pdf||/srv/taxes.pdf", "2|Plain", "1|Empty", "1|Taxes", "2|Old", "3|Deep tax"};

void TestCatalogSearch::stepOrder_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("from"); // text of the current item, empty for none
    QTest::addColumn<bool>("forward");
    QTest::addColumn<QStringList>("steps"); // the items made current in turn; a "*" after one that wrapped
    // Starting from no item is not a wrap. Only the fifth step, past the last of the four matches,
    // comes round to the first and gets the star.
    QTest::newRow("forward from none") << "tax" << "" << true << QStringList{"To Anna", "2004.pdf", "Taxes", "Deep tax", "To Anna*"};
    // "Plain" stands between "2004.pdf" and "Taxes" in the tree, so the step goes on from its
    // place and not from the first match.
    QTest::newRow("forward from a non-match") << "tax" << "Plain" << true << QStringList{"Taxes", "Deep tax", "To Anna*"};
    QTest::newRow("backward from none") << "tax" << "" << false << QStringList{"Deep tax", "Taxes", "2004.pdf", "To Anna", "Deep tax*"};
    QTest::newRow("backward from a non-match") << "tax" << "Empty" << false << QStringList{"2004.pdf", "To Anna", "Deep tax*"};
    QTest::newRow("one match wraps onto itself") << "anna" << "To Anna" << true << QStringList{"To Anna*", "To Anna*"};
    QTest::newRow("none") << "nothing" << "Letters" << true << QStringList{};
}

void TestCatalogSearch::stepOrder()
{
    QFETCH(QString, typed);
    QFETCH(QString, from);
    QFETCH(bool, forward);
    QFETCH(QStringList, steps);
    CatalogTree tree;
    build(tree, Sample);
    CatalogSearch search(tree);
    search.Build();
    ItemSet matches;
    for (CatalogNode* n : search.Find(SearchQuery::Parse(typed.toStdString())))
        matches.Insert(tree, *n);
    // Stays null when from is empty, which stands for no current item.
    CatalogNode* at = nullptr;
    for (CatalogNode* n = tree.First(); n && !from.isEmpty(); n = tree.Next(n))
        if (n->Text().view() == from.toStdString())
            at = n;
    // The same steps over the matches put in order from the wrong one.
    std::vector<CatalogNode*> ordered = search.Find(SearchQuery::Parse(typed.toStdString()));
    // Reversed so that OrderByTree has real work to do. The limit of one more than the number of
    // matches allows a run for each and is not 0 even when nothing matched.
    std::reverse(ordered.begin(), ordered.end());
    QVERIFY(OrderByTree(ordered, ordered.size() + 1));
    CatalogNode* orderedAt = at;
    QStringList got, gotOrdered;
    // With no steps expected the body still runs once, to show that a step finds nothing.
    for (int i = 0; i < steps.size() || (steps.isEmpty() && i == 0); ++i) {
        bool wrapped = false;
        at = StepMatch(tree, at, matches, forward, wrapped);
        // A walk of a few items finds the same one, or none.
        bool nearWrapped = false;
        // Has to start from orderedAt before the line below moves it on, because at has already
        // taken this step. Null is accepted here: it means the limit of 2 ended the walk before a
        // match was reached.
        CatalogNode* nearAt = StepMatch(tree, orderedAt, matches, forward, nearWrapped, 2);
        bool orderedWrapped = false;
        orderedAt = StepOrdered(ordered, orderedAt, forward, orderedWrapped);
        QVERIFY(!nearAt || (nearAt == orderedAt && nearWrapped == orderedWrapped));
        // Done before the break, so that an item found by StepOrdered alone would still be
        // recorded and fail the last comparison.
        if (orderedAt)
            gotOrdered << QString::fromStdString(orderedAt->Text().str()) + (orderedWrapped ? "*" : "");
        if (!at)
            break;
        got << QString::fromStdString(at->Text().str()) + (wrapped ? "*" : "");
    }
    QCOMPARE(got, steps);
    QCOMPARE(gotOrdered, steps);
}

void TestCatalogSearch::orderByTree_data()
{
    QTest::addColumn<QString>("shape");
    // The most ascending stretches the list may be made of before OrderByTree gives up. Sample has
    // 8 items: rotated by 3 they form two runs, 3 to 7 and 0 to 2, and reversed they form 8, which
    // is within 64 but over 5.
    QTest::addColumn<int>("maxRuns");
    QTest::addColumn<bool>("ordered");
    QTest::newRow("in order") << "sorted" << 1 << true;
    QTest::newRow("rotated: two runs") << "rotated" << 2 << true;
    QTest::newRow("rotated, one run allowed") << "rotated" << 1 << false;
    QTest::newRow("reversed: a run each") << "reversed" << 64 << true;
    QTest::newRow("reversed, too many runs") << "reversed" << 5 << false;
    // The list still reads 0 to 7, but the tree now has 5, 6, 7 before 0 to 4. That makes two
    // runs, within the 4 allowed.
    QTest::newRow("a branch moved") << "moved" << 4 << true;
    QTest::newRow("empty") << "empty" << 1 << true;
}

// Items of the tree put in depth-first order, a folder before its branch.
void TestCatalogSearch::orderByTree()
{
    QFETCH(QString, shape);
    QFETCH(int, maxRuns);
    QFETCH(bool, ordered);
    CatalogTree tree;
    build(tree, Sample);
    std::vector<CatalogNode*> items;
    for (CatalogNode* n = tree.First(); n; n = tree.Next(n))
        items.push_back(n);
    if (shape == "moved") {
        // "Taxes" with its branch before "Letters": the old order is now two places out.
        CatalogEditor editor(tree);
        editor.Move(*items[5], tree.Root(), 0);
    } else if (shape == "rotated") {
        std::rotate(items.begin(), items.begin() + 3, items.end());
    } else if (shape == "reversed") {
        std::reverse(items.begin(), items.end());
    } else if (shape == "empty") {
        items.clear();
    }
    // A refused list must come back as it was given, not partly sorted.
    const std::vector<CatalogNode*> given = items;
    QCOMPARE(OrderByTree(items, std::size_t(maxRuns)), ordered);
    if (!ordered) {
        QVERIFY(items == given);
        return;
    }
    // Walked after the move, so this is the new order of the tree. For "empty" it stays empty, to
    // match the cleared list.
    std::vector<CatalogNode*> walk;
    for (CatalogNode* n = tree.First(); n && shape != "empty"; n = tree.Next(n))
        walk.push_back(n);
    QVERIFY(items == walk);
    // Precedes has to be a strict order: true one way only for neighbours, a folder and its first
    // child among them, and false for an item against itself.
    for (std::size_t k = 1; k < walk.size(); ++k)
        QVERIFY(CatalogTree::Precedes(*walk[k - 1], *walk[k]) && !CatalogTree::Precedes(*walk[k], *walk[k - 1]));
    if (!walk.empty())
        QVERIFY(!CatalogTree::Precedes(*walk[0], *walk[0]));
}

void TestCatalogSearch::shownItems_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("shown");
    // "Old" does not match and is shown only because "Deep tax" lies under it; "Plain" and "Empty"
    // have no match in them and are left out.
    QTest::newRow("matches and their ancestors") << "tax" << QStringList{"Letters", "To Anna", "2004.pdf", "Taxes", "Old", "Deep tax"};
    QTest::newRow("a deep path match keeps its chain") << "srv" << QStringList{"Letters", "To Anna", "2004.pdf"};
    QTest::newRow("top level only") << "empty" << QStringList{"Empty"};
    QTest::newRow("nothing") << "zzz" << QStringList{};
}

void TestCatalogSearch::shownItems()
{
    QFETCH(QString, typed);
    QFETCH(QStringList, shown);
    CatalogTree tree;
    build(tree, Sample);
    CatalogSearch search(tree);
    search.Build();
    const ItemSet set = ShownItems(tree, search.Find(SearchQuery::Parse(typed.toStdString())));
    std::vector<CatalogNode*> got;
    for (CatalogNode* n = tree.First(); n; n = tree.Next(n))
        if (set.Contains(tree, *n))
            got.push_back(n);
    QCOMPARE(texts(got), shown);
    // The walk cannot see something extra in the set, but the count can. It also shows that
    // "Letters", which lies above two matches, is counted once.
    QCOMPARE(set.Count(), std::size_t(shown.size()));
}

void TestCatalogSearch::whereMatched_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("isFile");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("descr");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("places"); // n(ame), d(escription), p(ath)
    QTest::newRow("path folded") << "cafe" << 1 << "x.jpg" << "" << "/p/Caf\u00e9/x.jpg" << "p";
    QTest::newRow("description") << "cafe" << 0 << "Trips" << "the CAFE" << "" << "d";
    // The words may be found in different texts: "bank" is in the name and "tax" in the
    // description, and both places are reported.
    QTest::newRow("words apart") << "bank tax" << 0 << "Bank" << "tax forms" << "" << "nd";
    QTest::newRow("every text") << "a" << 1 << "a" << "a" << "/a" << "ndp";
    // A folder's path is never searched, so it never counts.
    QTest::newRow("folder's path") << "cafe" << 0 << "x" << "" << "/cafe" << "";
}

void TestCatalogSearch::whereMatched()
{
    QFETCH(QString, typed);
    QFETCH(int, isFile);
    QFETCH(QString, name);
    QFETCH(QString, descr);
    QFETCH(QString, path);
    QFETCH(QString, places);
    CatalogTree tree;
    tree.AddChild(0, name.toStdString(),
                  tree.MakeData(std::uint8_t(isFile), path.toStdString(), descr.toStdString()));
    const SearchQuery query = SearchQuery::Parse(typed.toStdString());
    const MatchPlaces at = WhereMatched(tree.Item(1), query);
    // Letters are added in the order n, d, p, so the places column has to list them in that order
    // too.
    QString got;
    if (at.name)
        got += u'n';
    if (at.descr)
        got += u'd';
    if (at.path)
        got += u'p';
    QCOMPARE(got, places);
}

// Makes no application object, so nothing in these tests may need an event loop.
QTEST_APPLESS_MAIN(TestCatalogSearch)
#include "tst_catalogsearch.moc"
