// The editing interface: long random runs of every edit, undo and redo
// against a naive model (a flat list in depth-first order and a snapshot per
// step), the whole tree compared after every step; plus item identity and
// the refusals.
#include "catalog/CatalogEditor.h"

#include <QtTest>

#include <algorithm>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {
// One catalog item as a plain value, with no pointer into the tree, so copying a Naive gives a
// full snapshot that later edits can't touch. Top-level items have level 1; the root counts as
// level 0 and has no entry in the list.
struct Item {
    std::string text, descr, path;
    bool isFile = false;
    int level = 1;
    bool expanded = false;
    // Compares the expanded flag and the level as well as the texts. The random test relies on
    // this when it uses m.v == now.v to decide whether an edit should have produced a step.
    friend bool operator==(const Item&, const Item&) = default;
};

// The catalog as a list in depth-first order; index p is the tree's item p + 1.
struct Naive {
    std::vector<Item> v;

    // A branch is the item and the run of deeper items right after it, so the scan stops at the
    // first level that is not deeper. With levels 1 2 3 2 1, end(0) is 4 and end(1) is 3.
    std::size_t end(long p) const // one past p's branch; the whole list for the root (-1)
    {
        if (p < 0)
            return v.size();
        std::size_t e = std::size_t(p) + 1;
        while (e < v.size() && v[e].level > v[std::size_t(p)].level)
            ++e;
        return e;
    }
    // The parent is the nearest earlier item with a smaller level. With levels 1 2 3 2 1, position
    // 3 passes over positions 2 and 1 and finds 0; position 4 finds nothing and belongs to the
    // root, -1.
    long parentOf(std::size_t p) const
    {
        for (long q = long(p) - 1; q >= 0; --q)
            if (v[std::size_t(q)].level < v[p].level)
                return q;
        return -1;
    }
    int levelOf(long p) const { return p < 0 ? 0 : v[std::size_t(p)].level; }
    std::vector<std::size_t> children(long p) const
    {
        std::vector<std::size_t> out;
        // The first child directly follows its parent, and jumping to end(q) skips the
        // grandchildren: with levels 1 2 3 2 1, children(0) gives 1 and 3. The sum is formed
        // before the cast, so the root's -1 starts at 0.
        for (std::size_t q = std::size_t(p + 1); q < end(p); q = end(long(q)))
            out.push_back(q);
        return out;
    }
    // Where row `row` of p's children starts (its end for row == count).
    std::size_t rowStart(long p, int row) const
    {
        const auto kids = children(p);
        // A row at or past the child count gives the end of the branch, so an insertion there
        // appends after the last child's own descendants, not just after the last child.
        return std::size_t(row) < kids.size() ? kids[std::size_t(row)] : end(p);
    }
    // An item without children may not stay expanded. Callers run this after the branch has been
    // taken out, and p must lie before the removed block, since positions behind it have shifted.
    void collapseIfEmpty(long p)
    {
        if (p >= 0 && children(p).empty())
            v[std::size_t(p)].expanded = false;
    }
    // Cuts the branch out as one block. Look up the parent beforehand: afterwards p names whatever
    // followed the branch, or the end of the list.
    std::vector<Item> take(std::size_t p)
    {
        std::vector<Item> block(v.begin() + long(p), v.begin() + long(end(long(p))));
        v.erase(v.begin() + long(p), v.begin() + long(end(long(p))));
        return block;
    }
    // The block must not be empty, since its first item sets the level shift. A branch whose top
    // is at level 3, put under a level 1 parent, shifts by 1 + 1 - 3 = -1 throughout, which keeps
    // its inner shape. For a move, the branch must already be out of the list, because row counts
    // the children without it.
    void put(long parent, int row, std::vector<Item> block)
    {
        const int delta = levelOf(parent) + 1 - block.front().level;
        for (Item& it : block)
            it.level += delta;
        const std::size_t at = rowStart(parent, row);
        v.insert(v.begin() + long(at), block.begin(), block.end());
    }
};

// The naive position of a tree node, -1 for the root.
long posOf(CatalogTree& t, CatalogNode& n) { return n.IsRoot() ? -1 : long(t.Index(n)) - 1; }

// Returns an empty string when tree and model agree, otherwise a description of the first
// mismatch. The counts are compared first so that the indexes used below exist on both sides. The
// model scans the list again for the parent and end of each item, so the cost can grow with the
// square of the item count.
QString differences(CatalogTree& t, const Naive& m)
{
    if (t.ItemCount() != std::int32_t(m.v.size()))
        return QStringLiteral("ItemCount %1, model %2").arg(t.ItemCount()).arg(m.v.size());
    // A second way through the tree, run in step with the lookup by index: First and Next must
    // reach the same nodes as Item(1), Item(2) and so on.
    CatalogNode* walk = t.First();
    for (std::size_t p = 0; p < m.v.size(); ++p) {
        const auto i = std::int32_t(p + 1);
        CatalogNode& n = t.Item(i);
        const Item& want = m.v[p];
        const TNodeData* d = n.Data();
        const long parent = m.parentOf(p);
        // Besides the values, this checks that the tree's ways of finding a node agree: index to
        // node and back, the parent's child at the node's row, the branch size and the lookup by
        // reference. The data pointer is tested before it is read.
        const bool same = n.Text().view() == want.text && d && d->Descr.view() == want.descr && d->Path.view() == want.path
                          && (d->IsFile != 0) == want.isFile && n.Level() == want.level
                          && n.Expanded() == want.expanded && t.Index(n) == i && walk == &n
                          && n.Parent()->Child(n.Row()) == &n && posOf(t, *n.Parent()) == parent
                          && t.BranchSize(n) == std::int32_t(m.end(long(p)) - p) && t.Find(t.Ref(n)) == &n;
        // The message shows level, expanded state and text only. If those pairs look equal, one of
        // the other conditions failed, such as the path, the parent, the branch size or the
        // reference lookup.
        if (!same)
            return QStringLiteral("item %1 (%2): level %3/%4 expanded %5/%6 text %7")
                .arg(i)
                .arg(QString::fromStdString(want.text))
                .arg(n.Level())
                .arg(want.level)
                .arg(n.Expanded())
                .arg(want.expanded)
                .arg(QString::fromStdString(n.Text().str()));
        walk = t.Next(walk);
    }
    // After as many steps as there are items the walk must have run out; a node left over means
    // Next visits more than ItemCount reports.
    return walk ? QStringLiteral("walk goes past ItemCount") : QString();
}

// Counts the editor's notifications, so that the random test can require exactly one for each
// edit, undo or redo that changes the tree.
struct Counter : CatalogListener {
    int changes = 0;
    CatalogChange last{EditKind::Add, CatalogChange::Way::Do, nullptr};
    void catalogChanged(const CatalogChange& c) override
    {
        ++changes;
        last = c;
    }
};
} // namespace

// Qt Test runs the private slots as test functions and feeds those with a matching _data slot one
// row at a time. The tests build their own tree and editor, so none depends on what another leaves
// behind.
class TestCatalogEdit : public QObject {
    Q_OBJECT
private slots:
    void randomAgainstNaiveModel_data();
    void randomAgainstNaiveModel();
    void identityOutlivesIndexes();
    void refusalsChangeNothing();
    void deepBranchRefusedBelowLimit();
    void historyDropsFreeDetachedBranches();
    void stepNames();
    void relinkCheckedAhead();
    void deleteManyMovesCurrent_data();
    void deleteManyMovesCurrent();
};

// Fixed seeds let a failure be repeated with the same standard library. The failure text names the
// seed and the step, which is enough to find the place again.
void TestCatalogEdit::randomAgainstNaiveModel_data()
{
    QTest::addColumn<unsigned>("seed");
    QTest::addColumn<int>("steps");
    QTest::newRow("seed 1") << 1u << 4000;
    QTest::newRow("seed 7") << 7u << 4000;
    QTest::newRow("seed 20261224") << 20261224u << 4000;
}

// A round picks an operation by chance, works out the expected list on a copy of the current
// snapshot, has the editor do the same, and compares the two. states holds one entry more than
// history: states[k] is the catalog before history[k] and states[k + 1] the one after it, so
// states[pos] is what the tree must look like now.
void TestCatalogEdit::randomAgainstNaiveModel()
{
    QFETCH(unsigned, seed);
    QFETCH(int, steps);
    std::mt19937 rng(seed);
    // Gives 0 to n - 1, and 0 without drawing a number when n is not positive.
    auto below = [&](int n) { return n <= 0 ? 0 : int(std::uniform_int_distribution<int>(0, n - 1)(rng)); };
    CatalogTree t;
    CatalogEditor ed(t);
    Counter heard;
    ed.SetListener(&heard);

    // Starts with one empty snapshot, which matches the empty tree before the first step.
    std::vector<Naive> states(1);
    std::vector<std::unique_ptr<EditStep>> history;
    std::size_t pos = 0; // steps done
    int nextName = 0;
    // A new step discards whatever had been undone. With pos 3 and five steps, history is cut to 3
    // and grows to 4, states is cut to 4 and grows to 5, and pos becomes 4, so states stays one
    // longer than history.
    auto record = [&](std::unique_ptr<EditStep> step, Naive after) {
        QVERIFY(step);
        history.resize(pos);
        history.push_back(std::move(step));
        states.resize(pos + 1);
        states.push_back(std::move(after));
        ++pos;
    };

    for (int step = 0; step < steps; ++step) {
        // Refers into states, so it is no longer valid once record() or the restart of the history
        // has changed that vector. The branches below copy it into m first and change the copy.
        const Naive& now = states[pos];
        const int n = int(now.v.size());
        const int heardBefore = heard.changes;
        // Some node: an item, or now and then the root.
        auto pick = [&](bool rootToo) -> CatalogNode& {
            // An empty tree gives the root even to callers that did not ask for it. The branches
            // that need a real item are reached only with five or more items, because smaller
            // trees fall into the add branch.
            if (n == 0 || (rootToo && below(12) == 0))
                return t.Root();
            return t.Item(1 + below(n));
        };
        // The roll shares out the operations, but a share that can't be used falls through: a roll
        // of 5 with nothing done yet tries redo, and if nothing was undone either, it adds a
        // folder.
        const int roll = below(100);
        QString op;
        bool changes = true;
        if (roll < 12 && pos > 0) {
            op = QStringLiteral("undo %1").arg(QString::fromStdString(history[pos - 1]->Name()));
            // Stepping pos back first makes it name the step being undone and, at the same time,
            // the snapshot from before that step, which the comparison below expects.
            ed.Undo(*history[--pos]);
        } else if (roll < 20 && pos < history.size()) {
            op = QStringLiteral("redo %1").arg(QString::fromStdString(history[pos]->Name()));
            // The opposite order to undo: the step at pos is the first undone one, and pos moves
            // past it afterwards.
            ed.Redo(*history[pos++]);
        } else if (roll < 34 || n < 5) {
            CatalogNode& at = pick(true);
            Naive m = now;
            const long p = posOf(t, at);
            if (p >= 0 && m.v[std::size_t(p)].isFile) {
                changes = false; // the window refuses before it asks
            } else {
                const bool asChild = below(2) == 0;
                // A folder not added as a child goes under the picked item's parent; at the root
                // there is no such choice, so it becomes a child.
                const long parent = asChild || p < 0 ? p : m.parentOf(std::size_t(p));
                const std::string name = "f" + std::to_string(nextName++);
                op = QStringLiteral("add %1 under %2").arg(QString::fromStdString(name)).arg(parent);
                // In both cases the new folder becomes the last child of its parent, after the
                // whole of that parent's branch, not directly behind the picked item. The parent's
                // expanded state stays as it was.
                m.v.insert(m.v.begin() + long(m.end(parent)), Item{name, "d" + name, "", false, m.levelOf(parent) + 1});
                record(ed.AddFolder(at, asChild, name, "d" + name), std::move(m));
            }
        } else if (roll < 44) {
            CatalogNode& folder = pick(true);
            const long p = posOf(t, folder);
            Naive m = now;
            if (p >= 0 && m.v[std::size_t(p)].isFile) {
                changes = false;
            } else {
                std::vector<CatalogTree::NewItem> items;
                // One draw in four allows up to 40 files, the others up to 3, so that both small
                // and large drops occur.
                const int count = 1 + below(below(4) == 0 ? 40 : 3);
                std::vector<Item> added;
                for (int k = 0; k < count; ++k) {
                    const std::string name = "x" + std::to_string(nextName++);
                    items.push_back({ShortString(name), TNodeData("", 1, "/p/" + name)});
                    added.push_back({name, "", "/p/" + name, true, m.levelOf(p) + 1});
                }
                op = QStringLiteral("drop %1 into %2").arg(count).arg(p);
                // The files go in as one run at the end of the folder's branch, in the order
                // given.
                m.v.insert(m.v.begin() + long(m.end(p)), added.begin(), added.end());
                record(ed.Drop(folder, std::move(items)), std::move(m));
            }
        } else if (roll < 52) {
            CatalogNode& node = pick(false);
            const long p = posOf(t, node);
            Naive m = now;
            op = QStringLiteral("delete %1").arg(p);
            // Looked up before the branch is taken out, while p still names the deleted item.
            const long parent = m.parentOf(std::size_t(p));
            m.take(std::size_t(p));
            m.collapseIfEmpty(parent);
            record(ed.Delete(node), std::move(m));
        } else if (roll < 62) {
            CatalogNode& node = pick(false);
            const auto p = std::size_t(posOf(t, node));
            Naive m = now;
            // An empty optional leaves that field alone. Some of the values given equal the
            // present ones, which must count as no change too.
            std::optional<ShortString> name, descr;
            if (below(2) == 0) {
                name = ShortString(below(4) == 0 ? m.v[p].text : "r" + std::to_string(nextName++));
                m.v[p].text = name->str();
            }
            if (below(2) == 0) {
                descr = ShortString(below(3) == 0 ? m.v[p].descr : "e" + std::to_string(nextName++));
                m.v[p].descr = descr->str();
            }
            op = QStringLiteral("change %1").arg(p);
            std::unique_ptr<EditStep> s = ed.Change(node, name, descr);
            // Covers both ways of changing nothing: no field given, or only fields that repeat
            // what is there. The editor must then return no step, or the history would hold an
            // undo without effect.
            if (m.v == now.v) {
                QVERIFY2(!s, qPrintable(op));
                changes = false;
            } else {
                record(std::move(s), std::move(m));
            }
        } else if (roll < 66) {
            // New paths for some of the files, in one step; now and then one
            // keeps its path, and the first is renamed. Or paths made ahead,
            // some of them for a path the file no longer has.
            Naive m = now;
            const bool ahead = below(2) == 0;
            std::vector<CatalogEditor::NewPath> items;
            std::vector<CatalogEditor::MovedPath> moved;
            std::vector<std::string> froms; // kept while the step is made
            // Room for as many entries as the loop can add, so that no push_back moves strings
            // which entries in moved may already refer to.
            froms.reserve(m.v.size());
            for (std::size_t k = 0; k < m.v.size(); ++k) {
                if (!m.v[k].isFile || below(3) != 0)
                    continue;
                const std::string path = below(5) == 0 ? m.v[k].path : "/moved/" + std::to_string(nextName++);
                if (ahead) {
                    const bool stale = below(4) == 0;
                    // The added character makes the expected old path differ from the real one.
                    // Such an entry must be passed over, so the model keeps the item's path.
                    froms.push_back(stale ? m.v[k].path + "~" : m.v[k].path);
                    moved.push_back({t.Ref(t.Item(std::int32_t(k) + 1)), ShortString(path), froms.back()});
                    if (!stale)
                        m.v[k].path = path;
                    continue;
                }
                std::optional<ShortString> text;
                // items is empty only until the first chosen file has been added, so at most one
                // file in the step is renamed.
                if (items.empty() && below(2) == 0) {
                    text = ShortString("n" + std::to_string(nextName++));
                    m.v[k].text = text->str();
                }
                m.v[k].path = path;
                items.push_back({&t.Item(std::int32_t(k) + 1), path, std::move(text)});
            }
            op = QStringLiteral("relink %1 files%2").arg(ahead ? moved.size() : items.size()).arg(ahead ? " made ahead" : "");
            std::unique_ptr<EditStep> s = ahead ? ed.Relink(std::move(moved)) : ed.Relink(std::move(items));
            // True when no file was chosen, when the chosen ones kept their paths, or when the
            // entries made ahead were stale. In these cases the step must be null.
            if (m.v == now.v) {
                QVERIFY2(!s, qPrintable(op));
                changes = false;
            } else {
                record(std::move(s), std::move(m));
            }
        } else if (roll < 90) {
            const bool copying = roll >= 82;
            CatalogNode& node = pick(false);
            CatalogNode& parent = pick(true);
            const long p = posOf(t, node);
            const long to = posOf(t, parent);
            Naive m = now;
            const bool intoFile = to >= 0 && m.v[std::size_t(to)].isFile;
            // Positions from p up to the end of its branch are the item itself and its
            // descendants. With a branch covering 4 to 6, a move to 4, 5 or 6 is refused and one
            // to 7 is not. Copies are exempt.
            const bool intoOwn = !copying && to >= p && to < long(m.end(p));
            op = QStringLiteral("%1 %2 to %3").arg(copying ? "copy" : "move").arg(p).arg(to);
            if (intoFile || intoOwn) {
                changes = false;
                bool refused = false;
                try {
                    if (copying)
                        ed.Copy(node, parent, 0);
                    else
                        ed.Move(node, parent, 0);
                } catch (const EditRefused& e) {
                    refused = true;
                    // A target can be a file and lie in the moved branch as well; the file is then
                    // the reason that must be reported. The comparison at the end of the round
                    // shows that the refusal left the tree as it was.
                    QCOMPARE(QString::fromLatin1(e.what()),
                             QString::fromLatin1(intoFile ? CatalogEditor::IntoFile : CatalogEditor::IntoOwnBranch));
                }
                QVERIFY2(refused, qPrintable(op));
            } else {
                const long oldParent = m.parentOf(std::size_t(p));
                // Within the same parent, the row is counted with the moved item already out. Of
                // three children two remain, which leaves rows 0 to 2 for a move, while a copy may
                // go to rows 0 to 3.
                int rows = int(m.children(to).size());
                if (!copying && oldParent == to)
                    --rows;
                const int row = below(rows + 1);
                // Where it is now; copies make siblings alike, so the list alone cannot tell.
                const auto siblings = m.children(oldParent);
                // Putting the item back at the row it came from changes nothing. With siblings at
                // 2, 5 and 9, moving the one at 5 to row 1 leaves the order as it was, and the
                // editor must return no step.
                const bool stays = !copying && oldParent == to
                                   && row == int(std::find(siblings.begin(), siblings.end(), std::size_t(p)) - siblings.begin());
                // Copied before anything is taken out, since a copy leaves the original in place.
                // The expanded flags travel with the block, so the tree must carry them along in
                // moves and copies alike.
                std::vector<Item> block(m.v.begin() + p, m.v.begin() + long(m.end(p)));
                if (!copying) {
                    m.take(std::size_t(p));
                    // A folder the item comes back into keeps its state.
                    if (oldParent != to)
                        m.collapseIfEmpty(oldParent);
                }
                // The target's place moves up when the branch left from before it.
                const long target = !copying && to > p ? to - long(block.size()) : to;
                m.put(target, row, std::move(block));
                std::unique_ptr<EditStep> s = copying ? ed.Copy(node, parent, row) : ed.Move(node, parent, row);
                if (stays) {
                    QVERIFY2(!s, qPrintable(op));
                    changes = false;
                } else {
                    record(std::move(s), std::move(m));
                }
            }
        } else if (roll < 95) {
            // The view expands and collapses outside the history; only where it
            // changes nothing a snapshot would miss: the steps that follow
            // start from the state it leaves.
            if (n > 0 && pos == history.size()) {
                CatalogNode& node = pick(false);
                const auto p = std::size_t(posOf(t, node));
                Naive m = now;
                if (!m.children(long(p)).empty()) {
                    const bool on = below(3) != 0;
                    op = QStringLiteral("expand %1 %2").arg(p).arg(on);
                    t.SetExpanded(node, on);
                    // Expanding marks just the item itself, while collapsing clears the flag
                    // throughout its branch, so folders inside it are closed when it is opened
                    // again.
                    for (std::size_t q = p; q < (on ? p + 1 : m.end(long(p))); ++q)
                        m.v[q].expanded = on;
                    // Earlier snapshots would disagree; the history starts again from here.
                    history.clear();
                    // The new state becomes the only snapshot and the steps are dropped with it,
                    // so no later undo can lead back to a state with the old flags.
                    states.assign(1, std::move(m));
                    pos = 0;
                }
            }
            changes = false;
        } else if (n > 0) {
            // Many items at once, scattered, now and then one inside another's branch or given twice.
            std::vector<CatalogNode*> nodes;
            std::vector<bool> chosen(std::size_t(n), false);
            const int count = 1 + below(below(3) == 0 ? n : 6);
            for (int k = 0; k < count; ++k) {
                CatalogNode& node = pick(false);
                nodes.push_back(&node);
                // Marked by position while the tree is still whole. An item picked twice sets the
                // same flag twice and is expected to be deleted once.
                chosen[std::size_t(posOf(t, node))] = true;
            }
            Naive m = now;
            op = QStringLiteral("delete %1 at once").arg(count);
            // The chosen items that have no chosen ancestor. Anything below another chosen item
            // leaves with that item's branch, so taking it separately would remove it twice.
            std::vector<std::size_t> tops;
            for (std::size_t p = 0; p < chosen.size(); ++p) {
                if (!chosen[p])
                    continue;
                bool inner = false;
                for (long q = m.parentOf(p); q >= 0 && !inner; q = m.parentOf(std::size_t(q)))
                    inner = chosen[std::size_t(q)];
                if (!inner)
                    tops.push_back(p);
            }
            // From back to front, so that the positions still to come stay valid: with tops 2 and
            // 7, removing 7 first leaves 2 where it was. A folder that loses its children one
            // after another is collapsed when the last one goes.
            for (auto p = tops.rbegin(); p != tops.rend(); ++p) {
                const long parent = m.parentOf(*p);
                m.take(*p);
                m.collapseIfEmpty(parent);
            }
            record(ed.DeleteMany(nodes, "Delete many"), std::move(m));
        } else {
            changes = false;
        }
        // One notification for the whole operation, even when it touches many items.
        if (changes)
            QVERIFY2(heard.changes == heardBefore + 1, qPrintable(op));
        // A long history stays short enough for the naive model to compare fast.
        if (history.size() > 400 && pos == history.size()) {
            // Drops the oldest 200 steps with the 200 snapshots before them. From 401 steps and
            // 402 snapshots, 201 and 202 remain, and the former states[200] becomes the state that
            // a full undo must reach.
            history.erase(history.begin(), history.begin() + 200);
            states.erase(states.begin(), states.begin() + 200);
            pos -= 200;
        }
        const QString diff = differences(t, states[pos]);
        QVERIFY2(diff.isEmpty(), qPrintable(QStringLiteral("seed %1 step %2 after %3: %4").arg(seed).arg(step).arg(op, diff)));
    }
    // Undo everything there is, then redo it all.
    while (pos > 0)
        ed.Undo(*history[--pos]);
    QCOMPARE(differences(t, states[0]), QString());
    while (pos < history.size())
        ed.Redo(*history[pos++]);
    QCOMPARE(differences(t, states[pos]), QString());
}

void TestCatalogEdit::identityOutlivesIndexes()
{
    CatalogTree t;
    CatalogEditor ed(t);
    auto a = ed.AddFolder(t.Root(), true, "A", "");
    auto b = ed.AddFolder(t.Root(), true, "B", "");
    CatalogNode& nodeB = t.Item(2);
    const ItemRef refB = t.Ref(nodeB);
    // The file goes in below A and takes index 2, which pushes B from 2 to 3.
    auto drop = ed.Drop(t.Item(1), {{"f", TNodeData("", 1, "/f")}});
    QCOMPARE(t.Index(*t.Find(refB)), 3); // the index moved, the identity did not
    auto del = ed.Delete(nodeB);
    QVERIFY(!t.Find(refB)); // detached
    ed.Undo(*del);
    QCOMPARE(t.Find(refB), &nodeB);
    ed.Redo(*del);
    del.reset(); // the step leaves the history: the node is freed and its id free for reuse
    QVERIFY(!t.Find(refB));
    auto c = ed.AddFolder(t.Root(), true, "C", "");
    // C is appended to the root and so is the last item in depth-first order.
    CatalogNode& nodeC = t.Item(t.ItemCount());
    QCOMPARE(&nodeC, &nodeB); // the same node again...
    QVERIFY(!t.Find(refB));   // ...under another generation
    QCOMPARE(t.Find(t.Ref(nodeC)), &nodeC);
    QVERIFY(!t.Find(ItemRef{}));
    // An id that was never given out must yield null, just like the empty reference above.
    QVERIFY(!t.Find(ItemRef{123456, 1}));
}

void TestCatalogEdit::refusalsChangeNothing()
{
    CatalogTree t;
    CatalogEditor ed(t);
    auto a = ed.AddFolder(t.Root(), true, "A", "");
    auto a1 = ed.AddFolder(t.Item(1), true, "A1", "");
    auto f = ed.Drop(t.Item(1), {{"file", TNodeData("", 1, "/file")}});
    CatalogNode& A = t.Item(1);
    CatalogNode& A1 = t.Item(2);
    CatalogNode& file = t.Item(3);
    // One refused edit and the exact message it must carry.
    struct Case {
        CatalogNode* node;
        CatalogNode* into;
        bool copy;
        const char* why;
    };
    const Case cases[] = {
        {&A, &A, false, CatalogEditor::IntoOwnBranch},
        {&A, &A1, false, CatalogEditor::IntoOwnBranch},
        {&A1, &file, false, CatalogEditor::IntoFile},
        {&A1, &file, true, CatalogEditor::IntoFile},
    };
    for (const Case& c : cases) {
        try {
            if (c.copy)
                ed.Copy(*c.node, *c.into, 0);
            else
                ed.Move(*c.node, *c.into, 0);
            QFAIL("not refused");
        } catch (const EditRefused& e) {
            QCOMPARE(QString::fromLatin1(e.what()), QString::fromLatin1(c.why));
        }
        QCOMPARE(t.ItemCount(), 3);
        QCOMPARE(&t.Item(2), &A1);
    }
    // A copy into its own branch is no move: it is made from the branch as it was.
    auto copy = ed.Copy(A, A1, 0);
    // A's branch has three items, so three are added, although the target lies in the branch being
    // copied. The copy lands right behind A1, at index 3, one level below A1's 2.
    QCOMPARE(t.ItemCount(), 6);
    QCOMPARE(t.Item(3).Text().str(), std::string("A"));
    QCOMPARE(t.Item(3).Level(), 3);
    ed.Undo(*copy);
    QCOMPARE(t.ItemCount(), 3);
    // Where it is already: no step.
    QVERIFY(!ed.Move(A1, A, 0));
    // A path the catalog cannot keep, even behind one it could: nothing changes.
    for (const std::string& bad : {std::string(256, 'p'), std::string("/a\0b", 4), std::string()}) {
        try {
            // The good entry comes first and names the same file, so an editor that applied
            // entries as it checked them would leave "/fine" behind. The three bad paths, too
            // long, with a zero byte inside or empty, share one message.
            ed.Relink({{&file, "/fine", std::nullopt}, {&file, bad, std::nullopt}});
            QFAIL("not refused");
        } catch (const EditRefused& e) {
            QCOMPARE(QString::fromLatin1(e.what()), QString::fromLatin1(CatalogEditor::PathTooLong));
        }
        QCOMPARE(file.Data()->Path.str(), std::string("/file"));
    }
    // Paths made ahead: a bad one behind good ones, even behind an item named twice, changes nothing.
    CatalogNode& other = *t.InsertAt(t.Root(), t.Root().ChildCount(), "other", TNodeData("", 1, "/other"));
    for (const std::string& bad : {std::string("/a\0b", 4), std::string()}) {
        try {
            // The second entry expects the path that the first would set. The bad one comes last
            // and belongs to another item, so both items have to be checked for untouched paths.
            ed.Relink(std::vector<CatalogEditor::MovedPath>{{t.Ref(file), ShortString("/fine"), "/file"},
                                                           {t.Ref(file), ShortString("/finer"), "/fine"},
                                                           {t.Ref(other), ShortString(bad), "/other"}});
            QFAIL("not refused");
        } catch (const EditRefused& e) {
            QCOMPARE(QString::fromLatin1(e.what()), QString::fromLatin1(CatalogEditor::PathTooLong));
        }
        QCOMPARE(file.Data()->Path.str(), std::string("/file"));
        QCOMPARE(other.Data()->Path.str(), std::string("/other"));
    }
}

void TestCatalogEdit::deepBranchRefusedBelowLimit()
{
    CatalogTree t;
    CatalogEditor ed(t);
    std::vector<std::unique_ptr<EditStep>> steps;
    steps.push_back(ed.AddFolder(t.Root(), true, "top", ""));
    CatalogNode* deepest = &t.Item(1);
    // Builds a chain in which the folders have a single child, down to the deepest level allowed.
    for (int level = 2; level <= CatalogTree::MaxLevel; ++level) {
        steps.push_back(ed.AddFolder(*deepest, true, "d", ""));
        deepest = deepest->Child(0);
    }
    steps.push_back(ed.AddFolder(t.Root(), true, "other", ""));
    steps.push_back(ed.AddFolder(t.Item(t.ItemCount()), true, "inner", ""));
    CatalogNode& other = t.Item(t.ItemCount()); // level 2
    CatalogNode& second = *t.Item(1).Child(0); // its branch reaches level 256
    try {
        // Adding below the limit is refused with another message than moving a branch too deep,
        // which is tested further down.
        ed.AddFolder(*deepest, true, "x", "");
        QFAIL("added below level 256");
    } catch (const EditRefused& e) {
        QCOMPARE(QString::fromLatin1(e.what()), QString::fromLatin1(MaxOutlineDepthExceeded));
    }
    // Up one level is fine, down one is not.
    auto up = ed.Move(second, t.Root(), 0);
    QVERIFY(up);
    // The branch's top goes from level 2 to level 1, so its deepest item rises by one as well.
    QCOMPARE(t.DeepestLevel(second), CatalogTree::MaxLevel - 1);
    ed.Undo(*up);
    QCOMPARE(t.DeepestLevel(second), CatalogTree::MaxLevel);
    try {
        // Under a level 2 folder the top would land on level 3 and the deepest item on 257,
        // although the target itself is nowhere near the limit. The check has to look at the whole
        // branch.
        ed.Move(second, other, 0);
        QFAIL("moved below level 256");
    } catch (const EditRefused& e) {
        QCOMPARE(QString::fromLatin1(e.what()), QString::fromLatin1(CatalogEditor::TooDeep));
    }
    QCOMPARE(second.Parent(), &t.Item(1));
    // The chain has one item per level; the folders other and inner make the two extra.
    QCOMPARE(t.ItemCount(), CatalogTree::MaxLevel + 2);
}

void TestCatalogEdit::historyDropsFreeDetachedBranches()
{
    // Locals are destroyed in reverse order, so the steps declared below go before the editor and
    // the tree they came from.
    CatalogTree t;
    CatalogEditor ed(t);
    auto a = ed.AddFolder(t.Root(), true, "A", "");
    std::vector<CatalogTree::NewItem> files;
    for (int k = 0; k < 1000; ++k)
        files.push_back({ShortString("f" + std::to_string(k)), TNodeData("", 1, "/f" + std::to_string(k))});
    auto drop = ed.Drop(t.Item(1), std::move(files));
    // A drop that is done holds nothing, since its files are in the tree. Undoing it takes them
    // out, and the step holds them for a redo.
    QCOMPARE(drop->HeldItems(), 0);
    ed.Undo(*drop);
    QCOMPARE(drop->HeldItems(), 1000);
    QCOMPARE(t.ItemCount(), 1);
    drop.reset();
    // The freed nodes are taken again before any new slab.
    auto again = ed.Drop(t.Item(1), {{"g", TNodeData("", 1, "/g")}});
    auto del = ed.Delete(t.Item(1));
    // The folder and the file "g" inside it.
    QCOMPARE(del->HeldItems(), 2);
    // Clearing the tree frees every node; a step kept past it lets go of nothing twice.
    t.Clear();
    del.reset();
    again.reset();
    QCOMPARE(t.ItemCount(), 0);
}

void TestCatalogEdit::stepNames()
{
    CatalogTree t;
    CatalogEditor ed(t);
    auto a = ed.AddFolder(t.Root(), true, "Letters", "");
    QCOMPARE(QString::fromStdString(a->Name()), QString::fromUtf8("Add \u201CLetters\u201D"));
    auto d = ed.Drop(t.Item(1), {{"a", TNodeData("", 1, "/a")}, {"b", TNodeData("", 1, "/b")}, {"c", TNodeData("", 1, "/c")}});
    QCOMPARE(QString::fromStdString(d->Name()), QStringLiteral("Drop 3 files"));
    auto one = ed.Drop(t.Item(1), {{"bank.doc", TNodeData("", 1, "/bank.doc")}});
    QCOMPARE(QString::fromStdString(one->Name()), QString::fromUtf8("Drop \u201Cbank.doc\u201D"));
    // The folder and its three files take indexes 1 to 4, so bank.doc is item 5. Row 0 makes it
    // item 2 and pushes a, b and c to 3, 4 and 5, which the relinks below depend on.
    auto m = ed.Move(t.Item(5), t.Item(1), 0);
    QCOMPARE(QString::fromStdString(m->Name()), QString::fromUtf8("Move \u201Cbank.doc\u201D"));
    auto r = ed.Change(t.Item(1), ShortString("Post"), std::nullopt);
    // A rename is named after the old text; the describe step after it already uses the new one.
    QCOMPARE(QString::fromStdString(r->Name()), QString::fromUtf8("Rename \u201CLetters\u201D"));
    auto e = ed.Change(t.Item(1), std::nullopt, ShortString("old mail"));
    QCOMPARE(QString::fromStdString(e->Name()), QString::fromUtf8("Describe \u201CPost\u201D"));
    auto l = ed.Relink({{&t.Item(2), "/new/a", std::nullopt}});
    QCOMPARE(QString::fromStdString(l->Name()), QString::fromUtf8("Relink \u201Cbank.doc\u201D"));
    auto ls = ed.Relink({{&t.Item(3), "/new/b", std::nullopt}, {&t.Item(4), "/new/c", std::nullopt}});
    QCOMPARE(QString::fromStdString(ls->Name()), QStringLiteral("Relink 2 files"));
    // An item named twice in one step: the last path is kept, an undo brings back the first.
    CatalogNode& twice = t.Item(3);
    auto l2 = ed.Relink({{&twice, "/1", ShortString("one")}, {&twice, "/2", ShortString("two")}});
    // Both entries expect "/2", the path from before the step, and the later one wins. The name
    // counts entries, not distinct items, so it says two files.
    auto l3 = ed.Relink(std::vector<CatalogEditor::MovedPath>{{t.Ref(twice), ShortString("/3"), "/2"},
                                                             {t.Ref(twice), ShortString("/4"), "/2"}});
    QCOMPARE(QString::fromStdString(l3->Name()), QStringLiteral("Relink 2 files"));
    QCOMPARE(twice.Data()->Path.str(), std::string("/4"));
    QCOMPARE(twice.Text().str(), std::string("two"));
    // Undone newest first, so that each step finds the state it left behind.
    ed.Undo(*l3);
    ed.Undo(*l2);
    QCOMPARE(twice.Data()->Path.str(), std::string("/new/b"));
    QCOMPARE(twice.Text().str(), std::string("a"));
    ed.Redo(*l2);
    QCOMPARE(twice.Data()->Path.str(), std::string("/2"));
    QCOMPARE(twice.Text().str(), std::string("two"));
    auto x = ed.Delete(t.Item(1));
    QCOMPARE(QString::fromStdString(x->Name()), QString::fromUtf8("Delete \u201CPost\u201D"));
    const std::string longName(60, 'n');
    // Sixty characters are cut to forty, and the ellipsis goes inside the closing quote.
    QCOMPARE(QString::fromStdString(QuotedName(longName)),
             QString::fromUtf8("\u201C") + QString(40, QLatin1Char('n')) + QString::fromUtf8("\u2026\u201D"));
}

// Paths checked ahead, a slice at a time, are only swapped in by the step;
// a change after the check has them checked again.
void TestCatalogEdit::relinkCheckedAhead()
{
    // Runs once with the catalog untouched after the check and once with an item deleted in
    // between.
    for (const bool changedMeanwhile : {false, true}) {
        CatalogTree t;
        CatalogEditor ed(t);
        auto d = ed.Drop(t.Root(), {{"a", TNodeData("", 1, "/a")}, {"b", TNodeData("", 1, "/b")}});
        CatalogNode& a = t.Item(1);
        CatalogNode& b = t.Item(2);
        std::vector<CatalogEditor::MovedPath> items{{t.Ref(a), ShortString("/A"), "/a"}, {t.Ref(b), ShortString("/B"), "/b"}};
        ed.Check(items, 0, 1);
        ed.Check(items, 1, 2);
        // Taken right after the checks and before the possible deletion, so it tells Relink which
        // state of the catalog they were made for.
        const std::uint64_t at = ed.Changes();
        std::unique_ptr<EditStep> gone;
        if (changedMeanwhile)
            gone = ed.Delete(b);
        auto step = ed.Relink(std::move(items), at);
        QVERIFY(step);
        QCOMPARE(step->Files(), changedMeanwhile ? 1 : 2);
        QCOMPARE(a.Data()->Path.str(), std::string("/A"));
        // The deleted one, held by its step, is left alone.
        QCOMPARE(b.Data()->Path.str(), std::string(changedMeanwhile ? "/b" : "/B"));
        // The relink was made after the deletion, so it is undone first.
        ed.Undo(*step);
        if (gone)
            ed.Undo(*gone);
        QCOMPARE(a.Data()->Path.str(), std::string("/a"));
        QCOMPARE(b.Data()->Path.str(), std::string("/b"));
    }
}

void TestCatalogEdit::deleteManyMovesCurrent_data()
{
    QTest::addColumn<QString>("current");
    QTest::addColumn<QStringList>("deleted");
    QTest::addColumn<QString>("after"); // "" for none
    QTest::newRow("stays") << "a1" << QStringList{"a2", "a4"} << "a1";
    QTest::newRow("to the next that stays") << "a3" << QStringList{"a2", "a3", "a4"} << "a5";
    QTest::newRow("past the last: the one before") << "a5" << QStringList{"a4", "a5"} << "a3";
    QTest::newRow("all of a folder: the folder") << "a2" << QStringList{"a1", "a2", "a3", "a4", "a5"} << "A";
    // The current item goes along with its folder B, so the choice is made among B's siblings:
    // none follows it, and A, which loses only a1, is the one before.
    QTest::newRow("inside a branch that goes") << "b1" << QStringList{"a1", "B"} << "A";
    QTest::newRow("everything") << "b1" << QStringList{"A", "B"} << "";
}

// A: a1..a5, B: b1; the current item goes where the view's current row would.
void TestCatalogEdit::deleteManyMovesCurrent()
{
    QFETCH(QString, current);
    QFETCH(QStringList, deleted);
    QFETCH(QString, after);
    CatalogTree t;
    CatalogEditor ed(t);
    // Index 0 is the root. A becomes item 1 and its files 2 to 6, B follows as 7 and b1 as 8.
    const std::int32_t a = t.AddChild(0, "A", TNodeData{"", 0, ""});
    for (int k = 1; k <= 5; ++k)
        t.AddChild(a, "a" + std::to_string(k), TNodeData{"", 1, "/a" + std::to_string(k)});
    const std::int32_t b = t.AddSibling(a, "B", TNodeData{"", 0, ""});
    t.AddChild(b, "b1", TNodeData{"", 1, "/b1"});
    // Finds an item by its text, which is unique in this tree; null if there is none.
    auto named = [&](const QString& text) -> CatalogNode* {
        for (CatalogNode* n = t.First(); n; n = t.Next(n))
            if (n->Text().view() == text.toStdString())
                return n;
        return nullptr;
    };
    t.SetExpanded(t.Item(a), true);
    t.SetExpanded(*named("B"), true);
    t.SetCurrent(named(current));
    std::vector<CatalogNode*> nodes;
    for (const QString& d : deleted)
        nodes.push_back(named(d));
    std::unique_ptr<EditStep> step = ed.DeleteMany(nodes, "Delete");
    QVERIFY(step);
    // The current item is asked for only while items remain, and an empty text stands for none, as
    // in the last data row.
    CatalogNode* now = t.ItemCount() > 0 ? t.Current() : nullptr;
    QCOMPARE(now ? QString::fromStdString(now->Text().str()) : QString(), after);
    ed.Undo(*step);
    // Two folders and six files: the undo must bring back the whole branches, not just the items
    // named.
    QCOMPARE(t.ItemCount(), 8);
}

// The test runs without an application object. Because the class with Q_OBJECT is defined in a
// source file, the generated moc code has to be included after it.
QTEST_APPLESS_MAIN(TestCatalogEdit)
#include "tst_catalogedit.moc"
