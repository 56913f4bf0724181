#pragma once
// The open catalog: an ordered tree of items addressed by 1-based index in
// depth-first order. Index 0 is the invisible root.
//
// Each item keeps its position among its siblings, and each parent a Fenwick
// tree over its children's subtree sizes, so item i is found by descending
// from the root (O(depth * log children)) and an add or remove updates only
// the ancestors of the place of change. A parent of leaves only needs none.
// Items live in slabs and child lists name them by 32-bit id: a million
// items should take little more than their texts.
#include "catalog/ShortString.h"
#include "catalog/TNodeData.h"
#include "catalog/Translatable.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

// The tree's failures; what() is the exact text shown to the user.
class OutlineError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

inline constexpr const char* InvalidOutlineIndex = QT_TRANSLATE_NOOP("Catalog", "Invalid outline index");
inline constexpr const char* OutlineIndexNotFound = QT_TRANSLATE_NOOP("Catalog", "Outline index not found");
inline constexpr const char* MaxOutlineDepthExceeded = QT_TRANSLATE_NOOP("Catalog", "Maximum outline depth exceeded");

class CatalogTree;

// A stable name for an item that outlives index changes: the node's id and
// the generation of that id, so a name kept past the item's end finds
// nothing rather than a newer item that took the id over.
struct ItemRef {
    std::uint32_t id = 0;
    std::uint32_t gen = 0; // 0 names no item
    explicit operator bool() const noexcept { return gen != 0; }
    friend bool operator==(ItemRef, ItemRef) = default;
};

class CatalogNode {
public:
    struct Kids;
    CatalogNode() = default;
    ~CatalogNode();
    CatalogNode(const CatalogNode&) = delete;
    CatalogNode& operator=(const CatalogNode&) = delete;

    const ShortString& Text() const noexcept { return m_text; }
    // Holds no data only after DisposeNodes.
    TNodeData* Data() noexcept { return m_hasData ? &m_data : nullptr; }
    const TNodeData* Data() const noexcept { return m_hasData ? &m_data : nullptr; }
    int Level() const noexcept { return m_level; }
    bool Expanded() const noexcept { return m_expanded; }
    // nullptr only for the root; the root for a top-level item.
    CatalogNode* Parent() const noexcept { return m_parent; }
    bool IsRoot() const noexcept { return m_parent == nullptr; }
    int ChildCount() const noexcept;
    CatalogNode* Child(int row) const noexcept;
    int Row() const noexcept { return static_cast<int>(m_row); }

private:
    friend class CatalogTree;
    friend class DetachedBranch;
    struct Store;

    CatalogNode* m_parent = nullptr; // in a free node: the next free node
    ShortString m_text;
    Kids* m_kids = nullptr;
    // Potentially overlapping, so the fields below sit in the bytes behind IsFile.
    [[no_unique_address]] TNodeData m_data;
    bool m_expanded : 1 = false;
    bool m_hasData : 1 = true;
    std::uint16_t m_level = 0;
    std::uint32_t m_row = 0; // in a free node: its own id
};

// Told of every change, so that a view over the tree stays in step.
class CatalogObserver {
public:
    virtual ~CatalogObserver() = default;
    virtual void beginInsert(CatalogNode* parent, int firstRow, int count) = 0;
    virtual void endInsert() = 0;
    virtual void beginRemove(CatalogNode* parent, int row, int count) = 0;
    virtual void endRemove() = 0;
    virtual void beginReset() = 0;
    virtual void endReset() = 0;
    virtual void textChanged(CatalogNode* node) = 0;
    virtual void expandedChanged(CatalogNode* node) = 0;
    // node keeps its branch and moves to row toRow of toParent, counted
    // before it leaves its place (as QAbstractItemModel::beginMoveRows counts).
    virtual void beginMove(CatalogNode* node, CatalogNode* toParent, int toRow) = 0;
    virtual void endMove() = 0;
    virtual void descrChanged(CatalogNode*) {}
    // Many branches leave or come back at once, scattered over the tree
    // (their tops, in no particular order): the rows change all over.
    virtual void beginRemoveMany(const std::vector<CatalogNode*>&) { beginReset(); }
    virtual void endRemoveMany() { endReset(); }
    virtual void beginInsertMany() { beginReset(); }
    virtual void endInsertMany(const std::vector<CatalogNode*>&) { endReset(); }
};

// A branch taken out of the tree, or the last children of a folder taken
// out together. Its nodes and texts stay alive until it is put back or this
// handle lets go of it; nothing is copied either way.
class DetachedBranch {
public:
    DetachedBranch() = default;
    ~DetachedBranch() { reset(); }
    DetachedBranch(DetachedBranch&& other) noexcept { *this = std::move(other); }
    DetachedBranch& operator=(DetachedBranch&& other) noexcept;
    DetachedBranch(const DetachedBranch&) = delete;
    DetachedBranch& operator=(const DetachedBranch&) = delete;

    bool empty() const noexcept { return m_tree == nullptr; }
    std::int32_t Count() const noexcept { return m_count; } // items, the branches' own included
    CatalogNode* Top() const noexcept { return m_top; } // the branch's top; nullptr for a run
    // Frees the branch (its nodes go back to the tree for reuse).
    void reset() noexcept;

private:
    friend class CatalogTree;
    CatalogTree* m_tree = nullptr;
    std::uint64_t m_epoch = 0; // the tree's; a tree cleared since holds these nodes no more
    std::int32_t m_count = 0;
    // One branch:
    CatalogNode* m_top = nullptr;
    std::uint32_t m_id = 0;
    // A run of children: their ids are rows [m_from, m_from + m_runSize) of m_run.
    CatalogNode::Kids* m_run = nullptr;
    std::uint32_t m_from = 0;
    std::uint32_t m_runSize = 0;
    bool m_parentsBlock = false; // m_run is the block the parent had, rows before m_from its other children
};

// Many branches taken out at once, each to go back to the row it left.
class DetachedSet {
public:
    DetachedSet() = default;
    ~DetachedSet() { reset(); }
    DetachedSet(DetachedSet&& other) noexcept { *this = std::move(other); }
    DetachedSet& operator=(DetachedSet&& other) noexcept;
    DetachedSet(const DetachedSet&) = delete;
    DetachedSet& operator=(const DetachedSet&) = delete;

    bool empty() const noexcept { return m_entries.empty(); }
    std::size_t Branches() const noexcept { return m_entries.size(); }
    std::int32_t Count() const noexcept { return m_count; } // items, the tops included
    void reset() noexcept;

private:
    friend class CatalogTree;
    struct Entry {
        CatalogNode* top;
        CatalogNode* parent;
        std::uint32_t id;
        std::uint32_t row; // among the parent's children as they were
        std::uint32_t below; // items under top
    };
    CatalogTree* m_tree = nullptr;
    std::uint64_t m_epoch = 0;
    std::int32_t m_count = 0;
    std::vector<Entry> m_entries; // by parent, then row
    std::vector<CatalogNode*> m_collapsed; // folders closed when their last child went
    // One past the entries of the same parent as entry from.
    std::size_t parentEnd(std::size_t from) const noexcept;
    std::vector<CatalogNode*> tops() const;
};

class CatalogTree {
public:
    static constexpr int MaxLevel = 256;

    CatalogTree();
    ~CatalogTree();
    CatalogTree(const CatalogTree&) = delete;
    CatalogTree& operator=(const CatalogTree&) = delete;

    std::int32_t ItemCount() const noexcept;
    // Throws OutlineError: i = 0 "Invalid outline index", other i out of range "Outline index not found".
    CatalogNode& Item(std::int32_t i);
    std::int32_t Index(const CatalogNode& node) const noexcept; // 0 for the root
    CatalogNode& Root() noexcept { return m_root; }
    std::string FullPath(const CatalogNode& node) const; // texts joined by "\", cut to 255 bytes

    // Adding: i < 0 throws "Invalid outline index". An index above ItemCount,
    // or a child below level 256, adds nothing: the message goes to the add
    // error reporter and the result is 0.
    std::int32_t AddSibling(std::int32_t i, std::string_view text, TNodeData data);
    std::int32_t AddChild(std::int32_t i, std::string_view text, TNodeData data);
    // Appends many children to item i at once (one observer notification).
    // Returns the index of the first new item, or 0 when nothing was added.
    struct NewItem {
        ShortString text;
        TNodeData data;
    };
    std::int32_t AddChildren(std::int32_t i, std::vector<NewItem> items);

    // i <= 0 "Invalid outline index", i > ItemCount "Outline index not found".
    void Remove(std::int32_t i);
    void Clear();
    // Takes over every item of other (a catalog read off disk), leaving it empty.
    void ReplaceWith(CatalogTree& other);
    // Frees the data of every item and leaves the items without data.
    void DisposeAll();
    // Gives back the spare room of node's child list (once a reader has put
    // all of its children in).
    void ShrinkToFit(CatalogNode& node) noexcept;

    // Moving and taking out whole branches. Each costs O(depth * log
    // children) plus a shift of the later siblings' ids; none copies a branch.
    // parent must be in the tree and row within 0..its child count.
    CatalogNode* InsertAt(CatalogNode& parent, int row, ShortString text, TNodeData data);
    // Takes node and its branch out; the current item moves as for Remove.
    DetachedBranch Detach(CatalogNode& node);
    // Takes out the last count children of parent at once.
    DetachedBranch DetachLast(CatalogNode& parent, int count);
    // Takes out every node of nodes with its branch, in one pass over each
    // parent's children: O(children of the parents touched + depth), however
    // scattered (plus a sort when nodes are not in the tree's order). No node
    // may lie in another's branch; one given twice goes once. One observer notification.
    DetachedSet DetachMany(const std::vector<CatalogNode*>& nodes);
    // Puts every branch back where it was; the tree must be as it was right
    // after DetachMany (its parents in place, their children as they were).
    void AttachMany(DetachedSet& set);
    // Puts a detached branch back under parent at row (a run: behind the
    // last child). Throws OutlineError "Maximum outline depth exceeded",
    // leaving both as they were, when the branch would reach below level 256.
    // Returns the branch's top (a run: its first item).
    CatalogNode* Attach(DetachedBranch& branch, CatalogNode& parent, int row);
    // A copy of node's branch (texts, data, expanded states), detached. O(branch).
    DetachedBranch CopyBranch(const CatalogNode& node);
    // Moves node with its branch to row of parent, row counted after node
    // has left its place. Same refusal as Attach.
    void Move(CatalogNode& node, CatalogNode& parent, int row);
    // The deepest level below node, node's own included (walks the branch).
    int DeepestLevel(const CatalogNode& node) const noexcept;
    // True when the branch would still fit within level 256 with its top at level topLevel.
    bool FitsAt(const CatalogNode& node, int topLevel) const noexcept;
    // Items in node's branch, node included (the root: every item).
    std::int32_t BranchSize(const CatalogNode& node) const noexcept;
    bool Contains(const CatalogNode& top, const CatalogNode& node) const noexcept;
    // True when a comes before b in depth-first order (both in the tree); a
    // folder comes before its branch. Costs the two items' depth, not an index.
    static bool Precedes(const CatalogNode& a, const CatalogNode& b) noexcept;
    // Orders items as Precedes does, for ordered containers.
    struct DepthFirstLess {
        bool operator()(const CatalogNode* a, const CatalogNode* b) const noexcept { return Precedes(*a, *b); }
    };

    // Identity of items that stays put while indexes move.
    ItemRef Ref(const CatalogNode& node) const noexcept;
    // The item, while it is in the tree; nullptr once removed or detached.
    CatalogNode* Find(ItemRef ref) const noexcept;

    void SetText(CatalogNode& node, std::string_view text);
    // Takes the bytes as they are (a text put back by an undo need not be UTF-8).
    void SetTextBytes(CatalogNode& node, ShortString text);
    void SetDescr(CatalogNode& node, ShortString descr);
    // A file reference's path; no view shows it, so no one is told. Returns
    // the path it had, so that a step can keep it without a copy.
    ShortString SetPath(CatalogNode& node, ShortString path);
    // Collapsing collapses every descendant too.
    void SetExpanded(CatalogNode& node, bool expanded);
    // Sets node's own flag only, leaving its branch and the current item as
    // they are: for putting back states saved item by item.
    void SetOwnExpanded(CatalogNode& node, bool expanded);

    // The current item (rules of the selection: an empty tree has none; with
    // none current the first item becomes current; a hidden current item gives
    // way to its nearest shown ancestor).
    std::int32_t SelectedIndex();
    CatalogNode* Current() noexcept; // as SelectedIndex, nullptr for an empty tree
    void SetCurrent(CatalogNode* node) noexcept;

    // Depth-first walk without index look-ups.
    CatalogNode* First() noexcept;
    CatalogNode* Next(CatalogNode* node) noexcept;

    // Borrowed text stored in the tree's arena; valid until Clear.
    ShortString Intern(std::string_view bytes) { return m_arena.store(bytes); }
    TNodeData MakeData(std::uint8_t isFile, std::string_view path, std::string_view descr);

    // Loads a whole catalog at once, on several threads (the catalog reader).
    // Items are numbered from 0 in depth-first order and put in range by
    // range, each range by one thread at a time, in any order; link then nests
    // them from their depths. Until link the tree shows no items, and a loader
    // that goes without linking leaves the tree empty.
    class Loader {
    public:
        // into must be empty; ranges hold rangeItems items each, the last fewer.
        Loader(CatalogTree& into, std::int32_t count, std::int32_t rangeItems);
        ~Loader();
        Loader(const Loader&) = delete;
        Loader& operator=(const Loader&) = delete;

        // Room for the items of range r, before any of them is put.
        void openRange(std::size_t r);
        // Item k's texts go into arena, the calling thread's own.
        void put(std::int32_t k, std::string_view text, std::uint8_t isFile, std::string_view path,
                 std::string_view descr, StringArena& arena);
        // depths[k]: the first 1, each at most one more than the one before
        // and at most MaxLevel; branchSizes[k]: item k and all below it. The
        // arenas' texts pass to the tree.
        void link(const std::uint16_t* depths, const std::uint32_t* branchSizes, std::vector<StringArena>& arenas,
                  unsigned threads);

    private:
        CatalogNode& node(std::int32_t k) const noexcept;
        std::uint32_t id(std::int32_t k) const noexcept;
        void linkChildren(CatalogNode& parent, std::int32_t first, std::int32_t end, const std::uint16_t* depths,
                          const std::uint32_t* branchSizes);

        CatalogTree& m_tree;
        std::int32_t m_count;
        std::int32_t m_rangeItems;
        std::uint32_t m_slabsPerRange;
        bool m_linked = false;
    };

    void SetObserver(CatalogObserver* observer) noexcept { m_observer = observer; }
    // Where a failed add's message goes; by default it is dropped.
    void SetAddErrorReporter(std::function<void(const std::string&)> reporter) { m_addError = std::move(reporter); }

private:
    // The next item in depth-first order that lies below top (anywhere for nullptr).
    static CatalogNode* nextWithin(CatalogNode* node, const CatalogNode* top) noexcept;
    friend class DetachedBranch;
    friend class DetachedSet;
    CatalogNode* newNode(std::uint32_t& id);
    std::uint32_t idOf(const CatalogNode* node) const noexcept;
    void lostCurrentTo(CatalogNode* parent, std::size_t row) noexcept;
    void checkFits(const CatalogNode& node, int topLevel) const;
    void relevel(CatalogNode* top, int topLevel) noexcept;
    void insertInto(CatalogNode* parent, std::size_t row, CatalogNode* node, std::uint32_t id);
    std::int32_t detachAt(CatalogNode* parent, std::size_t row) noexcept;
    void releaseNode(CatalogNode* node, std::uint32_t id) noexcept;
    void freeSubtree(CatalogNode* node, std::uint32_t id) noexcept;
    void releaseAll() noexcept;
    // Room for extra more children of parent, and a Fenwick tree in the list
    // parent belongs to once parent is to have children.
    CatalogNode::Kids& roomForKids(CatalogNode* parent, std::size_t extra);
    void addToAncestors(CatalogNode* node, std::int64_t delta) noexcept;
    std::int32_t subtreeSize(const CatalogNode* node) const noexcept;
    std::int32_t addUnder(CatalogNode* parent, ShortString text, TNodeData&& data);
    // The node for an add at i, or nullptr after reporting why nothing is added.
    CatalogNode* addTarget(std::int32_t i, bool asChild);
    std::int32_t addFailed(const char* message);

    CatalogNode m_root;
    std::unique_ptr<CatalogNode::Store> m_store; // the slabs of nodes; child lists point to it
    CatalogNode* m_free = nullptr; // chained through m_parent, so freeing never allocates
    std::uint32_t m_slabUsed = 0; // nodes taken from the last slab
    std::int32_t m_count = 0;
    std::uint64_t m_epoch = 1;
    int m_deepest = 0; // no item has ever been deeper in this tree
    StringArena m_arena;
    CatalogNode* m_current = nullptr;
    CatalogObserver* m_observer = nullptr;
    std::function<void(const std::string&)> m_addError;
};
