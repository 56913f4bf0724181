#include "catalog/CatalogTree.h"

#include <algorithm>
#include <bit>
#include <utility>

TNodeData* CurData = nullptr;

// The children of a node, with a Fenwick tree over their subtree sizes
// (1-based: fen[j - 1] covers children j - lowbit(j) + 1 .. j).
struct CatalogNode::Kids {
    std::vector<CatalogNode*> list;
    std::vector<std::uint32_t> fen;

    static std::size_t low(std::size_t j) noexcept { return j & (~j + 1); }

    // Sum of the sizes of the first k children.
    std::uint32_t prefix(std::size_t k) const noexcept
    {
        std::uint32_t s = 0;
        for (; k > 0; k -= low(k))
            s += fen[k - 1];
        return s;
    }

    std::uint32_t sizeAt(std::size_t row) const noexcept
    {
        const std::size_t j = row + 1;
        std::uint32_t v = fen[j - 1];
        for (std::size_t y = j - 1, z = j - low(j); y > z; y -= low(y))
            v -= fen[y - 1];
        return v;
    }

    // Unsigned wrap-around makes a negative delta work as long as true sums stay >= 0.
    void add(std::size_t row, std::uint32_t delta) noexcept
    {
        for (std::size_t j = row + 1; j <= fen.size(); j += low(j))
            fen[j - 1] += delta;
    }

    void append(CatalogNode* child, std::uint32_t size) noexcept
    {
        const std::size_t j = list.size() + 1;
        std::uint32_t v = size;
        for (std::size_t y = j - 1, z = j - low(j); y > z; y -= low(y))
            v += fen[y - 1];
        child->m_row = static_cast<std::uint32_t>(list.size());
        list.push_back(child);
        fen.push_back(v);
    }

    // The child whose subtree holds the r-th item below this node (r >= 1);
    // r becomes the rank within that subtree, 1 for the child itself.
    std::size_t find(std::uint32_t& r) const noexcept
    {
        std::size_t pos = 0;
        for (std::size_t step = std::bit_floor(fen.size()); step > 0; step >>= 1)
            if (pos + step <= fen.size() && fen[pos + step - 1] < r) {
                pos += step;
                r -= fen[pos - 1];
            }
        return pos;
    }

    // Removing from the middle shifts every later child, so the Fenwick tree
    // goes back to plain sizes, loses the entry and is built again: O(k).
    void erase(std::size_t row) noexcept
    {
        const std::size_t n = fen.size();
        if (row + 1 == n) {
            list.pop_back();
            fen.pop_back();
            return;
        }
        for (std::size_t j = n; j >= 1; --j)
            if (const std::size_t p = j + low(j); p <= n)
                fen[p - 1] -= fen[j - 1];
        list.erase(list.begin() + static_cast<std::ptrdiff_t>(row));
        fen.erase(fen.begin() + static_cast<std::ptrdiff_t>(row));
        for (std::size_t k = row; k < list.size(); ++k)
            list[k]->m_row = static_cast<std::uint32_t>(k);
        for (std::size_t j = 1; j <= fen.size(); ++j)
            if (const std::size_t p = j + low(j); p <= fen.size())
                fen[p - 1] += fen[j - 1];
    }
};

CatalogNode::~CatalogNode()
{
    delete m_kids;
}

int CatalogNode::ChildCount() const noexcept
{
    return m_kids ? static_cast<int>(m_kids->list.size()) : 0;
}

CatalogNode* CatalogNode::Child(int row) const noexcept
{
    if (!m_kids || row < 0 || static_cast<std::size_t>(row) >= m_kids->list.size())
        return nullptr;
    return m_kids->list[static_cast<std::size_t>(row)];
}

CatalogTree::CatalogTree()
{
    m_root.m_expanded = true;
    m_root.m_hasData = false;
}

CatalogTree::~CatalogTree() = default;

std::int32_t CatalogTree::ItemCount() const noexcept
{
    return m_count;
}

CatalogNode& CatalogTree::Item(std::int32_t i)
{
    if (i == 0)
        throw OutlineError(InvalidOutlineIndex);
    if (i < 0 || i > m_count)
        throw OutlineError(OutlineIndexNotFound);
    CatalogNode* node = &m_root;
    auto r = static_cast<std::uint32_t>(i);
    for (;;) {
        CatalogNode* child = node->m_kids->list[node->m_kids->find(r)];
        if (r == 1)
            return *child;
        --r;
        node = child;
    }
}

std::int32_t CatalogTree::Index(const CatalogNode& node) const noexcept
{
    std::uint32_t s = 0;
    for (const CatalogNode* n = &node; n->m_parent; n = n->m_parent)
        s += n->m_parent->m_kids->prefix(n->m_row) + 1;
    return static_cast<std::int32_t>(s);
}

std::string CatalogTree::FullPath(const CatalogNode& node) const
{
    const CatalogNode* chain[MaxLevel + 1];
    std::size_t depth = 0;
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

CatalogNode* CatalogTree::newNode()
{
    if (CatalogNode* n = m_free) {
        m_free = n->m_parent;
        n->m_parent = nullptr;
        return n;
    }
    if (m_slabUsed == SlabSize) {
        m_slabs.push_back(std::make_unique<CatalogNode[]>(SlabSize));
        m_slabUsed = 0;
    }
    return &m_slabs.back()[m_slabUsed++];
}

void CatalogTree::releaseNode(CatalogNode* node) noexcept
{
    node->m_text = ShortString();
    node->m_data = TNodeData();
    delete node->m_kids;
    node->m_kids = nullptr;
    node->m_row = 0;
    node->m_level = 0;
    node->m_expanded = false;
    node->m_hasData = true;
    node->m_parent = m_free;
    m_free = node;
}

void CatalogTree::freeSubtree(CatalogNode* top) noexcept
{
    // Takes the last child off until a leaf is reached, so no stack grows
    // with the depth or the width of the branch.
    CatalogNode* n = top;
    for (;;) {
        if (n->m_kids && !n->m_kids->list.empty()) {
            CatalogNode* child = n->m_kids->list.back();
            n->m_kids->list.pop_back();
            n = child;
            continue;
        }
        CatalogNode* up = n == top ? nullptr : n->m_parent;
        releaseNode(n);
        if (!up)
            return;
        n = up;
    }
}

void CatalogTree::releaseAll() noexcept
{
    m_slabs.clear();
    m_slabUsed = SlabSize;
    m_free = nullptr;
    delete m_root.m_kids;
    m_root.m_kids = nullptr;
    m_count = 0;
    m_current = nullptr;
    m_arena.clear();
}

CatalogNode::Kids& CatalogTree::roomForKids(CatalogNode* parent, std::size_t extra)
{
    if (!parent->m_kids)
        parent->m_kids = new CatalogNode::Kids;
    CatalogNode::Kids& k = *parent->m_kids;
    const std::size_t need = k.list.size() + extra;
    if (need > k.list.capacity()) {
        // reserve() gives exactly what is asked; grow geometrically instead.
        const std::size_t cap = std::max({need, k.list.capacity() * 2, std::size_t(4)});
        k.list.reserve(cap);
        k.fen.reserve(cap);
    } else if (need > k.fen.capacity()) {
        k.fen.reserve(k.list.capacity());
    }
    return k;
}

void CatalogTree::appendChild(CatalogNode* parent, CatalogNode* child) noexcept
{
    child->m_parent = parent;
    child->m_level = static_cast<std::uint16_t>(parent->m_level + 1);
    parent->m_kids->append(child, 1);
    addToAncestors(parent, 1);
    ++m_count;
}

void CatalogTree::addToAncestors(CatalogNode* node, std::int64_t delta) noexcept
{
    const auto d = static_cast<std::uint32_t>(delta);
    for (CatalogNode* n = node; n->m_parent; n = n->m_parent)
        n->m_parent->m_kids->add(n->m_row, d);
}

std::int32_t CatalogTree::subtreeSize(const CatalogNode* node) const noexcept
{
    if (!node->m_parent)
        return m_count + 1;
    return static_cast<std::int32_t>(node->m_parent->m_kids->sizeAt(node->m_row));
}

std::int32_t CatalogTree::addFailed(const char* message)
{
    if (m_addError)
        m_addError(message);
    return 0;
}

CatalogNode* CatalogTree::addTarget(std::int32_t i, bool asChild)
{
    if (i < 0)
        throw OutlineError(InvalidOutlineIndex);
    if (i > m_count) {
        addFailed(OutlineIndexNotFound);
        return nullptr;
    }
    if (i == 0)
        return &m_root;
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
    CatalogNode* node = newNode();
    try {
        roomForKids(parent, 1);
    } catch (...) {
        releaseNode(node);
        throw;
    }
    node->m_text = std::move(text);
    node->m_data = std::move(data);
    if (m_observer)
        m_observer->beginInsert(parent, parent->ChildCount(), 1);
    appendChild(parent, node);
    if (m_observer)
        m_observer->endInsert();
    return Index(*node);
}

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
    CatalogNode::Kids& k = roomForKids(parent, items.size());
    // Take every node first, so that running out of memory leaves the tree as it was.
    std::vector<CatalogNode*> nodes;
    nodes.reserve(items.size());
    try {
        for (std::size_t n = 0; n < items.size(); ++n)
            nodes.push_back(newNode());
    } catch (...) {
        for (CatalogNode* n : nodes)
            releaseNode(n);
        throw;
    }
    const int firstRow = parent->ChildCount();
    const auto count = static_cast<std::uint32_t>(items.size());
    if (m_observer)
        m_observer->beginInsert(parent, firstRow, static_cast<int>(count));
    for (std::size_t n = 0; n < items.size(); ++n) {
        CatalogNode* node = nodes[n];
        node->m_text = std::move(items[n].text);
        node->m_data = std::move(items[n].data);
        node->m_parent = parent;
        node->m_level = static_cast<std::uint16_t>(parent->m_level + 1);
        k.append(node, 1);
    }
    addToAncestors(parent, count);
    m_count += static_cast<std::int32_t>(count);
    if (m_observer)
        m_observer->endInsert();
    return Index(*nodes.front());
}

void CatalogTree::Remove(std::int32_t i)
{
    if (i <= 0)
        throw OutlineError(InvalidOutlineIndex);
    if (i > m_count)
        throw OutlineError(OutlineIndexNotFound);
    CatalogNode* node = &Item(i);
    CatalogNode* parent = node->m_parent;
    const std::size_t row = node->m_row;
    const std::int32_t size = subtreeSize(node);

    bool lostCurrent = false;
    for (CatalogNode* n = m_current; n && !lostCurrent; n = n->m_parent)
        lostCurrent = n == node;

    if (m_observer)
        m_observer->beginRemove(parent, static_cast<int>(row));
    CatalogNode::Kids& k = *parent->m_kids;
    k.erase(row);
    addToAncestors(parent, -static_cast<std::int64_t>(size));
    m_count -= size;

    if (lostCurrent) {
        // Where the view's current row lands once the rows are gone.
        if (m_count == 0)
            m_current = nullptr;
        else if (k.list.empty() && !parent->IsRoot())
            m_current = parent;
        else if (row == k.list.size())
            m_current = k.list.back();
        else
            m_current = k.list[row];
    }
    const bool collapse = k.list.empty() && !parent->IsRoot() && parent->m_expanded;
    if (collapse)
        parent->m_expanded = false;
    if (m_observer)
        m_observer->endRemove();
    freeSubtree(node);
    if (collapse && m_observer)
        m_observer->expandedChanged(parent);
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
    if (&other == this)
        return;
    if (m_observer)
        m_observer->beginReset();
    if (other.m_observer)
        other.m_observer->beginReset();
    releaseAll();
    m_slabs = std::move(other.m_slabs);
    m_slabUsed = std::exchange(other.m_slabUsed, SlabSize);
    m_free = std::exchange(other.m_free, nullptr);
    m_count = std::exchange(other.m_count, 0);
    m_arena = std::move(other.m_arena);
    m_root.m_kids = std::exchange(other.m_root.m_kids, nullptr);
    if (m_root.m_kids)
        for (CatalogNode* n : m_root.m_kids->list)
            n->m_parent = &m_root;
    // Whatever was left behind in other is not guaranteed empty by a move.
    other.m_slabs.clear();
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
    for (CatalogNode* n = First(); n; n = Next(n)) {
        n->m_data = TNodeData();
        n->m_hasData = false;
    }
}

void CatalogTree::SetText(CatalogNode& node, std::string_view text)
{
    if (node.IsRoot())
        return;
    node.m_text = ShortString::fromUtf8(text);
    if (m_observer)
        m_observer->textChanged(&node);
}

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

CatalogNode* CatalogTree::Current() noexcept
{
    if (m_count == 0) {
        m_current = nullptr;
        return nullptr;
    }
    if (!m_current)
        m_current = m_root.m_kids->list.front();
    // The topmost collapsed ancestor is the nearest one still shown.
    CatalogNode* shown = m_current;
    for (CatalogNode* n = m_current->m_parent; n && n->m_parent; n = n->m_parent)
        if (!n->m_expanded)
            shown = n;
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

CatalogNode* CatalogTree::nextWithin(CatalogNode* node, const CatalogNode* top) noexcept
{
    if (node->m_kids && !node->m_kids->list.empty())
        return node->m_kids->list.front();
    for (CatalogNode* n = node; n != top && n->m_parent; n = n->m_parent) {
        const auto& sibs = n->m_parent->m_kids->list;
        if (n->m_row + 1 < sibs.size())
            return sibs[n->m_row + 1];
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
