/*
 * Keeps an outline of items whose nodes lie in slabs, where each parent lists its children by id
 * and, once one of them has items below, sums those counts in a Fenwick tree. Finding an item by
 * its 1-based place in reading order descends by these sums, and asking for a node's place climbs
 * by them. An insertion gets its memory first, then tells the observer, edits the child list,
 * corrects the ancestors' sums and the item count, and tells the observer again. Detached branches
 * keep their nodes in the store and remember the tree's epoch, which changes when the tree is
 * emptied or replaced.
 */
#include "catalog/CatalogTree.h"

#include "catalog/Parallel.h"

#include <algorithm>
#include <bit>
#include <limits>
#include <new>
#include <unordered_set>
#include <utility>

TNodeData* CurData = nullptr;

// Every node of a tree, in slabs that never move, so that a child list can
// name its children by 32-bit id.
// A node's id is its slab times Stride plus its place in the slab. A slab
// holds one node less than the stride, so that with new[]'s bookkeeping it
// fills whole pages.
struct CatalogNode::Store {
    static constexpr std::uint32_t Stride = 512;
    static constexpr std::uint32_t SlabNodes = Stride - 1;
    std::vector<std::unique_ptr<CatalogNode[]>> slabs;
    // How often each id has been given back, so that an ItemRef outlives its
    // item safely. A slab gets its counts when one of its nodes is first
    // given back: an opened catalog that loses no item keeps none.
    std::vector<std::unique_ptr<std::uint32_t[]>> gens;

    // Id 1025 is slab 2, place 1. Place 511 of a slab is no node, so an id from outside must pass
    // valid() first.
    CatalogNode* node(std::uint32_t id) const noexcept { return &slabs[id / Stride][id % Stride]; }
    std::uint32_t gen(std::uint32_t id) const noexcept
    {
        const std::size_t s = id / Stride;
        // A slab without counts reads as 0, the same as a node that has not been given back yet.
        return s < gens.size() && gens[s] ? gens[s][id % Stride] : 0;
    }
    // False when there was no memory for the slab's counts.
    bool bumpGen(std::uint32_t id) noexcept
    {
        const std::size_t s = id / Stride;
        try {
            if (gens.size() <= s)
                gens.resize(slabs.size());
            if (!gens[s])
                gens[s] = std::make_unique<std::uint32_t[]>(SlabNodes);
        } catch (const std::bad_alloc&) {
            return false;
        }
        ++gens[s][id % Stride];
        return true;
    }
    bool valid(std::uint32_t id) const noexcept { return id / Stride < slabs.size() && id % Stride < SlabNodes; }
};

// The children of a node as ids, in one block behind this header, then (in
// the same block) a Fenwick tree over the number of items below each child
// (1-based: fen[j - 1] covers children j - lowbit(j) + 1 .. j). A list whose
// children are all leaves has no Fenwick tree: every count is 0.
struct CatalogNode::Kids {
    // The largest value that the 31 bits of cap can hold.
    static constexpr std::uint32_t MaxCap = std::numeric_limits<std::int32_t>::max();

    const Store* store;
    std::uint32_t size = 0;
    std::uint32_t cap : 31 = 0;
    std::uint32_t hasFen : 1 = 0;

    std::uint32_t* ids() noexcept { return reinterpret_cast<std::uint32_t*>(this + 1); }
    const std::uint32_t* ids() const noexcept { return reinterpret_cast<const std::uint32_t*>(this + 1); }
    // The sums start behind cap ids, not size ids, so a block of another capacity has them at
    // another place and resized copies the two parts separately.
    std::uint32_t* fen() noexcept { return hasFen ? ids() + cap : nullptr; }
    const std::uint32_t* fen() const noexcept { return hasFen ? ids() + cap : nullptr; }
    CatalogNode* at(std::size_t row) const noexcept { return store->node(ids()[row]); }
    CatalogNode* back() const noexcept { return at(size - 1); }

    static Kids* make(const Store* store, std::uint32_t cap, bool withFen)
    {
        static_assert(alignof(Kids) >= alignof(std::uint32_t));
        // With a capacity of 4 and a Fenwick tree the block has 8 words: ids in words 0 to 3, sums
        // in 4 to 7. They are left unset here; entries from size on hold nothing meaningful.
        const std::size_t words = std::size_t(cap) * (withFen ? 2 : 1);
        void* block = ::operator new(sizeof(Kids) + words * sizeof(std::uint32_t));
        Kids* k = new (block) Kids{store};
        k->cap = cap & MaxCap;
        k->hasFen = withFen;
        return k;
    }

    // Frees the block alone, and null is allowed. The children belong to the store's slabs.
    static void destroy(Kids* k) noexcept { ::operator delete(k); }

    // The same list in a block of another capacity (at least size), with a
    // Fenwick tree if withFen; the old block is freed.
    static Kids* resized(Kids* old, std::uint32_t cap, bool withFen)
    {
        // The new block is made before the old one is touched, so running out of memory leaves the
        // old list in use.
        Kids* k = make(old->store, cap, withFen);
        k->size = old->size;
        std::copy_n(old->ids(), old->size, k->ids());
        if (withFen) {
            // A Fenwick entry covers its own child and earlier ones, so the entries of the first
            // size children can be copied as they are. A list without sums stands for zeros, and a
            // Fenwick tree of zeros is all zeros.
            if (const std::uint32_t* f = old->fen())
                std::copy_n(f, old->size, k->fen());
            else
                std::fill_n(k->fen(), old->size, 0u);
        }
        destroy(old);
        return k;
    }

    // The lowest set bit, which is the number of children a Fenwick entry covers: low(6) is 2 and
    // low(8) is 8.
    static std::size_t low(std::size_t j) noexcept { return j & (~j + 1); }

    // Number of items below the first k children, the children included.
    std::uint32_t prefix(std::size_t k) const noexcept
    {
        // Starts with the k children themselves and adds what lies below them. For k = 6 it takes
        // the entry of children 5 and 6, then k becomes 4 and the entry of children 1 to 4 ends
        // the walk.
        auto s = static_cast<std::uint32_t>(k);
        if (const std::uint32_t* f = fen())
            for (; k > 0; k -= low(k))
                s += f[k - 1];
        return s;
    }

    std::uint32_t sizeAt(std::size_t row) const noexcept
    {
        const std::uint32_t* f = fen();
        if (!f)
            return 1;
        // Takes the child's own count out of its entry by subtracting the earlier children the
        // entry covers. For row 5, j is 6 and the entry covers children 5 and 6, so the entry of
        // child 5 is subtracted; the 1 added at the end is the child itself.
        const std::size_t j = row + 1;
        std::uint32_t v = f[j - 1];
        for (std::size_t y = j - 1, z = j - low(j); y > z; y -= low(y))
            v -= f[y - 1];
        return v + 1;
    }

    // Unsigned wrap-around makes a negative delta work as long as true sums stay >= 0.
    // Only for a list with a Fenwick tree.
    void add(std::size_t row, std::uint32_t delta) noexcept
    {
        std::uint32_t* f = fen();
        // Visits the entries that cover this child: for row 2 in a list of 8 these are j = 3, 4
        // and 8.
        for (std::size_t j = row + 1; j <= size; j += low(j))
            f[j - 1] += delta;
    }

    // A new leaf behind the last child; there is room for it.
    void append(CatalogNode* child, std::uint32_t id) noexcept
    {
        // The new entry must already hold the sum of the earlier children it covers, while the new
        // leaf adds 0. For the fourth child, j = 4, the entry of child 3 and then that of children
        // 1 and 2 are added up.
        const std::size_t j = size + 1;
        if (std::uint32_t* f = fen()) {
            std::uint32_t v = 0;
            for (std::size_t y = j - 1, z = j - low(j); y > z; y -= low(y))
                v += f[y - 1];
            f[j - 1] = v;
        }
        child->m_row = size;
        ids()[size++] = id;
    }

    // The child whose subtree holds the r-th item below this node (r >= 1);
    // r becomes the rank within that subtree, 1 for the child itself.
    std::size_t find(std::uint32_t& r) const noexcept
    {
        const std::uint32_t* f = fen();
        // Without sums each child is one item, so the third item is the child in row 2.
        if (!f) {
            const std::size_t pos = r - 1;
            r = 1;
            return pos;
        }
        // Walks down the powers of two and skips a stretch of children while all its items come
        // before the r-th. With 2, 0 and 1 items below three children the sums are 2, 2, 1; for r
        // = 5 the step 2 skips 2 + 2 = 4 items, leaving row 2 with r = 1, the third child itself.
        // r must not exceed total().
        std::size_t pos = 0;
        for (std::size_t step = std::bit_floor(std::size_t(size)); step > 0; step >>= 1)
            if (pos + step <= size && f[pos + step - 1] + step < r) {
                pos += step;
                r -= f[pos - 1] + static_cast<std::uint32_t>(step);
            }
        return pos;
    }

    // The remaining sums still hold, since no entry covers a later child. The ancestors' sums are
    // not corrected, which suits freeSubtree, where the whole branch goes.
    void popBack() noexcept { --size; }

    // The plain count of items below each child in place of the Fenwick tree, and back.
    void fenToCounts() noexcept
    {
        // Undoes countsToFen in the opposite order: an entry must be taken out of the larger one
        // while it still holds its full sum. Sums 2, 2, 1, 6 become the counts 2, 0, 1, 3.
        if (std::uint32_t* f = fen())
            for (std::size_t j = size; j >= 1; --j)
                if (const std::size_t p = j + low(j); p <= size)
                    f[p - 1] -= f[j - 1];
    }
    void countsToFen() noexcept
    {
        // Going upwards, each entry is complete before it is added to the next larger one that
        // covers it. Counts 2, 0, 1, 3 become 2, 2, 1, 6.
        if (std::uint32_t* f = fen())
            for (std::size_t j = 1; j <= size; ++j)
                if (const std::size_t p = j + low(j); p <= size)
                    f[p - 1] += f[j - 1];
    }

    // child (with below items under it) at row; there is room, and a Fenwick
    // tree if below > 0. Like erase, the later children shift: O(k).
    void insertAt(std::size_t row, CatalogNode* child, std::uint32_t id, std::uint32_t below) noexcept
    {
        // Behind the last child nothing shifts, so the sums can be extended in place instead of
        // being rebuilt.
        if (row == size) {
            append(child, id);
            if (below > 0)
                add(row, below);
            return;
        }
        // A Fenwick entry mixes the counts of several children and cannot be shifted with its id;
        // plain counts can. Until countsToFen has run, prefix, sizeAt and find would give wrong
        // answers.
        fenToCounts();
        std::uint32_t* idp = ids();
        std::copy_backward(idp + row, idp + size, idp + size + 1);
        idp[row] = id;
        if (std::uint32_t* f = fen()) {
            std::copy_backward(f + row, f + size, f + size + 1);
            f[row] = below;
        }
        ++size;
        // The row kept in each node must match its place in the list, because Index, idOf and
        // nextWithin read it.
        for (std::size_t k = row; k < size; ++k)
            at(k)->m_row = static_cast<std::uint32_t>(k);
        countsToFen();
    }

    // Removing from the middle shifts every later child, so the Fenwick tree
    // goes back to plain counts, loses the entry and is built again: O(k).
    void erase(std::size_t row) noexcept
    {
        const std::size_t n = size;
        std::uint32_t* id = ids();
        std::uint32_t* f = fen();
        // No entry covers a later child, so dropping the last one leaves the other sums right.
        // Here as below, the removed node keeps its m_parent and m_row; the caller deals with
        // them.
        if (row + 1 == n) {
            --size;
            return;
        }
        fenToCounts();
        std::copy(id + row + 1, id + n, id + row);
        if (f)
            std::copy(f + row + 1, f + n, f + row);
        --size;
        for (std::size_t k = row; k < size; ++k)
            at(k)->m_row = static_cast<std::uint32_t>(k);
        countsToFen();
    }

    // Items below all children, the children included.
    std::uint32_t total() const noexcept { return prefix(size); }
};

// The small fields share the bytes behind IsFile (see CatalogNode).
static_assert(sizeof(void*) != 8 || sizeof(CatalogNode) == 48, "a catalog item should take 48 bytes");

CatalogNode::~CatalogNode()
{
    // Frees the list of children and not the children, whose nodes the store's slabs own.
    Kids::destroy(m_kids);
}

int CatalogNode::ChildCount() const noexcept
{
    return m_kids ? static_cast<int>(m_kids->size) : 0;
}

CatalogNode* CatalogNode::Child(int row) const noexcept
{
    // A row outside the list gives null, which is also how First answers for an empty tree.
    if (!m_kids || row < 0 || static_cast<std::size_t>(row) >= m_kids->size)
        return nullptr;
    return m_kids->at(static_cast<std::size_t>(row));
}

CatalogTree::CatalogTree() : m_store(std::make_unique<CatalogNode::Store>())
{
    m_root.m_expanded = true;
    // Having no data makes SetDescr and SetPath leave the root alone.
    m_root.m_hasData = false;
}

CatalogTree::~CatalogTree() = default;

std::int32_t CatalogTree::ItemCount() const noexcept
{
    return m_count;
}

CatalogNode& CatalogTree::Item(std::int32_t i)
{
    // Index 0 stands for the root in the Add methods, but the root is no item and cannot be
    // fetched here.
    if (i == 0)
        throw OutlineError(InvalidOutlineIndex);
    if (i < 0 || i > m_count)
        throw OutlineError(OutlineIndexNotFound);
    CatalogNode* node = &m_root;
    auto r = static_cast<std::uint32_t>(i);
    for (;;) {
        // find picks the child whose branch holds the r-th item and turns r into the rank inside
        // that branch. Rank 1 is the child itself; otherwise the child is skipped with --r and the
        // search goes on below it. The range check above ensures that a node reached with r left
        // over has children.
        CatalogNode* child = node->m_kids->at(node->m_kids->find(r));
        if (r == 1)
            return *child;
        --r;
        node = child;
    }
}

std::int32_t CatalogTree::Index(const CatalogNode& node) const noexcept
{
    // At each level adds the items of the earlier siblings' branches and 1 for the node itself.
    // For the second child of the first top item, with a leaf before it, that is 1 + 1 and then 0
    // + 1, so index 3. The root gives 0.
    std::uint32_t s = 0;
    for (const CatalogNode* n = &node; n->m_parent; n = n->m_parent)
        s += n->m_parent->m_kids->prefix(n->m_row) + 1;
    return static_cast<std::int32_t>(s);
}

std::string CatalogTree::FullPath(const CatalogNode& node) const
{
    const CatalogNode* chain[MaxLevel + 1];
    std::size_t depth = 0;
    // Collects the nodes from the item up to the top level, without the root; the loop below reads
    // them backwards, so that the path begins at the top. The depth test keeps the walk inside the
    // array.
    for (const CatalogNode* n = &node; n->m_parent && depth <= MaxLevel; n = n->m_parent)
        chain[depth++] = n;
    std::string path;
    // A few bytes past the cap tell whether the last character fits whole.
    constexpr std::size_t Enough = ShortString::MaxLength + 4;
    for (bool first = true; depth > 0 && path.size() < Enough; first = false) {
        // An empty text still takes its place between two separators.
        if (!first)
            path += '\\';
        path += chain[--depth]->m_text.view();
    }
    path.resize(utf8CutLength(path, ShortString::MaxLength));
    return path;
}

CatalogNode* CatalogTree::newNode(std::uint32_t& id)
{
    using Store = CatalogNode::Store;
    // A node on the free list has the next free node in m_parent and its own id in m_row, as
    // releaseNode left them. Both are set back before the node is handed out.
    if (CatalogNode* n = m_free) {
        m_free = n->m_parent;
        n->m_parent = nullptr;
        id = n->m_row;
        n->m_row = 0;
        return n;
    }
    auto& slabs = m_store->slabs;
    // m_slabUsed counts the nodes taken from the last slab alone; earlier slabs are not looked at
    // again for unused places.
    if (slabs.empty() || m_slabUsed == Store::SlabNodes) {
        // More nodes than ids would be a catalog far beyond what a file can hold.
        if (slabs.size() >= (std::uint64_t(1) << 32) / Store::Stride)
            throw std::bad_alloc();
        slabs.push_back(std::make_unique<CatalogNode[]>(Store::SlabNodes));
        m_slabUsed = 0;
    }
    // With three slabs and 5 nodes used in the last, the id is 2 * 512 + 5 = 1029. The caller must
    // put the node into a list or give it back with this id, since the node itself does not record
    // it.
    id = static_cast<std::uint32_t>((slabs.size() - 1) * Store::Stride + m_slabUsed);
    return &slabs.back()[m_slabUsed++];
}

void CatalogTree::releaseNode(CatalogNode* node, std::uint32_t id) noexcept
{
    // Sets the node back to what newNode hands out, so that reused and fresh nodes look alike. The
    // list goes with it, so the children must have been released before.
    node->m_text = ShortString();
    node->m_data = TNodeData();
    CatalogNode::Kids::destroy(node->m_kids);
    node->m_kids = nullptr;
    // The id is kept in m_row while the node is free. The caller has to supply it, because a node
    // in use is named by its parent's list and nowhere in itself.
    node->m_row = id;
    node->m_level = 0;
    node->m_expanded = false;
    node->m_hasData = true;
    // Without a new generation an old ItemRef would name the node's next
    // item, so a node that cannot get one is never used again (until Clear).
    if (!m_store->bumpGen(id)) {
        node->m_parent = nullptr;
        return;
    }
    node->m_parent = m_free;
    m_free = node;
}

void CatalogTree::freeSubtree(CatalogNode* top, std::uint32_t topId) noexcept
{
    // Takes the last child off until a leaf is reached, so no stack grows
    // with the depth or the width of the branch. A node's id is in its
    // parent's list until the node is taken off.
    CatalogNode* n = top;
    std::uint32_t id = topId;
    for (;;) {
        if (n->m_kids && n->m_kids->size > 0) {
            CatalogNode::Kids& k = *n->m_kids;
            id = k.ids()[k.size - 1];
            n = k.back();
            continue;
        }
        // Read before releaseNode, which reuses m_parent for the free list.
        CatalogNode* up = n == top ? nullptr : n->m_parent;
        releaseNode(n, id);
        if (!up)
            return;
        // The child's id leaves the list after its node is released, and then the parent is looked
        // at again: it either has another last child or is now a leaf that can go.
        up->m_kids->popBack();
        n = up;
        // A detached top is no longer in its parent's list, so its id comes from the caller; lower
        // nodes are still listed by their parents.
        id = n == top ? topId : n->m_parent->m_kids->ids()[n->m_row];
    }
}

void CatalogTree::releaseAll() noexcept
{
    // Destroying the slabs also frees the child lists of their nodes. The root is no slab node, so
    // its list is freed separately below.
    m_store->slabs.clear();
    m_store->gens.clear();
    // Detached branches compare this with the epoch they were made in and then leave their nodes
    // alone, which are gone with the slabs.
    ++m_epoch;
    m_deepest = 0;
    m_slabUsed = 0;
    m_free = nullptr;
    CatalogNode::Kids::destroy(m_root.m_kids);
    m_root.m_kids = nullptr;
    m_count = 0;
    m_current = nullptr;
    m_arena.clear();
}

CatalogNode::Kids& CatalogTree::roomForKids(CatalogNode* parent, std::size_t extra)
{
    using Kids = CatalogNode::Kids;
    // The list parent belongs to counts the items below parent from now on.
    if (CatalogNode* up = parent->m_parent; up && !up->m_kids->hasFen)
        up->m_kids = Kids::resized(up->m_kids, up->m_kids->cap, true);
    // From here on the list may be replaced by a larger block, so pointers and references to it
    // from before the call must not be used afterwards. Apart from spare room and an added Fenwick
    // tree, the tree stays as it was, even if this throws.
    Kids* k = parent->m_kids;
    const std::size_t size = k ? k->size : 0;
    const std::size_t need = size + extra;
    if (need > Kids::MaxCap)
        throw std::bad_alloc();
    // An empty parent that gets 100 items has room for exactly 100; one that gets a single item
    // has room for 4, then 8 when the fifth comes.
    if (!k || need > k->cap) {
        // Exactly the first batch, then geometric growth.
        const std::size_t cap = std::max({need, k ? std::size_t(k->cap) * 2 : 0, std::size_t(4)});
        const auto c = static_cast<std::uint32_t>(std::min<std::size_t>(cap, Kids::MaxCap));
        parent->m_kids = k ? Kids::resized(k, c, k->hasFen) : Kids::make(m_store.get(), c, false);
    }
    return *parent->m_kids;
}

void CatalogTree::addToAncestors(CatalogNode* node, std::int64_t delta) noexcept
{
    // A negative delta becomes a large unsigned number and wraps to the right sum: -3 is added as
    // 4294967293.
    const auto d = static_cast<std::uint32_t>(delta);
    // node is the parent whose own list has changed. Its list is left to the caller; what is
    // corrected is the entry for node in the list above, and so on up to the root. Each of those
    // lists needs a Fenwick tree, which roomForKids sees to.
    for (CatalogNode* n = node; n->m_parent; n = n->m_parent)
        n->m_parent->m_kids->add(n->m_row, d);
}

std::int32_t CatalogTree::subtreeSize(const CatalogNode* node) const noexcept
{
    // The root is in no list, so its branch is all items and itself.
    if (!node->m_parent)
        return m_count + 1;
    return static_cast<std::int32_t>(node->m_parent->m_kids->sizeAt(node->m_row));
}

std::int32_t CatalogTree::addFailed(const char* message)
{
    if (m_addError)
        m_addError(message);
    // Items are numbered from 1, so 0 tells the caller that nothing was added.
    return 0;
}

CatalogNode* CatalogTree::addTarget(std::int32_t i, bool asChild)
{
    // A negative index throws, while one past the end or too great a depth goes to the error
    // callback and gives null. The caller must therefore test the result.
    if (i < 0)
        throw OutlineError(InvalidOutlineIndex);
    if (i > m_count) {
        addFailed(OutlineIndexNotFound);
        return nullptr;
    }
    if (i == 0)
        return &m_root;
    // For a sibling the answer is the item's own parent, and no depth test is needed because the
    // item already stands at that level.
    CatalogNode& item = Item(i);
    if (!asChild)
        return item.m_parent;
    if (item.m_level >= MaxLevel) {
        addFailed(MaxOutlineDepthExceeded);
        return nullptr;
    }
    return &item;
}

std::int32_t CatalogTree::addUnder(CatalogNode* parent, ShortString text, TNodeData&& data)
{
    std::uint32_t id = 0;
    CatalogNode* node = newNode(id);
    // Text and data are moved into the node after the last step that can fail; until then the node
    // can simply go back to the free list.
    try {
        roomForKids(parent, 1);
    } catch (...) {
        releaseNode(node, id);
        throw;
    }
    node->m_text = std::move(text);
    node->m_data = std::move(data);
    if (m_observer)
        m_observer->beginInsert(parent, parent->ChildCount(), 1);
    node->m_parent = parent;
    node->m_level = static_cast<std::uint16_t>(parent->m_level + 1);
    m_deepest = std::max(m_deepest, int(node->m_level));
    parent->m_kids->append(node, id);
    // append has counted the new leaf in parent's own list; this counts it in the lists above.
    addToAncestors(parent, 1);
    ++m_count;
    if (m_observer)
        m_observer->endInsert();
    return Index(*node);
}

// The new item goes behind the last child of item i's parent, not directly behind i. With i = 0 it
// goes to the end of the top level.
std::int32_t CatalogTree::AddSibling(std::int32_t i, std::string_view text, TNodeData data)
{
    CatalogNode* parent = addTarget(i, false);
    return parent ? addUnder(parent, ShortString::fromUtf8(text), std::move(data)) : 0;
}

std::int32_t CatalogTree::AddChild(std::int32_t i, std::string_view text, TNodeData data)
{
    CatalogNode* parent = addTarget(i, true);
    return parent ? addUnder(parent, ShortString::fromUtf8(text), std::move(data)) : 0;
}

std::int32_t CatalogTree::AddChildren(std::int32_t i, std::vector<NewItem> items)
{
    CatalogNode* parent = addTarget(i, true);
    if (!parent || items.empty())
        return 0;
    // This reference stays good through the method, because newNode does not touch child lists. A
    // later failure leaves nothing but spare room behind.
    CatalogNode::Kids& k = roomForKids(parent, items.size());
    // Take every node first, so that running out of memory leaves the tree as it was.
    std::vector<std::pair<CatalogNode*, std::uint32_t>> nodes;
    nodes.reserve(items.size());
    try {
        std::uint32_t id = 0;
        for (std::size_t n = 0; n < items.size(); ++n)
            nodes.emplace_back(newNode(id), id);
    } catch (...) {
        for (auto [n, id] : nodes)
            releaseNode(n, id);
        throw;
    }
    const int firstRow = parent->ChildCount();
    const auto count = static_cast<std::uint32_t>(items.size());
    if (m_observer)
        m_observer->beginInsert(parent, firstRow, static_cast<int>(count));
    for (std::size_t n = 0; n < items.size(); ++n) {
        // No allocation is left to fail from here on: the nodes are taken and the list has room
        // for all of them.
        auto [node, id] = nodes[n];
        node->m_text = std::move(items[n].text);
        node->m_data = std::move(items[n].data);
        node->m_parent = parent;
        node->m_level = static_cast<std::uint16_t>(parent->m_level + 1);
        k.append(node, id);
    }
    // The ancestors are corrected once for the whole batch. The new items are leaves, so the sum
    // to add is just their number.
    addToAncestors(parent, count);
    m_count += static_cast<std::int32_t>(count);
    m_deepest = std::max(m_deepest, parent->m_level + 1);
    if (m_observer)
        m_observer->endInsert();
    return Index(*nodes.front().first);
}

void CatalogTree::Remove(std::int32_t i)
{
    if (i <= 0)
        throw OutlineError(InvalidOutlineIndex);
    if (i > m_count)
        throw OutlineError(OutlineIndexNotFound);
    Detach(Item(i)); // the branch is freed at once
}

void CatalogTree::Clear()
{
    if (m_observer)
        m_observer->beginReset();
    releaseAll();
    if (m_observer)
        m_observer->endReset();
}

void CatalogTree::ReplaceWith(CatalogTree& other)
{
    // Without this test releaseAll would empty the tree before it could be taken over from itself.
    if (&other == this)
        return;
    if (m_observer)
        m_observer->beginReset();
    if (other.m_observer)
        other.m_observer->beginReset();
    // Must come before the stores are swapped: other receives this tree's store and has to find it
    // empty.
    releaseAll();
    // The child lists name their store, so the stores change hands whole.
    std::swap(m_store, other.m_store);
    m_deepest = std::exchange(other.m_deepest, 0);
    // Branches detached from other have their nodes in the store that leaves it, so they must no
    // longer count as its own.
    ++other.m_epoch;
    m_slabUsed = std::exchange(other.m_slabUsed, 0);
    m_free = std::exchange(other.m_free, nullptr);
    m_count = std::exchange(other.m_count, 0);
    m_arena = std::move(other.m_arena);
    m_root.m_kids = std::exchange(other.m_root.m_kids, nullptr);
    // Top items point at the root object of the tree they were in, so they are turned to this one.
    // Deeper items point at slab nodes, which do not move.
    if (m_root.m_kids)
        for (std::uint32_t r = 0; r < m_root.m_kids->size; ++r)
            m_root.m_kids->at(r)->m_parent = &m_root;
    // Whatever was left behind in other is not guaranteed empty by a move.
    other.m_arena.clear();
    other.m_current = nullptr;
    m_current = nullptr;
    if (other.m_observer)
        other.m_observer->endReset();
    if (m_observer)
        m_observer->endReset();
}

void CatalogTree::DisposeAll()
{
    // The items stay in place with their texts. Without data, SetDescr and SetPath skip them from
    // now on.
    for (CatalogNode* n = First(); n; n = Next(n)) {
        n->m_data = TNodeData();
        n->m_hasData = false;
    }
}

void CatalogTree::ShrinkToFit(CatalogNode& node) noexcept
{
    using Kids = CatalogNode::Kids;
    if (Kids* k = node.m_kids; k && k->cap > k->size) {
        try {
            // The room may shrink to 0 for a list that has lost its children; roomForKids then
            // starts again from at least 4.
            node.m_kids = Kids::resized(k, k->size, k->hasFen);
        } catch (const std::bad_alloc&) {
            // Keeping the spare room is no fault.
        }
    }
}

void CatalogTree::SetText(CatalogNode& node, std::string_view text) { SetTextBytes(node, ShortString::fromUtf8(text)); }

void CatalogTree::SetTextBytes(CatalogNode& node, ShortString text)
{
    if (node.IsRoot())
        return;
    node.m_text = std::move(text);
    if (m_observer)
        m_observer->textChanged(&node);
}

void CatalogTree::SetDescr(CatalogNode& node, ShortString descr)
{
    // An item without data is skipped silently and the observer hears nothing.
    if (!node.m_hasData)
        return;
    node.m_data.Descr = std::move(descr);
    if (m_observer)
        m_observer->descrChanged(&node);
}

ShortString CatalogTree::SetPath(CatalogNode& node, ShortString path)
{
    // Returns the path the item had, which lets a caller put it back later. An item without data
    // keeps nothing and the given path comes back unchanged. The observer is not told.
    if (node.m_hasData)
        std::swap(node.m_data.Path, path);
    return path;
}

// Expanding opens this item alone, while collapsing closes the whole branch and may move the
// current item. The observer is told just of the items whose state changed.
void CatalogTree::SetExpanded(CatalogNode& node, bool expanded)
{
    if (node.IsRoot())
        return;
    if (expanded) {
        if (!node.m_expanded) {
            node.m_expanded = true;
            if (m_observer)
                m_observer->expandedChanged(&node);
        }
        return;
    }
    // Every descendant is visited, even below an item that was collapsed
    // already: one expanded there (only a caller other than the view makes
    // that) must collapse too.
    for (CatalogNode* n = &node; n; n = nextWithin(n, &node))
        if (n->m_expanded) {
            n->m_expanded = false;
            if (m_observer)
                m_observer->expandedChanged(n);
        }
    // The current row cannot stay hidden: like the view's, it moves up to the collapsed item.
    for (CatalogNode* n = m_current ? m_current->m_parent : nullptr; n; n = n->m_parent)
        if (n == &node) {
            m_current = &node;
            break;
        }
}

// Changes the one flag in either direction, so the descendants keep theirs, unlike a collapse
// through SetExpanded. A current item hidden by this is moved when Current is next asked.
void CatalogTree::SetOwnExpanded(CatalogNode& node, bool expanded)
{
    if (node.IsRoot() || node.m_expanded == expanded)
        return;
    node.m_expanded = expanded;
    if (m_observer)
        m_observer->expandedChanged(&node);
}

CatalogNode* CatalogTree::Current() noexcept
{
    if (m_count == 0) {
        m_current = nullptr;
        return nullptr;
    }
    // With items but no current one, the first top item becomes current.
    if (!m_current)
        m_current = m_root.m_kids->at(0);
    // The topmost collapsed ancestor is the nearest one still shown.
    CatalogNode* shown = m_current;
    for (CatalogNode* n = m_current->m_parent; n && n->m_parent; n = n->m_parent)
        if (!n->m_expanded)
            shown = n;
    // The result is stored, so a hidden item is not current again when its ancestor is expanded
    // later.
    m_current = shown;
    return m_current;
}

std::int32_t CatalogTree::SelectedIndex()
{
    CatalogNode* n = Current();
    return n ? Index(*n) : 0;
}

void CatalogTree::SetCurrent(CatalogNode* node) noexcept
{
    // The root cannot be current. Null lets Current choose the first item.
    m_current = node && !node->IsRoot() ? node : nullptr;
}

CatalogNode* CatalogTree::First() noexcept
{
    return m_root.Child(0);
}

CatalogNode* CatalogTree::Next(CatalogNode* node) noexcept
{
    return nextWithin(node, nullptr);
}

// One step in reading order: the first child if there is one, otherwise the next sibling of the
// node or of its nearest ancestor that has one. The climb stops at top before looking at its
// siblings, so the walk stays within the branch and also works for a detached top without a
// parent. A null top walks the whole tree.
CatalogNode* CatalogTree::nextWithin(CatalogNode* node, const CatalogNode* top) noexcept
{
    if (node->m_kids && node->m_kids->size > 0)
        return node->m_kids->at(0);
    for (CatalogNode* n = node; n != top && n->m_parent; n = n->m_parent) {
        const CatalogNode::Kids& sibs = *n->m_parent->m_kids;
        if (n->m_row + 1 < sibs.size)
            return sibs.at(n->m_row + 1);
    }
    return nullptr;
}

TNodeData CatalogTree::MakeData(std::uint8_t isFile, std::string_view path, std::string_view descr)
{
    TNodeData d;
    d.Descr = m_arena.store(descr);
    d.IsFile = isFile;
    d.Path = m_arena.store(path);
    return d;
}

// Range r's items fill slabs of their own, so that ranges are made apart; a
// slab that a range leaves part empty keeps its spare nodes unused.
CatalogTree::Loader::Loader(CatalogTree& into, std::int32_t count, std::int32_t rangeItems)
    : m_tree(into), m_count(std::max(count, 0)), m_rangeItems(std::max(rangeItems, 1)),
      m_slabsPerRange((static_cast<std::uint32_t>(m_rangeItems) + CatalogNode::Store::SlabNodes - 1) /
                      CatalogNode::Store::SlabNodes)
{
    using Store = CatalogNode::Store;
    m_tree.Clear();
    // Rounded up, so a short last range counts too. 1000 items in ranges of 600 make 2 ranges of 2
    // slabs each, as 600 items do not fit into one slab of 511 nodes.
    const std::size_t ranges = (static_cast<std::size_t>(m_count) + m_rangeItems - 1) / m_rangeItems;
    if (ranges * m_slabsPerRange > (std::uint64_t(1) << 32) / Store::Stride)
        throw std::bad_alloc();
    // Makes the places for the slabs but not the slabs. The vector keeps this size until link, so
    // openRange fills places of its own range without moving the others.
    m_tree.m_store->slabs.resize(ranges * m_slabsPerRange);
}

CatalogTree::Loader::~Loader()
{
    // A load given up before link has finished leaves the tree empty rather than with nodes that
    // no list names.
    if (!m_linked)
        m_tree.releaseAll();
}

void CatalogTree::Loader::openRange(std::size_t r)
{
    using Store = CatalogNode::Store;
    const std::int64_t first = static_cast<std::int64_t>(r) * m_rangeItems;
    const std::int64_t items = std::min<std::int64_t>(m_rangeItems, m_count - first);
    auto& slabs = m_tree.m_store->slabs;
    // Opens as many slabs as the range has items for: a last range of 400 items opens one of its
    // two slabs, and link drops the place of the other.
    for (std::int64_t s = 0; s * Store::SlabNodes < items; ++s) {
        const std::size_t slab = r * m_slabsPerRange + static_cast<std::size_t>(s);
        slabs[slab] = std::make_unique<CatalogNode[]>(Store::SlabNodes);
    }
}

std::uint32_t CatalogTree::Loader::id(std::int32_t k) const noexcept
{
    using Store = CatalogNode::Store;
    const auto r = static_cast<std::uint32_t>(k / m_rangeItems);
    const auto j = static_cast<std::uint32_t>(k % m_rangeItems);
    // With ranges of 600 items and 2 slabs each, item 1150 is number 550 of range 1. It lies in
    // slab 2 + 1 = 3 at place 550 - 511 = 39, so its id is 3 * 512 + 39 = 1575.
    return (r * m_slabsPerRange + j / Store::SlabNodes) * Store::Stride + j % Store::SlabNodes;
}

CatalogNode& CatalogTree::Loader::node(std::int32_t k) const noexcept
{
    return *m_tree.m_store->node(id(k));
}

void CatalogTree::Loader::put(std::int32_t k, std::string_view text, std::uint8_t isFile, std::string_view path,
                              std::string_view descr, StringArena& arena)
{
    // The item's range must have been opened before. The arena comes from the caller and must be
    // passed on to link, which joins it to the tree's own.
    CatalogNode& n = node(k);
    n.m_text = arena.store(text);
    n.m_data.Descr = arena.store(descr);
    n.m_data.Path = arena.store(path);
    n.m_data.IsFile = isFile;
}

// The children of parent are the items from first, each after the branch of
// the one before, up to end.
void CatalogTree::Loader::linkChildren(CatalogNode& parent, std::int32_t first, std::int32_t end,
                                       const std::uint16_t* depths, const std::uint32_t* branchSizes)
{
    using Kids = CatalogNode::Kids;
    // Steps from child to child over whole branches, so each branch size must be at least 1, the
    // item included. With sizes 3, 2, 1, 1 for items 0 to 3, the children are items 0 and 3, with
    // 2 and 0 items below them.
    std::uint32_t count = 0;
    bool deeper = false;
    for (std::int32_t c = first; c < end; c += static_cast<std::int32_t>(branchSizes[c])) {
        ++count;
        deeper = deeper || branchSizes[c] > 1;
    }
    // The number of children is known, so the block has no spare room, and it gets a Fenwick tree
    // just when some child has items below it.
    Kids* k = Kids::make(m_tree.m_store.get(), count, deeper);
    k->size = count;
    parent.m_kids = k;
    std::uint32_t* ids = k->ids();
    std::uint32_t* fen = k->fen();
    std::uint32_t row = 0;
    for (std::int32_t c = first; c < end; c += static_cast<std::int32_t>(branchSizes[c]), ++row) {
        CatalogNode& child = node(c);
        // An item has one parent, so these fields are written by one piece. Its own list is made
        // by the piece that covers the item as a parent, which may be a different one.
        child.m_parent = &parent;
        child.m_row = row;
        child.m_level = depths[c];
        ids[row] = id(c);
        if (fen)
            fen[row] = branchSizes[c] - 1;
    }
    // Turns the plain counts into Fenwick sums in the same way as countsToFen.
    if (fen)
        for (std::size_t j = 1; j <= count; ++j)
            if (const std::size_t p = j + Kids::low(j); p <= count)
                fen[p - 1] += fen[j - 1];
}

void CatalogTree::Loader::link(const std::uint16_t* depths, const std::uint32_t* branchSizes,
                               std::vector<StringArena>& arenas, unsigned threads)
{
    using Store = CatalogNode::Store;
    CatalogTree& t = m_tree;
    if (t.m_observer)
        t.m_observer->beginReset();
    const std::size_t ranges = (static_cast<std::size_t>(m_count) + m_rangeItems - 1) / m_rangeItems;
    try {
        // Piece 0 is the top level; piece r + 1 the items of range r, as parents.
        ForEachPiece(m_count > 0 ? ranges + 1 : 0, threads, [&](std::size_t piece, unsigned) {
            if (piece == 0) {
                linkChildren(t.m_root, 0, m_count, depths, branchSizes);
                return true;
            }
            // The items of this range are taken as parents, but their children may lie in later
            // ranges. All ranges must therefore be opened and filled before link is called.
            const std::int64_t first = static_cast<std::int64_t>(piece - 1) * m_rangeItems;
            const std::int64_t end = std::min<std::int64_t>(first + m_rangeItems, m_count);
            for (auto k = static_cast<std::int32_t>(first); k < end; ++k)
                if (branchSizes[k] > 1)
                    linkChildren(node(k), k + 1, k + static_cast<std::int32_t>(branchSizes[k]), depths, branchSizes);
            return true;
        });
        for (StringArena& a : arenas)
            t.m_arena.adopt(std::move(a));
    } catch (...) {
        // The reset is ended on this path too, so the observer gets its matching call and finds an
        // empty tree.
        t.releaseAll();
        if (t.m_observer)
            t.m_observer->endReset();
        throw;
    }
    // newNode goes on behind the last item. With 1000 items in ranges of 600 the last range has
    // 400, so 400 nodes of its slab are used. A range of exactly 511 gives (510 % 511) + 1 = 511,
    // a full slab.
    const std::int64_t inLast = m_count - static_cast<std::int64_t>(ranges - (ranges > 0)) * m_rangeItems;
    t.m_slabUsed = ranges == 0 ? Store::SlabNodes : static_cast<std::uint32_t>((inLast - 1) % Store::SlabNodes + 1);
    // Slabs a short last range never opened go, so that the last slab is the one in use.
    while (!t.m_store->slabs.empty() && !t.m_store->slabs.back())
        t.m_store->slabs.pop_back();
    t.m_count = m_count;
    // Moves are checked against the deepest level there has been.
    t.m_deepest = m_count > 0 ? *std::max_element(depths, depths + m_count) : 0;
    m_linked = true;
    if (t.m_observer)
        t.m_observer->endReset();
}

// Taking branches out and putting them back.

DetachedBranch& DetachedBranch::operator=(DetachedBranch&& other) noexcept
{
    if (this != &other) {
        // What this branch held is freed before it takes over the other. The other ends without a
        // tree, which makes its own reset do nothing.
        reset();
        m_tree = std::exchange(other.m_tree, nullptr);
        m_epoch = other.m_epoch;
        m_count = std::exchange(other.m_count, 0);
        m_top = std::exchange(other.m_top, nullptr);
        m_id = other.m_id;
        m_run = std::exchange(other.m_run, nullptr);
        m_parentsBlock = other.m_parentsBlock;
        m_from = other.m_from;
        m_runSize = std::exchange(other.m_runSize, 0);
    }
    return *this;
}

void DetachedBranch::reset() noexcept
{
    if (!m_tree)
        return;
    // A tree cleared or replaced since has freed these nodes with all the others.
    const bool live = m_tree->m_epoch == m_epoch;
    // The tree is read here, so it must live at least as long as the branch.
    if (live && m_top)
        m_tree->freeSubtree(m_top, m_id);
    // The run's block is freed even when the nodes are already gone, because it lies outside the
    // slabs. Ids in front of m_from name children that stayed with the parent, so the loop leaves
    // them out.
    if (m_run) {
        if (live)
            for (std::uint32_t r = m_from; r < m_from + m_runSize; ++r)
                m_tree->freeSubtree(m_run->at(r), m_run->ids()[r]);
        CatalogNode::Kids::destroy(m_run);
    }
    m_tree = nullptr;
    m_top = nullptr;
    m_run = nullptr;
    m_count = 0;
    m_runSize = 0;
}

std::uint32_t CatalogTree::idOf(const CatalogNode* node) const noexcept
{
    // Works while the parent still lists the node, so it must be asked before the node is taken
    // out.
    return node->m_parent->m_kids->ids()[node->m_row];
}

ItemRef CatalogTree::Ref(const CatalogNode& node) const noexcept
{
    // The root, like a detached top without a parent, has no id to give and gets an empty
    // reference.
    if (!node.m_parent)
        return {};
    const std::uint32_t id = idOf(&node);
    // One more than the store's count, so a node on its first use gives 1. Find compares in the
    // same way.
    return {id, m_store->gen(id) + 1};
}

CatalogNode* CatalogTree::Find(ItemRef ref) const noexcept
{
    // The id is tested before it is used, and the generation tells whether the node has been given
    // back since the reference was made.
    if (!ref || !m_store->valid(ref.id) || m_store->gen(ref.id) + 1 != ref.gen)
        return nullptr;
    CatalogNode* node = m_store->node(ref.id);
    // A detached node's parent no longer lists it.
    for (const CatalogNode* n = node; n != &m_root; n = n->m_parent) {
        const CatalogNode* p = n->m_parent;
        // A null parent alone would not do as a sign: DetachLast leaves m_parent set in its run.
        // So each node on the way up must really stand in its parent's list at its row.
        if (!p || !p->m_kids || n->m_row >= p->m_kids->size || p->m_kids->at(n->m_row) != n)
            return nullptr;
    }
    return node;
}

std::int32_t CatalogTree::BranchSize(const CatalogNode& node) const noexcept
{
    // Adds up the node's own list rather than asking the parent's, so it also works for a detached
    // top.
    return 1 + static_cast<std::int32_t>(node.m_kids ? node.m_kids->total() : 0);
}

bool CatalogTree::Contains(const CatalogNode& top, const CatalogNode& node) const noexcept
{
    // A node counts as holding itself, which Move relies on to refuse an item as its own parent.
    for (const CatalogNode* n = &node; n; n = n->m_parent)
        if (n == &top)
            return true;
    return false;
}

bool CatalogTree::Precedes(const CatalogNode& a, const CatalogNode& b) noexcept
{
    const CatalogNode* x = &a;
    const CatalogNode* y = &b;
    if (x == y)
        return false;
    // Brings both to the same level first. If one meets the other on the way, it lay inside that
    // branch, and a branch's top comes before all it holds.
    while (x->m_level > y->m_level) {
        x = x->m_parent;
        if (x == y)
            return false; // b holds a
    }
    while (y->m_level > x->m_level) {
        y = y->m_parent;
        if (y == x)
            return true; // a holds b
    }
    // Climbs in step until both are children of the same parent, where the rows decide. Both nodes
    // must therefore be in the same tree.
    while (x->m_parent != y->m_parent) {
        x = x->m_parent;
        y = y->m_parent;
    }
    return x->m_row < y->m_row;
}

int CatalogTree::DeepestLevel(const CatalogNode& node) const noexcept
{
    int deepest = node.m_level;
    auto* top = const_cast<CatalogNode*>(&node);
    // Children are one level below their parent, so it is enough to look at nodes that have some.
    for (CatalogNode* n = top; n; n = nextWithin(n, top))
        if (n->m_kids && n->m_kids->size > 0)
            deepest = std::max(deepest, n->m_level + 1);
    return deepest;
}

// Tells whether the branch of node would stay within MaxLevel with its top at topLevel. In a tree
// that has not been deeper than 5, an item at level 3 has at most two levels below it, so placed
// at level 10 it reaches 12 at most.
bool CatalogTree::FitsAt(const CatalogNode& node, int topLevel) const noexcept
{
    // No item has been deeper than m_deepest, so most branches pass without a walk.
    if (topLevel + (m_deepest - node.m_level) <= MaxLevel)
        return true;
    // Removing items does not lower m_deepest, so the quick bound can be too high; the branch's
    // real depth then decides.
    return topLevel + (DeepestLevel(node) - node.m_level) <= MaxLevel;
}

void CatalogTree::checkFits(const CatalogNode& node, int topLevel) const
{
    if (!FitsAt(node, topLevel))
        throw OutlineError(MaxOutlineDepthExceeded);
}

void CatalogTree::relevel(CatalogNode* top, int topLevel) noexcept
{
    // All levels of the branch shift by the same amount. The caller has tested the new depth with
    // checkFits where it can grow, as nothing here limits it.
    const int delta = topLevel - top->m_level;
    if (delta == 0)
        return;
    int deepest = 0;
    for (CatalogNode* n = top; n; n = nextWithin(n, top)) {
        n->m_level = static_cast<std::uint16_t>(n->m_level + delta);
        deepest = std::max(deepest, int(n->m_level));
    }
    m_deepest = std::max(m_deepest, deepest);
}

void CatalogTree::lostCurrentTo(CatalogNode* parent, std::size_t row) noexcept
{
    // Where the view's current row lands once the rows are gone.
    const CatalogNode::Kids* k = parent->m_kids;
    // Expects the rows to be gone and m_count lowered already. Row then holds the next sibling:
    // with 5 children and row 4 taken out, 4 remain, row 4 is past the end and the last child
    // becomes current.
    const std::size_t size = k ? k->size : 0;
    if (m_count == 0)
        m_current = nullptr;
    else if (size == 0 && !parent->IsRoot())
        m_current = parent;
    else if (size == 0)
        m_current = nullptr;
    else if (row >= size)
        m_current = k->back();
    else
        m_current = k->at(row);
}

std::int32_t CatalogTree::detachAt(CatalogNode* parent, std::size_t row) noexcept
{
    CatalogNode::Kids& k = *parent->m_kids;
    // Must be read before erase, which removes the child's count from the sums.
    const std::int32_t size = static_cast<std::int32_t>(k.sizeAt(row));
    k.erase(row);
    addToAncestors(parent, -static_cast<std::int64_t>(size));
    m_count -= size;
    return size;
}

void CatalogTree::insertInto(CatalogNode* parent, std::size_t row, CatalogNode* node, std::uint32_t id)
{
    using Kids = CatalogNode::Kids;
    const std::uint32_t below = node->m_kids ? node->m_kids->total() : 0;
    // The callers have already reserved this room, and the Fenwick tree where it is needed, before
    // telling the observer, so neither call here has to allocate for them.
    Kids* k = &roomForKids(parent, 1);
    if (below > 0 && !k->hasFen)
        k = parent->m_kids = Kids::resized(k, k->cap, true);
    node->m_parent = parent;
    k->insertAt(row, node, id, below);
    addToAncestors(parent, std::int64_t(below) + 1);
    m_count += static_cast<std::int32_t>(below + 1);
}

CatalogNode* CatalogTree::InsertAt(CatalogNode& parent, int row, ShortString text, TNodeData data)
{
    // A row equal to the number of children is allowed and puts the item at the end.
    if (row < 0 || row > parent.ChildCount())
        throw OutlineError(OutlineIndexNotFound);
    if (parent.m_level >= MaxLevel)
        throw OutlineError(MaxOutlineDepthExceeded);
    std::uint32_t id = 0;
    CatalogNode* node = newNode(id);
    try {
        // Done ahead of insertInto, so that a lack of memory shows up before the observer is told
        // of an insertion.
        roomForKids(&parent, 1);
    } catch (...) {
        releaseNode(node, id);
        throw;
    }
    node->m_text = std::move(text);
    node->m_data = std::move(data);
    node->m_level = static_cast<std::uint16_t>(parent.m_level + 1);
    m_deepest = std::max(m_deepest, int(node->m_level));
    if (m_observer)
        m_observer->beginInsert(&parent, row, 1);
    insertInto(&parent, static_cast<std::size_t>(row), node, id);
    if (m_observer)
        m_observer->endInsert();
    return node;
}

DetachedBranch CatalogTree::Detach(CatalogNode& node)
{
    if (node.IsRoot())
        throw OutlineError(InvalidOutlineIndex);
    CatalogNode* parent = node.m_parent;
    const std::size_t row = node.m_row;
    bool lostCurrent = false;
    // Looks for node among the current item and its ancestors, while the links upward are still
    // whole.
    for (CatalogNode* n = m_current; n && !lostCurrent; n = n->m_parent)
        lostCurrent = n == &node;

    DetachedBranch b;
    b.m_tree = this;
    b.m_epoch = m_epoch;
    b.m_top = &node;
    // Taken now because detachAt removes the id from the parent's list; freeing or attaching the
    // branch later needs it.
    b.m_id = idOf(&node);
    if (m_observer)
        m_observer->beginRemove(parent, static_cast<int>(row), 1);
    b.m_count = detachAt(parent, row);
    if (lostCurrent)
        lostCurrentTo(parent, row);
    // A parent left without children is collapsed, except the root. The observer learns of it
    // after endRemove, when the removal is complete.
    const bool collapse = parent->ChildCount() == 0 && !parent->IsRoot() && parent->m_expanded;
    if (collapse)
        parent->m_expanded = false;
    if (m_observer)
        m_observer->endRemove();
    // Cut after endRemove, so during the notifications the node still knows where it was.
    node.m_parent = nullptr;
    if (collapse && m_observer)
        m_observer->expandedChanged(parent);
    return b;
}

DetachedBranch CatalogTree::DetachLast(CatalogNode& parent, int count)
{
    using Kids = CatalogNode::Kids;
    const std::size_t n = static_cast<std::size_t>(parent.ChildCount());
    if (count <= 0 || static_cast<std::size_t>(count) > n)
        throw OutlineError(OutlineIndexNotFound);
    const std::size_t keep = n - static_cast<std::size_t>(count);
    Kids* k = parent.m_kids;
    // The items in the last count branches, tops included: all below parent less those of the
    // children that stay.
    const auto items = static_cast<std::int32_t>(k->total() - k->prefix(keep));

    bool lostCurrent = false;
    // Climbs from the current item to the child of parent whose branch holds it; that child's row
    // tells whether it goes.
    for (const CatalogNode* c = m_current; c && c->m_parent; c = c->m_parent)
        if (c->m_parent == &parent) {
            lostCurrent = c->m_row >= keep;
            break;
        }

    // The smaller side is copied: the run into a block of its own, or the
    // children that stay into a new block for parent while the old block keeps the run.
    DetachedBranch b;
    Kids* stay = nullptr;
    // Taking 2 of 10 children copies 2 ids into a new run. Taking 8 copies the 2 that stay, and
    // the old block becomes the run with m_from = 2. Taking all copies nothing and leaves parent
    // without a list.
    if (keep > 0 && static_cast<std::size_t>(count) <= keep) {
        b.m_run = Kids::make(m_store.get(), static_cast<std::uint32_t>(count), false);
        std::copy_n(k->ids() + keep, count, b.m_run->ids());
        b.m_run->size = static_cast<std::uint32_t>(count);
        b.m_from = 0;
    } else {
        if (keep > 0) {
            stay = Kids::make(m_store.get(), static_cast<std::uint32_t>(std::max<std::size_t>(keep, 4)), k->hasFen);
            std::copy_n(k->ids(), keep, stay->ids());
            // The first keep sums cover none of the children that leave, so they can be copied
            // unchanged.
            if (k->hasFen)
                std::copy_n(k->fen(), keep, stay->fen());
            stay->size = static_cast<std::uint32_t>(keep);
        }
        b.m_run = k;
        b.m_from = static_cast<std::uint32_t>(keep);
        b.m_parentsBlock = true;
    }
    // The branch gets its tree after the last allocation, so a failure before that cannot make its
    // reset free nodes that are still in the tree.
    b.m_tree = this;
    b.m_epoch = m_epoch;
    b.m_runSize = static_cast<std::uint32_t>(count);
    b.m_count = items;

    if (m_observer)
        m_observer->beginRemove(&parent, static_cast<int>(keep), count);
    if (!b.m_parentsBlock)
        k->size = static_cast<std::uint32_t>(keep); // the Fenwick tree of the first keep stays as it is
    else
        parent.m_kids = stay;
    addToAncestors(&parent, -static_cast<std::int64_t>(items));
    m_count -= items;
    if (lostCurrent)
        lostCurrentTo(&parent, keep);
    const bool collapse = keep == 0 && !parent.IsRoot() && parent.m_expanded;
    if (collapse)
        parent.m_expanded = false;
    if (m_observer)
        m_observer->endRemove();
    if (collapse && m_observer)
        m_observer->expandedChanged(&parent);
    return b;
}

CatalogNode* CatalogTree::Attach(DetachedBranch& b, CatalogNode& parent, int row)
{
    using Kids = CatalogNode::Kids;
    // Node ids mean something just in the store they came from, and a changed epoch says that
    // store was emptied or handed over. An empty branch has no tree and is refused here as well.
    if (b.m_tree != this || b.m_epoch != m_epoch)
        throw std::logic_error("the branch belongs to another tree");
    const int level = parent.m_level + 1;
    if (CatalogNode* top = b.m_top) {
        if (row < 0 || row > parent.ChildCount())
            throw OutlineError(OutlineIndexNotFound);
        checkFits(*top, level);
        roomForKids(&parent, 1); // the one allocation, before anything changes
        // The branch brings items below its top, so parent's list needs sums. Adding them now
        // keeps insertInto from allocating after the observer was told.
        if (top->m_kids && top->m_kids->total() > 0 && !parent.m_kids->hasFen)
            parent.m_kids = Kids::resized(parent.m_kids, parent.m_kids->cap, true);
        relevel(top, level);
        if (m_observer)
            m_observer->beginInsert(&parent, row, 1);
        insertInto(&parent, static_cast<std::size_t>(row), top, b.m_id);
        // The nodes are the tree's again; an empty b will not free them.
        b.m_tree = nullptr;
        b.m_top = nullptr;
        b.m_count = 0;
        if (m_observer)
            m_observer->endInsert();
        return top;
    }

    // A run goes behind parent's last child, whatever row says.
    Kids* run = b.m_run;
    const std::uint32_t from = b.m_from;
    const std::uint32_t count = b.m_runSize;
    CatalogNode* first = run->at(from);
    // At the level it came from, the run fits as it did.
    if (first->m_level != level)
        for (std::uint32_t r = from; r < from + count; ++r)
            checkFits(*run->at(r), level);
    const int firstRow = parent.ChildCount();
    // If parent again has exactly the number of children it kept, the run's ids in its old block
    // already stand at their rows, and the block can be put back instead of copying the run.
    const bool sameBlock = b.m_parentsBlock && first->m_parent == &parent && static_cast<std::uint32_t>(firstRow) == from;
    if (!sameBlock) {
        Kids& k = roomForKids(&parent, count);
        bool deep = false;
        for (std::uint32_t r = from; r < from + count && !deep; ++r)
            deep = run->at(r)->m_kids && run->at(r)->m_kids->total() > 0;
        if (deep && !k.hasFen)
            parent.m_kids = Kids::resized(&k, k.cap, true);
    } else if (CatalogNode* up = parent.m_parent; up && !up->m_kids->hasFen) {
        // roomForKids is not called on this path, so the list above must get its sums here before
        // addToAncestors uses them.
        up->m_kids = Kids::resized(up->m_kids, up->m_kids->cap, true);
    }
    if (m_observer)
        m_observer->beginInsert(&parent, firstRow, static_cast<int>(count));
    if (sameBlock) {
        // The block the run came out of, with parent's children as they are now in front.
        if (Kids* now = parent.m_kids) {
            // The children in front may have other ids than when the run left, so they are taken
            // from the present list.
            std::copy_n(now->ids(), from, run->ids());
            if (now->hasFen && run->hasFen)
                std::copy_n(now->fen(), from, run->fen());
            Kids::destroy(now);
        }
        run->size = from + count;
        parent.m_kids = run;
    } else {
        Kids& k = *parent.m_kids;
        for (std::uint32_t r = from; r < from + count; ++r) {
            CatalogNode* node = run->at(r);
            const std::uint32_t below = node->m_kids ? node->m_kids->total() : 0;
            relevel(node, level);
            node->m_parent = &parent;
            // append enters the child as a leaf, so its row is noted first and the items below it
            // are added afterwards.
            const std::size_t at = k.size;
            k.append(node, run->ids()[r]);
            if (below > 0)
                k.add(at, below);
        }
        // The ids have been copied into parent's list, so the run's own block is of no more use.
        Kids::destroy(run);
    }
    addToAncestors(&parent, b.m_count);
    m_count += b.m_count;
    m_deepest = std::max(m_deepest, level);
    b.m_tree = nullptr;
    b.m_run = nullptr;
    b.m_runSize = 0;
    b.m_count = 0;
    if (m_observer)
        m_observer->endInsert();
    return first;
}

void CatalogTree::Move(CatalogNode& node, CatalogNode& parent, int row)
{
    using Kids = CatalogNode::Kids;
    if (node.IsRoot() || Contains(node, parent))
        throw std::logic_error("an item cannot move into its own branch");
    CatalogNode* from = node.m_parent;
    const int fromRow = node.Row();
    // row is counted with the node already taken out, so a parent that keeps its item has one
    // place less to offer.
    const int rowsAfter = parent.ChildCount() - (from == &parent ? 1 : 0);
    if (row < 0 || row > rowsAfter)
        throw OutlineError(OutlineIndexNotFound);
    if (from == &parent && row == fromRow)
        return;
    const int level = parent.m_level + 1;
    checkFits(node, level);
    // Every allocation first, so that a failure changes nothing.
    roomForKids(&parent, 1);
    if (node.m_kids && node.m_kids->total() > 0 && !parent.m_kids->hasFen)
        parent.m_kids = Kids::resized(parent.m_kids, parent.m_kids->cap, true);
    // The observer gets the row as counted before the node is taken out: moving row 1 to row 3
    // under the same parent is reported as 4.
    const int qtRow = from == &parent && row > fromRow ? row + 1 : row;
    if (m_observer)
        m_observer->beginMove(&node, &parent, qtRow);
    // Read before detachAt, as the old parent's list is the place where the id stands.
    const std::uint32_t id = idOf(&node);
    // Taken out first, so that row means the same for insertInto as it did in the range test. The
    // old parent keeps its block, so moving within one parent needs no new room.
    detachAt(from, static_cast<std::size_t>(fromRow));
    relevel(&node, level);
    insertInto(&parent, static_cast<std::size_t>(row), &node, id);
    const bool collapse = from->ChildCount() == 0 && !from->IsRoot() && from->m_expanded;
    if (collapse)
        from->m_expanded = false;
    if (m_observer)
        m_observer->endMove();
    if (collapse && m_observer)
        m_observer->expandedChanged(from);
}

DetachedBranch CatalogTree::CopyBranch(const CatalogNode& src)
{
    if (src.IsRoot())
        throw OutlineError(InvalidOutlineIndex);
    auto copyOf = [this](const CatalogNode& from, std::uint32_t& id) {
        // Levels are copied as they are; Attach shifts them to the new place. The tree's item
        // count is not touched, as the copy is not yet part of the tree.
        CatalogNode* c = newNode(id);
        c->m_text = from.m_text; // copies own their bytes
        c->m_data = from.m_data;
        c->m_hasData = from.m_hasData;
        c->m_expanded = from.m_expanded;
        c->m_level = from.m_level;
        return c;
    };
    DetachedBranch b;
    b.m_tree = this;
    b.m_epoch = m_epoch;
    b.m_top = copyOf(src, b.m_id);
    // The latest copy at each level below src; a failure frees what b holds so far.
    std::vector<CatalogNode*> last{b.m_top};
    auto* top = const_cast<CatalogNode*>(&src);
    for (CatalogNode* n = nextWithin(top, top); n; n = nextWithin(n, top)) {
        const std::size_t depth = static_cast<std::size_t>(n->m_level - src.m_level);
        // The walk is in reading order, so the parent of a node at depth 2 is the latest copy at
        // depth 1. Setting last to the node's depth drops deeper copies of an earlier branch
        // before this one is added.
        CatalogNode* parent = last[depth - 1];
        // Reserved before the node is copied, so that a failure here leaves no node outside the
        // branch.
        CatalogNode::Kids& k = roomForKids(parent, 1);
        std::uint32_t id = 0;
        CatalogNode* c = copyOf(*n, id);
        c->m_parent = parent;
        parent->m_kids->append(c, id);
        (void)k;
        // The copied top has no parent, so the sums are corrected within the copy and stop there.
        addToAncestors(parent, 1);
        last.resize(depth);
        last.push_back(c);
    }
    b.m_count = BranchSize(*b.m_top);
    return b;
}

// Many branches at once.

DetachedSet& DetachedSet::operator=(DetachedSet&& other) noexcept
{
    if (this != &other) {
        reset();
        m_tree = std::exchange(other.m_tree, nullptr);
        m_epoch = other.m_epoch;
        m_count = std::exchange(other.m_count, 0);
        m_entries = std::move(other.m_entries);
        other.m_entries.clear();
        m_collapsed = std::move(other.m_collapsed);
        other.m_collapsed.clear();
    }
    return *this;
}

void DetachedSet::reset() noexcept
{
    // The nodes are freed if the tree still has the epoch they were taken out in; otherwise they
    // went with the slabs. The tree must outlive the set.
    if (m_tree && m_tree->m_epoch == m_epoch)
        for (const Entry& e : m_entries)
            m_tree->freeSubtree(e.top, e.id);
    m_tree = nullptr;
    m_entries.clear();
    m_collapsed.clear();
    m_count = 0;
}

std::size_t DetachedSet::parentEnd(std::size_t from) const noexcept
{
    // The entries of one parent stand together, so this finds the end of the group that starts at
    // from.
    std::size_t to = from;
    while (to < m_entries.size() && m_entries[to].parent == m_entries[from].parent)
        ++to;
    return to;
}

std::vector<CatalogNode*> DetachedSet::tops() const
{
    std::vector<CatalogNode*> out;
    out.reserve(m_entries.size());
    for (const Entry& e : m_entries)
        out.push_back(e.top);
    return out;
}

DetachedSet CatalogTree::DetachMany(const std::vector<CatalogNode*>& nodes)
{
    DetachedSet set;
    if (nodes.empty())
        return set;
    set.m_entries.reserve(nodes.size());
    for (CatalogNode* n : nodes) {
        if (!n || n->IsRoot())
            throw OutlineError(InvalidOutlineIndex);
        // The row is the one before anything is taken out, and AttachMany puts the item back by
        // it. The items below are filled in later.
        set.m_entries.push_back({n, n->m_parent, idOf(n), n->m_row, 0});
    }
    using Entry = DetachedSet::Entry;
    // Each parent's items together, in the order of their rows. Items in the
    // tree's order mostly come so already; others are sorted.
    bool grouped = true;
    std::unordered_set<const CatalogNode*> parents;
    for (std::size_t k = 0; k < set.m_entries.size() && grouped; ++k) {
        const Entry& e = set.m_entries[k];
        // A parent that turns up again after another one, as in P, Q, P, fails to insert and calls
        // for sorting. So does a row that does not rise, which catches an item given twice.
        if (k == 0 || e.parent != set.m_entries[k - 1].parent)
            grouped = parents.insert(e.parent).second;
        else
            grouped = e.row > set.m_entries[k - 1].row;
    }
    if (!grouped) {
        std::sort(set.m_entries.begin(), set.m_entries.end(), [](const Entry& a, const Entry& b) {
            return a.parent != b.parent ? std::less<>()(a.parent, b.parent) : a.row < b.row;
        });
        // An item given twice goes once.
        set.m_entries.erase(std::unique(set.m_entries.begin(), set.m_entries.end(),
                                        [](const Entry& a, const Entry& b) { return a.top == b.top; }),
                            set.m_entries.end());
    }

    // The current item goes if it lies in a branch that goes; its place is the
    // row it would have among its parent's children that stay.
    std::vector<const CatalogNode*> above; // the current item and its ancestors, by level
    if (m_current) {
        // Indexed by level, so one look tells whether an item that goes is the current one or
        // holds it.
        above.assign(std::size_t(m_current->m_level) + 1, nullptr);
        for (const CatalogNode* c = m_current; c && c->m_parent; c = c->m_parent)
            above[c->m_level] = c;
    }
    CatalogNode* lostIn = nullptr;
    std::size_t lostRow = 0;

    if (m_observer)
        m_observer->beginRemoveMany(set.tops());

    std::vector<CatalogNode*> collapsed;
    for (std::size_t from = 0; from < set.m_entries.size();) {
        CatalogNode* parent = set.m_entries[from].parent;
        const std::size_t to = set.parentEnd(from);
        CatalogNode::Kids& k = *parent->m_kids;
        // Plain counts can be moved together with their ids and read off for each item that goes;
        // the sums are rebuilt once the gaps are closed.
        k.fenToCounts();
        std::uint32_t* ids = k.ids();
        std::uint32_t* f = k.fen();
        // Rows before the first one to go stay where they are. If rows 1 and 3 of 5 go, row 2
        // moves to 1 and row 4 to 2, and the new size is 3.
        std::size_t kept = set.m_entries[from].row;
        std::int64_t gone = 0;
        std::size_t e = from;
        for (std::size_t r = kept; r < k.size; ++r) {
            if (e < to && set.m_entries[e].row == r) {
                Entry& out = set.m_entries[e++];
                if (out.top->m_level < above.size() && above[out.top->m_level] == out.top) {
                    lostIn = parent;
                    // The number of children kept so far is the place where the next one that
                    // stays will land, which is what lostCurrentTo expects.
                    lostRow = kept;
                }
                out.below = f ? f[r] : 0;
                gone += std::int64_t(out.below) + 1;
                out.top->m_parent = nullptr;
                continue;
            }
            ids[kept] = ids[r];
            if (f)
                f[kept] = f[r];
            k.at(kept)->m_row = static_cast<std::uint32_t>(kept);
            ++kept;
        }
        k.size = static_cast<std::uint32_t>(kept);
        k.countsToFen();
        addToAncestors(parent, -gone);
        m_count -= static_cast<std::int32_t>(gone);
        set.m_count += static_cast<std::int32_t>(gone);
        if (kept == 0 && !parent->IsRoot() && parent->m_expanded) {
            parent->m_expanded = false;
            collapsed.push_back(parent);
        }
        from = to;
    }
    // Set after the branches are out, so that an exception while the entries were prepared cannot
    // make the set free items still in the tree.
    set.m_tree = this;
    set.m_epoch = m_epoch;
    if (lostIn)
        lostCurrentTo(lostIn, lostRow);
    if (m_observer)
        m_observer->endRemoveMany();
    if (m_observer)
        for (CatalogNode* p : collapsed)
            m_observer->expandedChanged(p);
    // Remembered so that AttachMany can open these parents again.
    set.m_collapsed = std::move(collapsed);
    return set;
}

void CatalogTree::AttachMany(DetachedSet& set)
{
    using Entry = DetachedSet::Entry;
    if (set.empty())
        return;
    if (set.m_tree != this || set.m_epoch != m_epoch)
        throw std::logic_error("the items belong to another tree");
    // Every allocation first, so that a failure changes nothing.
    for (std::size_t from = 0; from < set.m_entries.size();) {
        CatalogNode* parent = set.m_entries[from].parent;
        const std::size_t to = set.parentEnd(from);
        bool deep = false;
        for (std::size_t e = from; e < to; ++e)
            deep = deep || set.m_entries[e].below > 0;
        // The room is reserved for the whole group, and sums are added if any returning item has
        // something below it, so the second pass does not allocate for the lists.
        CatalogNode::Kids* k = &roomForKids(parent, to - from);
        if (deep && !k->hasFen)
            parent->m_kids = CatalogNode::Kids::resized(k, k->cap, true);
        from = to;
    }
    if (m_observer)
        m_observer->beginInsertMany();
    for (std::size_t from = 0; from < set.m_entries.size();) {
        CatalogNode* parent = set.m_entries[from].parent;
        const std::size_t to = set.parentEnd(from);
        CatalogNode::Kids& k = *parent->m_kids;
        k.fenToCounts();
        std::uint32_t* ids = k.ids();
        std::uint32_t* f = k.fen();
        // Rows below the first returning one are unaffected. The saved rows fit if the parent's
        // children are as they were after the removal.
        const std::size_t first = set.m_entries[from].row;
        // From the end down, each child that stayed moves up by the number of
        // items that come back in front of it.
        std::size_t src = k.size;
        std::size_t e = to;
        std::int64_t back = 0;
        // With a, c, e kept and b, d returning to rows 1 and 3, this writes e to 4, d to 3, c to 2
        // and b to 1. Working from the end, no id is overwritten before it has been moved.
        for (std::size_t dst = k.size + (to - from); dst-- > first;) {
            if (e > from && set.m_entries[e - 1].row == dst) {
                const Entry& in = set.m_entries[--e];
                ids[dst] = in.id;
                if (f)
                    f[dst] = in.below;
                // Levels need no change, as the item returns to the parent it left.
                in.top->m_parent = parent;
                back += std::int64_t(in.below) + 1;
            } else {
                --src;
                ids[dst] = ids[src];
                if (f)
                    f[dst] = f[src];
            }
        }
        k.size += static_cast<std::uint32_t>(to - from);
        for (std::size_t r = first; r < k.size; ++r)
            k.at(r)->m_row = static_cast<std::uint32_t>(r);
        k.countsToFen();
        addToAncestors(parent, back);
        m_count += static_cast<std::int32_t>(back);
        from = to;
    }
    // Copied before the set is emptied, because the observer gets the list afterwards.
    const std::vector<CatalogNode*> tops = set.tops();
    std::vector<CatalogNode*> reopen;
    reopen.swap(set.m_collapsed);
    set.m_entries.clear();
    set.m_tree = nullptr;
    set.m_count = 0;
    if (m_observer)
        m_observer->endInsertMany(tops);
    // Opens the parents that DetachMany collapsed, unless something else has opened them since;
    // SetExpanded tells the observer.
    for (CatalogNode* p : reopen)
        if (!p->m_expanded)
            SetExpanded(*p, true);
}
