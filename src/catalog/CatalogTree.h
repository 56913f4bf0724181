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

inline constexpr const char* InvalidOutlineIndex = "Invalid outline index";
inline constexpr const char* OutlineIndexNotFound = "Outline index not found";
inline constexpr const char* MaxOutlineDepthExceeded = "Maximum outline depth exceeded";

class CatalogTree;

class CatalogNode {
public:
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
    struct Kids;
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
    virtual void beginRemove(CatalogNode* parent, int row) = 0;
    virtual void endRemove() = 0;
    virtual void beginReset() = 0;
    virtual void endReset() = 0;
    virtual void textChanged(CatalogNode* node) = 0;
    virtual void expandedChanged(CatalogNode* node) = 0;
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

    void SetText(CatalogNode& node, std::string_view text);
    // Collapsing collapses every descendant too.
    void SetExpanded(CatalogNode& node, bool expanded);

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
    CatalogNode* newNode(std::uint32_t& id);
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
    StringArena m_arena;
    CatalogNode* m_current = nullptr;
    CatalogObserver* m_observer = nullptr;
    std::function<void(const std::string&)> m_addError;
};
