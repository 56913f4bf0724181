/*
 * Carries out the edits of the catalog tree. Each edit checks the request, changes the tree, makes
 * an EditStep that can reverse the change, tells the listener and hands the step to the caller,
 * who owns it. A request refused by the checks throws before the tree is touched, and one that
 * would change nothing gives a null step. Steps remember rows, counts or node pointers that fit
 * just the tree they left behind, so they have to be undone and redone in strict history order.
 */
#include "catalog/CatalogEditor.h"

#include "catalog/Relink.h"

#include <unordered_set>
#include <utility>

std::string QuotedName(std::string_view text)
{
    // Long enough to tell items apart in a menu, short enough for one.
    constexpr std::size_t Shown = 40;
    std::string out = "\u201C";
    // The ellipsis goes in only when the kept head is shorter than the text, so a name that fits
    // is quoted whole.
    const std::size_t cut = utf8CutLength(text, Shown);
    out += text.substr(0, cut);
    if (cut < text.size())
        out += "\u2026";
    out += "\u201D";
    return out;
}

namespace {
// The step's items by identity: the tree's ids outlive every index shift.
CatalogNode& resolve(CatalogTree& tree, ItemRef ref)
{
    // An empty reference means the root, so a step need not treat a root parent separately.
    if (!ref)
        return tree.Root();
    if (CatalogNode* n = tree.Find(ref))
        return *n;
    // The steps were run out of order if this is reached; throwing keeps the step from acting on
    // some other item.
    throw std::logic_error("an undo step lost its item");
}

void restoreExpanded(CatalogTree& tree, CatalogNode& node, bool expanded)
{
    if (!node.IsRoot() && node.Expanded() != expanded)
        tree.SetExpanded(node, expanded);
}

bool isFile(const CatalogNode& n) { return n.Data() && n.Data()->IsFile != 0; }

// A new item, or a copy, that an undo takes out again and a redo puts back.
class PutStep : public EditStep {
public:
    // The node must already be in the tree: its parent and row are read here, and redo puts the
    // branch back at that row.
    PutStep(EditKind kind, std::string verb, CatalogTree& tree, CatalogNode& node)
        : EditStep(kind, std::move(verb), node.Text().str()), m_item(tree.Ref(node)), m_parent(tree.Ref(*node.Parent())),
          m_row(node.Row()), m_parentExpanded(node.Parent()->Expanded())
    {
    }
    std::int32_t HeldItems() const noexcept override { return m_held.Count(); }

protected:
    CatalogNode* undo(CatalogTree& tree) override
    {
        // The branch is kept, not destroyed, so a redo attaches the same items and later steps can
        // find them by reference again.
        m_held = tree.Detach(resolve(tree, m_item));
        restoreExpanded(tree, resolve(tree, m_parent), m_parentExpanded);
        return nullptr;
    }
    CatalogNode* redo(CatalogTree& tree) override { return tree.Attach(m_held, resolve(tree, m_parent), m_row); }

private:
    ItemRef m_item, m_parent;
    int m_row;
    bool m_parentExpanded; // an empty folder may be open; taking the item out would close it
    DetachedBranch m_held;
};

// An absent value means that part of the item was not edited, so undo and redo leave it alone. The
// values are copied into the tree, since the step needs them again for the next turn.
class ChangeStep : public EditStep {
public:
    ChangeStep(std::string verb, CatalogTree& tree, CatalogNode& node, std::optional<ShortString> oldName,
               std::optional<ShortString> newName, std::optional<ShortString> oldDescr,
               std::optional<ShortString> newDescr)
        : EditStep(EditKind::Edit, std::move(verb), node.Text().str()), m_item(tree.Ref(node)), m_oldName(std::move(oldName)),
          m_newName(std::move(newName)), m_oldDescr(std::move(oldDescr)), m_newDescr(std::move(newDescr))
    {
    }

protected:
    CatalogNode* undo(CatalogTree& tree) override { return apply(tree, m_oldName, m_oldDescr); }
    CatalogNode* redo(CatalogTree& tree) override { return apply(tree, m_newName, m_newDescr); }

private:
    CatalogNode* apply(CatalogTree& tree, const std::optional<ShortString>& name,
                       const std::optional<ShortString>& descr)
    {
        CatalogNode& n = resolve(tree, m_item);
        if (name)
            tree.SetTextBytes(n, *name);
        if (descr)
            tree.SetDescr(n, *descr);
        return &n;
    }
    ItemRef m_item;
    std::optional<ShortString> m_oldName, m_newName, m_oldDescr, m_newDescr;
};

class DeleteStep : public EditStep {
public:
    // Making the step performs the deletion. The initialisers read the parent, the row and the
    // expansion while the item still has its place in the tree, so detaching has to stay in the
    // body.
    DeleteStep(CatalogTree& tree, CatalogNode& node)
        : EditStep(EditKind::Delete, QT_TRANSLATE_NOOP("Catalog", "Delete"), node.Text().str()), m_item(tree.Ref(node)),
          m_parent(tree.Ref(*node.Parent())), m_row(node.Row()), m_parentExpanded(node.Parent()->Expanded())
    {
        m_held = tree.Detach(node);
    }
    std::int32_t HeldItems() const noexcept override { return m_held.Count(); }

protected:
    CatalogNode* undo(CatalogTree& tree) override
    {
        CatalogNode& parent = resolve(tree, m_parent);
        CatalogNode* top = tree.Attach(m_held, parent, m_row);
        // Done after attaching, so that the parent ends in its recorded state whatever attaching
        // does to it.
        restoreExpanded(tree, parent, m_parentExpanded);
        return top;
    }
    CatalogNode* redo(CatalogTree& tree) override
    {
        m_held = tree.Detach(resolve(tree, m_item));
        return nullptr;
    }

private:
    ItemRef m_item, m_parent;
    int m_row;
    bool m_parentExpanded;
    DetachedBranch m_held;
};

// Items all over the tree, taken out in one pass and put back in one.
class DeleteManyStep : public EditStep {
public:
    DeleteManyStep(std::string verb, CatalogTree& tree, std::vector<CatalogNode*> nodes, CatalogNode* first)
        : EditStep(EditKind::Delete, std::move(verb), {}), m_nodes(std::move(nodes)), m_first(first)
    {
        // Undo and redo reuse the raw pointers in m_nodes, so the detached nodes must live on in
        // m_held until they are put back.
        m_held = tree.DetachMany(m_nodes);
    }
    std::int32_t HeldItems() const noexcept override { return m_held.Count(); }

protected:
    CatalogNode* undo(CatalogTree& tree) override
    {
        tree.AttachMany(m_held);
        return m_first;
    }
    CatalogNode* redo(CatalogTree& tree) override
    {
        m_held = tree.DetachMany(m_nodes);
        return nullptr;
    }

private:
    // The same nodes come and go with every undo and redo.
    std::vector<CatalogNode*> m_nodes;
    CatalogNode* m_first; // the first in the order given, current after an undo
    DetachedSet m_held;
};

class DropStep : public EditStep {
public:
    DropStep(std::string verb, std::string subject, CatalogTree& tree, CatalogNode& folder, int count)
        : EditStep(EditKind::Drop, std::move(verb), std::move(subject)), m_folder(tree.Ref(folder)), m_count(count),
          m_expandedBefore(folder.Expanded())
    {
    }
    std::int32_t HeldItems() const noexcept override { return m_held.Count(); }
    int Files() const noexcept override { return m_count; }

protected:
    CatalogNode* undo(CatalogTree& tree) override
    {
        CatalogNode& folder = resolve(tree, m_folder);
        // The folder may have been opened or closed since the drop; its state now is kept for a
        // redo to restore.
        m_expanded = folder.Expanded();
        // The dropped files are the folder's last children, provided that later steps have been
        // undone first. With 5 children before and 3 files dropped, rows 5 to 7 are taken out.
        m_held = tree.DetachLast(folder, m_count);
        restoreExpanded(tree, folder, m_expandedBefore);
        return folder.IsRoot() ? nullptr : &folder;
    }
    CatalogNode* redo(CatalogTree& tree) override
    {
        CatalogNode& folder = resolve(tree, m_folder);
        tree.Attach(m_held, folder, folder.ChildCount());
        restoreExpanded(tree, folder, m_expanded);
        return folder.IsRoot() ? nullptr : &folder;
    }

private:
    ItemRef m_folder;
    int m_count;
    bool m_expandedBefore;
    bool m_expanded = false;
    DetachedBranch m_held;
};

class MoveStep : public EditStep {
public:
    MoveStep(CatalogTree& tree, CatalogNode& node, CatalogNode& to, int toRow)
        : EditStep(EditKind::Move, QT_TRANSLATE_NOOP("Catalog", "Move"), node.Text().str()), m_item(tree.Ref(node)),
          m_from(tree.Ref(*node.Parent())), m_to(tree.Ref(to)), m_fromRow(node.Row()), m_toRow(toRow),
          m_fromExpanded(node.Parent()->Expanded())
    {
    }

    CatalogNode* undo(CatalogTree& tree) override
    {
        CatalogNode& node = resolve(tree, m_item);
        CatalogNode& from = resolve(tree, m_from);
        // The old row is right only when the later steps are undone already, as insertions and
        // removals shift rows.
        tree.Move(node, from, m_fromRow);
        restoreExpanded(tree, from, m_fromExpanded);
        return &node;
    }
    CatalogNode* redo(CatalogTree& tree) override
    {
        CatalogNode& node = resolve(tree, m_item);
        tree.Move(node, resolve(tree, m_to), m_toRow);
        return &node;
    }

private:
    ItemRef m_item, m_from, m_to;
    int m_fromRow, m_toRow;
    bool m_fromExpanded;
};
// New paths of file references (and the located file's new text). Each
// holds the value its item does not have now, so an undo and a redo are the
// same swap and copy no path. The nodes are held as the many-item delete
// holds them: the history runs in order, so they are where the step left
// them, and a million need no look-up by identity.
class RelinkStep : public EditStep {
public:
    // The entries the caller made, kept as they are (a million need no copy); from is not kept.
    using Path = CatalogEditor::MovedPath;
    struct Text {
        CatalogNode* node;
        ShortString text;
    };
    RelinkStep(std::string verb, std::string subject, std::vector<Path> paths, std::vector<Text> texts)
        : EditStep(EditKind::Relink, std::move(verb), std::move(subject)), m_paths(std::move(paths)),
          m_texts(std::move(texts))
    {
    }
    int Files() const noexcept override { return static_cast<int>(m_paths.size()); }
    // The step is made with its paths swapped in already.
    CatalogNode* Touched() const noexcept { return m_paths.size() == 1 ? m_paths.front().node : nullptr; }

protected:
    // Backwards on undo, so that an item named twice gets its first value back.
    CatalogNode* undo(CatalogTree& tree) override
    {
        // Take an item with path A named twice, with new paths P and Q. Redo leaves Q in the tree,
        // A in the first entry and P in the second. Going backwards, the second entry gives P and
        // the first then gives A; going forwards would end on P.
        swap(tree, m_texts.rbegin(), m_texts.rend(), m_paths.rbegin(), m_paths.rend());
        return Touched();
    }
    CatalogNode* redo(CatalogTree& tree) override
    {
        swap(tree, m_texts.begin(), m_texts.end(), m_paths.begin(), m_paths.end());
        return Touched();
    }

private:
    template <class Texts, class Paths>
    static void swap(CatalogTree& tree, Texts t, Texts tEnd, Paths p, Paths pEnd)
    {
        for (; p != pEnd; ++p)
            p->path = tree.SetPath(*p->node, std::move(p->path));
        for (; t != tEnd; ++t) {
            // The present text is copied out before SetTextBytes overwrites it; the step then
            // holds the replaced value, ready for the opposite turn.
            ShortString now = t->node->Text();
            tree.SetTextBytes(*t->node, std::move(t->text));
            t->text = std::move(now);
        }
    }
    std::vector<Path> m_paths;
    std::vector<Text> m_texts;
};

std::unique_ptr<RelinkStep> makeRelinkStep(std::vector<RelinkStep::Path> paths, std::vector<RelinkStep::Text> texts)
{
    // Named by the file when there is one, by the count when there are more.
    const CatalogNode* single = paths.size() == 1 ? paths.front().node : nullptr;
    std::string verb = single ? QT_TRANSLATE_NOOP("Catalog", "Relink") : "Relink " + std::to_string(paths.size()) + " files";
    // This is the item's text at this moment: a relink that also changes the text calls here
    // before its swap, so the step carries the old one.
    std::string subject = single ? single->Text().str() : std::string();
    return std::make_unique<RelinkStep>(std::move(verb), std::move(subject), std::move(paths), std::move(texts));
}
} // namespace

void CatalogEditor::tell(EditKind kind, CatalogChange::Way way, CatalogNode* touched)
{
    // Counted even without a listener, because Relink compares this number to learn whether an
    // earlier check still holds. Refused edits and edits that change nothing do not get here.
    ++m_changes;
    if (m_listener)
        m_listener->catalogChanged({kind, way, touched});
}

std::unique_ptr<EditStep> CatalogEditor::AddFolder(CatalogNode& at, bool asChild, ShortString name, ShortString descr)
{
    // With asChild false the folder becomes a sibling of at, though placed last under their
    // parent, not next to at. The root has no siblings, so there it becomes a child either way.
    CatalogNode& parent = asChild || at.IsRoot() ? at : *at.Parent();
    if (parent.Level() >= CatalogTree::MaxLevel)
        throw EditRefused(MaxOutlineDepthExceeded);
    CatalogNode* node = m_tree.InsertAt(parent, parent.ChildCount(), std::move(name), TNodeData(std::move(descr), 0, {}));
    auto step = std::make_unique<PutStep>(EditKind::Add, QT_TRANSLATE_NOOP("Catalog", "Add"), m_tree, *node);
    tell(EditKind::Add, CatalogChange::Way::Do, node);
    return step;
}

std::unique_ptr<EditStep> CatalogEditor::Change(CatalogNode& node, std::optional<ShortString> name,
                                                std::optional<ShortString> descr)
{
    if (node.IsRoot())
        throw OutlineError(InvalidOutlineIndex);
    // Values equal to the present ones are dropped, so an edit that changes nothing ends in a null
    // step.
    if (name && *name == node.Text())
        name.reset();
    // An item without data has no description to replace. Past this test, a remaining descr
    // implies that Data() is not null, which the code below relies on.
    if (descr && (!node.Data() || *descr == node.Data()->Descr))
        descr.reset();
    if (!name && !descr)
        return nullptr;
    std::string verb = name ? QT_TRANSLATE_NOOP("Catalog", "Rename") : QT_TRANSLATE_NOOP("Catalog", "Describe");
    std::optional<ShortString> oldName, oldDescr;
    if (name)
        oldName = node.Text();
    if (descr)
        oldDescr = node.Data()->Descr;
    // The step takes copies of the new values, and must be made before the writes below move them
    // away.
    auto step = std::make_unique<ChangeStep>(std::move(verb), m_tree, node, std::move(oldName), name,
                                             std::move(oldDescr), descr);
    if (name)
        m_tree.SetTextBytes(node, std::move(*name));
    if (descr)
        m_tree.SetDescr(node, std::move(*descr));
    tell(EditKind::Edit, CatalogChange::Way::Do, &node);
    return step;
}

std::unique_ptr<EditStep> CatalogEditor::Delete(CatalogNode& node)
{
    if (node.IsRoot())
        throw OutlineError(InvalidOutlineIndex);
    auto step = std::make_unique<DeleteStep>(m_tree, node);
    tell(EditKind::Delete, CatalogChange::Way::Do, nullptr);
    return step;
}

std::unique_ptr<EditStep> CatalogEditor::DeleteMany(const std::vector<CatalogNode*>& nodes, std::string verb)
{
    // Only a folder can hold another of the items; file references mostly come alone.
    std::unordered_set<const CatalogNode*> folders;
    // The whole list is checked before anything is detached, so a root in it refuses the edit with
    // the tree unchanged.
    for (const CatalogNode* n : nodes) {
        if (n->IsRoot())
            throw OutlineError(InvalidOutlineIndex);
        if (n->ChildCount() > 0)
            folders.insert(n);
    }
    std::vector<CatalogNode*> tops;
    tops.reserve(nodes.size());
    for (CatalogNode* n : nodes) {
        bool inner = false;
        // An item below another listed folder goes out with that folder and must not be detached
        // by itself. Given folder A, a file inside A and a file elsewhere, tops holds A and the
        // last file.
        for (const CatalogNode* p = n->Parent(); p && !inner && !folders.empty(); p = p->Parent())
            inner = folders.count(p) > 0;
        if (!inner)
            tops.push_back(n);
    }
    if (tops.empty())
        return nullptr;
    // Taken now, because tops is moved into the step on the next line.
    CatalogNode* first = tops.front();
    auto step = std::make_unique<DeleteManyStep>(std::move(verb), m_tree, std::move(tops), first);
    tell(EditKind::Delete, CatalogChange::Way::Do, nullptr);
    return step;
}

std::unique_ptr<EditStep> CatalogEditor::Drop(CatalogNode& folder, std::vector<CatalogTree::NewItem> items)
{
    if (items.empty())
        return nullptr;
    if (folder.Level() >= CatalogTree::MaxLevel)
        throw EditRefused(MaxOutlineDepthExceeded);
    const auto count = static_cast<int>(items.size());
    // The verb and the subject are made before the items are moved into the tree: one file gives
    // its name, while three give "Drop 3 files" and no subject.
    std::string verb = count == 1 ? QT_TRANSLATE_NOOP("Catalog", "Drop") : "Drop " + std::to_string(count) + " files";
    std::string subject = count == 1 ? items.front().text.str() : std::string();
    const std::int32_t at = folder.IsRoot() ? 0 : m_tree.Index(folder);
    if (m_tree.AddChildren(at, std::move(items)) == 0)
        return nullptr;
    auto step = std::make_unique<DropStep>(std::move(verb), std::move(subject), m_tree, folder, count);
    tell(EditKind::Drop, CatalogChange::Way::Do, folder.IsRoot() ? nullptr : &folder);
    return step;
}

// Gives the first reason against the placement, or an empty string when it is allowed. Move and
// Copy both ask here before they touch the tree.
std::string CatalogEditor::WhyNot(const CatalogNode& node, const CatalogNode& parent, bool copying) const
{
    if (isFile(parent))
        return IntoFile;
    // A copy may go inside its own original, since it is a separate branch by the time it is
    // attached; a moved item would end up inside itself.
    if (!copying && m_tree.Contains(node, parent))
        return IntoOwnBranch;
    if (!m_tree.FitsAt(node, parent.Level() + 1))
        return TooDeep;
    return {};
}

std::unique_ptr<EditStep> CatalogEditor::Move(CatalogNode& node, CatalogNode& parent, int row)
{
    if (node.IsRoot())
        throw OutlineError(InvalidOutlineIndex);
    if (const std::string why = WhyNot(node, parent, false); !why.empty())
        throw EditRefused(why);
    if (node.Parent() == &parent && node.Row() == row)
        return nullptr;
    // Made before the move, while the node still has its old parent and row to record.
    auto step = std::make_unique<MoveStep>(m_tree, node, parent, row);
    m_tree.Move(node, parent, row);
    tell(EditKind::Move, CatalogChange::Way::Do, &node);
    return step;
}

std::unique_ptr<EditStep> CatalogEditor::Copy(CatalogNode& node, CatalogNode& parent, int row)
{
    if (node.IsRoot())
        throw OutlineError(InvalidOutlineIndex);
    if (const std::string why = WhyNot(node, parent, true); !why.empty())
        throw EditRefused(why);
    // A row equal to the child count appends: with 3 children, rows 0 to 3 are accepted and 4 is
    // refused before any copy is made.
    if (row < 0 || row > parent.ChildCount())
        throw OutlineError(OutlineIndexNotFound);
    DetachedBranch copy = m_tree.CopyBranch(node);
    CatalogNode* top = m_tree.Attach(copy, parent, row);
    auto step = std::make_unique<PutStep>(EditKind::Copy, QT_TRANSLATE_NOOP("Catalog", "Paste"), m_tree, *top);
    tell(EditKind::Copy, CatalogChange::Way::Do, top);
    return step;
}

std::unique_ptr<EditStep> CatalogEditor::Relink(std::vector<NewPath> items)
{
    std::vector<RelinkStep::Path> paths;
    std::vector<RelinkStep::Text> texts;
    paths.reserve(items.size());
    for (NewPath& item : items) {
        CatalogNode& n = *item.node;
        if (!isFile(n))
            throw OutlineError(InvalidOutlineIndex);
        if (!StorablePath(item.path) || item.path.empty())
            throw EditRefused(PathTooLong);
        if (item.text && *item.text == n.Text())
            item.text.reset();
        // An entry with just a new text still goes into paths with the path it has, so that the
        // file is counted and can name the step.
        if (n.Data()->Path.view() == item.path && !item.text)
            continue;
        paths.push_back({m_tree.Ref(n), ShortString(item.path), {}, &n});
        if (item.text)
            texts.push_back({&n, std::move(*item.text)});
    }
    if (paths.empty())
        return nullptr;
    auto step = makeRelinkStep(std::move(paths), std::move(texts));
    // The step is built holding the new values, and its first redo swaps them in, leaving the old
    // ones in the step. That happens before tell runs, so the listener sees the finished change.
    tell(EditKind::Relink, CatalogChange::Way::Do, static_cast<EditStep&>(*step).redo(m_tree));
    return step;
}

// Marks each entry in the range from first up to but not including last: node is set when the
// entry can be applied, and null when the item is gone, is no file, no longer has the path from,
// or would keep its path. An empty or unstorable path throws.
void CatalogEditor::Check(std::vector<MovedPath>& items, std::size_t first, std::size_t last) const
{
    for (std::size_t i = first; i < last; ++i) {
        MovedPath& item = items[i];
        if (item.path.empty() || !StorablePath(item.path.view()))
            throw EditRefused(PathTooLong);
        CatalogNode* n = m_tree.Find(item.item);
        const bool moves = n && isFile(*n) && n->Data()->Path.view() == item.from && item.from != item.path.view();
        item.node = moves ? n : nullptr;
    }
}

std::unique_ptr<EditStep> CatalogEditor::Relink(std::vector<MovedPath> items)
{
    Check(items, 0, items.size());
    return Relink(std::move(items), m_changes);
}

std::unique_ptr<EditStep> CatalogEditor::Relink(std::vector<MovedPath> items, std::uint64_t checkedAt)
{
    // An equal count means no edit, undo or redo was reported since the caller's check, so its
    // node pointers still hold. Otherwise all entries are checked again before the first path
    // changes.
    if (checkedAt != m_changes)
        Check(items, 0, items.size());
    // The paths swapped in where the caller made them, which the step keeps:
    // a million need no copy. Items are checked against the paths they had
    // before the step; one named twice ends on its last entry's path.
    std::size_t kept = 0;
    for (std::size_t i = 0; i < items.size(); ++i) {
        MovedPath& item = items[i];
        if (!item.node)
            continue;
        // SetPath hands back the path it replaced, so the entry now holds what an undo needs.
        item.path = m_tree.SetPath(*item.node, std::move(item.path));
        item.from = {};
        // Applied entries close up over skipped ones: if entries 0 and 2 of three apply, entry 2
        // moves to slot 1 and the list is cut to 2. The test avoids moving an entry onto itself.
        if (kept != i)
            items[kept] = std::move(item);
        ++kept;
    }
    if (kept == 0)
        return nullptr;
    items.resize(kept);
    auto step = makeRelinkStep(std::move(items), {});
    tell(EditKind::Relink, CatalogChange::Way::Do, step->Touched());
    return step;
}

// The listener is told after the step has run, so it sees the restored tree; if the step throws,
// nothing is counted or reported.
void CatalogEditor::Undo(EditStep& step)
{
    CatalogNode* touched = step.undo(m_tree);
    tell(step.Kind(), CatalogChange::Way::Undo, touched);
}

void CatalogEditor::Redo(EditStep& step)
{
    CatalogNode* touched = step.redo(m_tree);
    tell(step.Kind(), CatalogChange::Way::Redo, touched);
}
