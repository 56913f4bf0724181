// The editing path driven by any bytes: each byte picks an edit, an undo or
// a redo and its places. The naive model is the catalog's own bytes after
// every step: an undo must give back exactly the bytes before its step, a
// redo those after it, a refused edit must change nothing; and the tree's
// numbering, parents, branch sizes and identities must agree after each step.
#include "catalog/CatalogEditor.h"
#include "catalog/CatalogFile.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {
[[noreturn]] void fail(const char* what)
{
    std::fprintf(stderr, "fuzz_edit: %s\n", what);
    std::abort();
}

class Bytes {
public:
    Bytes(const std::uint8_t* data, std::size_t size) : m_data(data), m_size(size) {}
    bool more() const { return m_pos < m_size; }
    unsigned next() { return m_pos < m_size ? m_data[m_pos++] : 0; }
    int below(int n) { return n <= 0 ? 0 : int(next() % unsigned(n)); }

private:
    const std::uint8_t* m_data;
    std::size_t m_size;
    std::size_t m_pos = 0;
};

// Large enough for deep branches and sibling runs, small enough that the
// whole-catalog checks after every step stay fast.
constexpr std::int32_t MaxItems = 200;

void checkStructure(CatalogTree& t)
{
    CatalogNode* walk = t.First();
    const std::int32_t count = t.ItemCount();
    std::vector<int> levels;
    levels.reserve(std::size_t(count));
    for (std::int32_t i = 1; i <= count; ++i) {
        CatalogNode& n = t.Item(i);
        if (walk != &n)
            fail("walking the tree and numbering it disagree");
        if (t.Index(n) != i || t.Find(t.Ref(n)) != &n || n.Parent()->Child(n.Row()) != &n)
            fail("an item's number, identity or place among its parent's children is wrong");
        const int parentLevel = n.Parent()->IsRoot() ? 0 : n.Parent()->Level();
        if (n.Level() != parentLevel + 1 || n.Level() < 1 || n.Level() > 256)
            fail("an item's level does not follow its parent's");
        levels.push_back(n.Level());
        walk = t.Next(walk);
    }
    if (walk)
        fail("the walk goes past the item count");
    // Each branch ends before the next item no deeper than its top.
    std::vector<std::int32_t> open;
    auto close = [&](std::int32_t end, int level) {
        while (!open.empty() && levels[std::size_t(open.back() - 1)] >= level) {
            if (t.BranchSize(t.Item(open.back())) != end - open.back())
                fail("a branch size is wrong");
            open.pop_back();
        }
    };
    for (std::int32_t i = 1; i <= count; ++i) {
        close(i, levels[std::size_t(i - 1)]);
        open.push_back(i);
    }
    close(count + 1, 0);
}

CatalogNode& pick(CatalogTree& t, Bytes& in, bool rootToo)
{
    const std::int32_t n = t.ItemCount();
    if (n == 0 || (rootToo && in.below(8) == 0))
        return t.Root();
    return t.Item(1 + in.below(n));
}

bool isFile(const CatalogNode& n) { return !n.IsRoot() && n.Data() && n.Data()->IsFile != 0; }
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Bytes in(data, size);
    CatalogTree t;
    CatalogEditor ed(t);
    std::vector<std::unique_ptr<EditStep>> history;
    std::vector<std::string> states{EncodeCatalog(t)};
    std::size_t pos = 0;
    int names = 0;

    auto record = [&](std::unique_ptr<EditStep> step) {
        if (!step)
            return;
        history.resize(pos);
        states.resize(pos + 1);
        history.push_back(std::move(step));
        states.push_back(EncodeCatalog(t));
        ++pos;
    };

    for (int step = 0; step < 1500 && in.more(); ++step) {
        const bool roomy = t.ItemCount() < MaxItems;
        const std::string name = "n" + std::to_string(names++);
        try {
            switch (in.below(10)) {
            case 0: {
                CatalogNode& at = pick(t, in, true);
                const bool asChild = in.below(2) == 0;
                if (roomy && !isFile(at)) // the window refuses to add to a file reference
                    record(ed.AddFolder(at, asChild, ShortString(name), ShortString("d" + name)));
                break;
            }
            case 1: {
                CatalogNode& folder = pick(t, in, true);
                if (!roomy || isFile(folder))
                    break;
                std::vector<CatalogTree::NewItem> items;
                for (int k = 1 + in.below(6); k > 0; --k)
                    items.push_back({ShortString(name + "." + std::to_string(k)),
                                     TNodeData(ShortString(), 1, ShortString("/p/" + name))});
                record(ed.Drop(folder, std::move(items)));
                break;
            }
            case 2:
                if (t.ItemCount() > 0)
                    record(ed.Delete(pick(t, in, false)));
                break;
            case 3:
                if (t.ItemCount() > 0) {
                    CatalogNode& n = pick(t, in, false);
                    std::optional<ShortString> text, descr;
                    if (in.below(2) == 0)
                        text = ShortString(in.below(3) == 0 ? n.Text().str() : "r" + name);
                    if (in.below(2) == 0)
                        descr = ShortString("e" + name);
                    record(ed.Change(n, text, descr));
                }
                break;
            case 4:
            case 5: {
                if (t.ItemCount() == 0)
                    break;
                const bool copying = in.below(4) == 0;
                if (copying && !roomy)
                    break;
                CatalogNode& n = pick(t, in, false);
                CatalogNode& to = pick(t, in, true);
                int rows = to.ChildCount();
                if (!copying && n.Parent() == &to)
                    --rows;
                const int row = in.below(rows + 1);
                record(copying ? ed.Copy(n, to, row) : ed.Move(n, to, row));
                break;
            }
            case 6:
                if (pos > 0)
                    ed.Undo(*history[--pos]);
                break;
            case 7:
                if (pos < history.size())
                    ed.Redo(*history[pos++]);
                break;
            case 8:
                // The view expands and collapses outside the history; the file keeps no such state.
                if (t.ItemCount() > 0)
                    t.SetExpanded(pick(t, in, false), in.below(2) == 0);
                break;
            case 9:
                // Many items at once (Remove missing), some inside another's branch or given twice.
                if (t.ItemCount() > 0) {
                    std::vector<CatalogNode*> nodes;
                    for (int k = 1 + in.below(12); k > 0; --k)
                        nodes.push_back(&pick(t, in, false));
                    record(ed.DeleteMany(nodes, "Remove"));
                }
                break;
            }
        } catch (const EditRefused&) {
            // Checked below: a refusal must leave the catalog as it was.
        }
        if (EncodeCatalog(t) != states[pos])
            fail("the catalog is not what the steps done so far make it");
        checkStructure(t);
        // The snapshots are whole catalogs: keep the history as short as a test needs.
        if (history.size() > 100 && pos == history.size()) {
            history.erase(history.begin(), history.begin() + 50);
            states.erase(states.begin(), states.begin() + 50);
            pos -= 50;
        }
    }
    while (pos > 0)
        ed.Undo(*history[--pos]);
    if (EncodeCatalog(t) != states[0])
        fail("undoing every step does not give back the first catalog");
    while (pos < history.size())
        ed.Redo(*history[pos++]);
    if (EncodeCatalog(t) != states[pos])
        fail("redoing every step does not give back the last catalog");
    checkStructure(t);
    return 0;
}
